#!/usr/bin/env python3
"""Opens HTML schedule reports in headless Chromium and checks the page.

For each report (one made from a shipped example, one of a chain longer than
the Gantt chart's row limit) the script drives the browser over the DevTools
protocol on a pipe (--remote-debugging-pipe: no port, no extra packages),
waits for the load event and reads the rendered DOM: the number of operation
rows and how many of them the browser laid out, the II in the summary, that
the inline style applies despite the content security policy. The run fails
on any script error, console error or network request.

The expected numbers come from the example's text: one row per `operation`,
the II of its `II<...>`.

Exit status 77 (ctest's skip code here) when no Chromium is found: give
--chromium, set CHROMIUM, or put `chromium` on PATH.
"""

import argparse
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
TIMEOUT = 90  # seconds for one page, start-up included


def find_chromium(given):
    for candidate in (given, os.environ.get("CHROMIUM"), "chromium",
                      "chromium-browser"):
        if candidate:
            path = shutil.which(candidate)
            if path:
                return path
    return None


class Browser:
    """One headless Chromium, spoken to over --remote-debugging-pipe: JSON
    messages ended by NUL, commands on the child's fd 3, replies on fd 4."""

    def __init__(self, chromium, profile):
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()

        def wire_pipes():
            # Copies first, so that moving them to 3 and 4 clobbers nothing.
            read_end, write_end = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [chromium, "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root.
            args.append("--no-sandbox")
        args.append("about:blank")
        self.process = subprocess.Popen(
            args, preexec_fn=wire_pipes, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True)
        os.close(to_child_r)
        os.close(from_child_w)
        self.messages = queue.Queue()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()
        self.stderr = []
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_child, 1 << 16)
            if not chunk:
                self.messages.put(None)
                return
            buffer += chunk
            *complete, buffer = buffer.split(b"\0")
            for message in complete:
                self.messages.put(json.loads(message))

    def _read_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line.decode(errors="replace"))

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method,
                   "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        return self.next_id

    def wait(self, deadline, until, events):
        """Reads messages until `until(message)` holds; every event goes to
        `events` on the way."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from Chromium in time")
            try:
                message = self.messages.get(timeout=left)
            except queue.Empty:
                continue
            if message is None:
                raise RuntimeError("Chromium closed the pipe:\n" +
                                   "".join(self.stderr[-20:]))
            if "method" in message:
                events.append(message)
            if until(message):
                return message

    def call(self, deadline, events, method, params=None, session=None):
        call_id = self.send(method, params, session)
        reply = self.wait(deadline, lambda m: m.get("id") == call_id, events)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply["result"]

    def close(self):
        try:
            self.send("Browser.close")
            self.process.wait(timeout=10)
        except Exception:
            pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait()


# Read from the rendered page: per instance section, what the checks need.
PROBE = r"""
JSON.stringify({
  styled: getComputedStyle(document.querySelector('h2 .status'))
              .backgroundColor !== 'rgba(0, 0, 0, 0)',
  instances: [...document.querySelectorAll('section.instance')].map(s => {
    const rows = [...s.querySelectorAll('svg.gantt g.op-row')];
    const ii = s.querySelector('table.summary td.ii');
    return {
      operations: Number(s.dataset.operations),
      rows: rows.length,
      laidOut: rows.filter(g => {
        const box = g.getBoundingClientRect();
        return box.width > 0 && box.height > 0;
      }).length,
      ii: ii ? ii.textContent.trim() : null,
      capNote: !!s.querySelector('.gantt-cap'),
    };
  }),
})
"""


def load(browser, path):
    """The probe's result for the page at `path`, and the problems seen."""
    deadline = time.monotonic() + TIMEOUT
    events = []
    target = browser.call(deadline, events, "Target.createTarget",
                          {"url": "about:blank"})["targetId"]
    session = browser.call(deadline, events, "Target.attachToTarget",
                           {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Log", "Network"):
        browser.call(deadline, events, f"{domain}.enable", session=session)
    url = "file://" + os.path.abspath(path)
    events.clear()
    browser.call(deadline, events, "Page.navigate", {"url": url},
                 session=session)
    browser.wait(deadline,
                 lambda m: m.get("method") == "Page.loadEventFired" and
                 m.get("sessionId") == session, events)
    result = browser.call(deadline, events, "Runtime.evaluate",
                          {"expression": PROBE, "returnByValue": True},
                          session=session)
    if "exceptionDetails" in result:
        raise RuntimeError(f"probe failed: {result['exceptionDetails']}")
    problems = []
    for event in events:
        method, params = event["method"], event.get("params", {})
        if method == "Runtime.exceptionThrown":
            problems.append(f"script error: {params['exceptionDetails']}")
        elif method == "Runtime.consoleAPICalled" and \
                params.get("type") in ("error", "assert"):
            problems.append(f"console error: {params.get('args')}")
        elif method == "Log.entryAdded" and \
                params["entry"].get("level") == "error":
            problems.append(f"logged error: {params['entry'].get('text')}")
        elif method == "Network.requestWillBeSent" and \
                params["request"]["url"] != url:
            problems.append(f"fetch: {params['request']['url']}")
    browser.call(deadline, events, "Target.closeTarget", {"targetId": target})
    return json.loads(result["result"]["value"]), problems


def expected_from_example(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"//.*", "", text)
    ii = re.search(r"\bII<(\d+)>", text)
    return len(re.findall(r"\boperation<", text)), ii.group(1) if ii else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ssp-translate", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--gen-chain", required=True,
                        help="test/gen-chain.py, for the large report")
    parser.add_argument("--chain-length", type=int, default=5000)
    parser.add_argument("--max-rows", type=int, default=2000,
                        help="the Gantt chart's documented row limit")
    parser.add_argument("--chromium")
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    chromium = find_chromium(args.chromium)
    if not chromium:
        print("chromium not found (--chromium, CHROMIUM or PATH): skipped")
        return SKIP

    os.makedirs(args.work_dir, exist_ok=True)
    example_html = os.path.join(args.work_dir, "example.html")
    subprocess.run([args.ssp_translate, "--ssp-to-html", args.example,
                    "-o", example_html], check=True)
    chain = subprocess.run([sys.executable, args.gen_chain,
                            str(args.chain_length)], check=True,
                           capture_output=True).stdout
    chain_html = os.path.join(args.work_dir, "chain.html")
    subprocess.run([args.ssp_translate, "--ssp-to-html", "-", "-o",
                    chain_html], input=chain, check=True)

    operations, ii = expected_from_example(args.example)
    rows = min(args.chain_length, args.max_rows)
    cases = [
        (example_html, {"operations": operations, "rows": operations,
                        "laidOut": operations, "ii": ii, "capNote": False}),
        (chain_html, {"operations": args.chain_length, "rows": rows,
                      "laidOut": rows, "ii": None,
                      "capNote": args.chain_length > args.max_rows}),
    ]

    failures = []
    profile = tempfile.mkdtemp(prefix="ssp-chromium-")
    browser = Browser(chromium, profile)
    try:
        for path, want in cases:
            page, problems = load(browser, path)
            name = os.path.basename(path)
            failures += [f"{name}: {p}" for p in problems]
            if not page["styled"]:
                failures.append(f"{name}: the inline style does not apply")
            if len(page["instances"]) != 1:
                failures.append(f"{name}: {len(page['instances'])} instance "
                                "sections, expected 1")
                continue
            got = page["instances"][0]
            for key, value in want.items():
                if got[key] != value:
                    failures.append(f"{name}: {key} is {got[key]!r}, "
                                    f"expected {value!r}")
            print(f"{name}: {json.dumps(got)}")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
