#!/usr/bin/env python3
"""Opens HTML schedule reports in headless Chromium and checks the page.

For each report (the shipped modulo and chaining examples, a chain longer
than the Gantt chart's row limit, a generated modulo schedule of 3000
operations) the script drives the browser over the DevTools protocol on a
pipe (--remote-debugging-pipe: no port, no extra packages), waits for the
load event and reads the rendered DOM: the operation rows and how many of
them the browser laid out, whether the chart is folded, the II, the
binding constraint, a stage on every row, the overlapped iterations, a
tooltip on every bar, distinct colours for the operator types, zero-latency
markers that can be seen, and the page height of the large reports. The run
fails on any script error, console error or network request. A screenshot
of each page goes into the work folder, and the load time is printed (not
judged).

The expected numbers come from the example's text: one row per `operation`,
the II of its `II<...>`.

Exit status 77 (ctest's skip code here) when no Chromium is found: give
--chromium, set CHROMIUM, or put `chromium` on PATH.
"""

import argparse
import base64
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
WIDTH = 1000  # pixels of the browser window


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
  height: document.documentElement.scrollHeight,
  instances: [...document.querySelectorAll('section.instance')].map(s => {
    const shown = e => {
      const box = e.getBoundingClientRect();
      return box.width > 0 && box.height > 0;
    };
    const rows = [...s.querySelectorAll('svg.gantt g.op-row')];
    const bars = [...s.querySelectorAll('svg.gantt .bar')];
    const ii = s.querySelector('table.summary td.ii');
    const swatches = [...s.querySelectorAll('ul.legend .swatch')]
                         .map(e => getComputedStyle(e).backgroundColor);
    const markers = [...s.querySelectorAll('svg.gantt .zero-latency')];
    return {
      operations: Number(s.dataset.operations),
      rows: rows.length,
      laidOut: rows.filter(shown).length,
      ii: ii ? ii.textContent.trim() : null,
      capNote: !!s.querySelector('.gantt-cap'),
      folded: !!s.querySelector('details.operations:not([open])'),
      why: !!(s.querySelector('p.why') || {}).textContent,
      bars: bars.length,
      untitledBars: bars.filter(b => {
        const title = b.querySelector('title');
        return !title || !title.textContent.trim();
      }).length,
      stagedRows: rows.filter(r => r.dataset.stage !== undefined &&
                                   r.querySelector('text.stage')).length,
      stageRows: s.querySelectorAll('table.stages td.stage').length,
      iterations: s.querySelectorAll('svg.iterations g.iteration').length,
      kernel: !!s.querySelector('svg.iterations .phase.kernel'),
      types: swatches.length,
      distinctColors: new Set(swatches).size,
      markers: markers.length,
      smallMarkers: markers.filter(m => m.getBoundingClientRect().width < 8)
                        .length,
    };
  }),
})
"""


def load(browser, path, screenshot=None):
    """The probe's result for the page at `path`, the problems seen and the
    seconds from navigation to the load event. With `screenshot`, the whole
    page is also written there as PNG."""
    deadline = time.monotonic() + TIMEOUT
    events = []
    target = browser.call(deadline, events, "Target.createTarget",
                          {"url": "about:blank"})["targetId"]
    session = browser.call(deadline, events, "Target.attachToTarget",
                           {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Log", "Network"):
        browser.call(deadline, events, f"{domain}.enable", session=session)
    # A fixed window, so that screenshots look alike on every machine.
    browser.call(deadline, events, "Emulation.setDeviceMetricsOverride",
                 {"width": WIDTH, "height": 900, "deviceScaleFactor": 1,
                  "mobile": False}, session=session)
    url = "file://" + os.path.abspath(path)
    events.clear()
    started = time.monotonic()
    browser.call(deadline, events, "Page.navigate", {"url": url},
                 session=session)
    browser.wait(deadline,
                 lambda m: m.get("method") == "Page.loadEventFired" and
                 m.get("sessionId") == session, events)
    seconds = time.monotonic() - started
    result = browser.call(deadline, events, "Runtime.evaluate",
                          {"expression": PROBE, "returnByValue": True},
                          session=session)
    if "exceptionDetails" in result:
        raise RuntimeError(f"probe failed: {result['exceptionDetails']}")
    if screenshot:
        metrics = browser.call(deadline, events, "Page.getLayoutMetrics",
                               session=session)
        size = metrics["cssContentSize"]
        shot = browser.call(deadline, events, "Page.captureScreenshot",
                            {"format": "png", "captureBeyondViewport": True,
                             "clip": {"x": 0, "y": 0,
                                      "width": min(size["width"], WIDTH),
                                      "height": min(size["height"], 4000),
                                      "scale": 1}},
                            session=session)
        with open(screenshot, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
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
    return json.loads(result["result"]["value"]), problems, seconds


def expected_from_example(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"//.*", "", text)
    ii = re.search(r"\bII<(\d+)>", text)
    return len(re.findall(r"\boperation<", text)), ii.group(1) if ii else None


def translate(args, source, html, *options, stdin=None):
    subprocess.run([args.ssp_translate, "--ssp-to-html", *options, source,
                    "-o", html], input=stdin, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ssp-translate", required=True)
    parser.add_argument("--example", required=True,
                        help="a scheduled modulo problem")
    parser.add_argument("--chaining-example", required=True,
                        help="a scheduled chaining problem (cycle time 5)")
    parser.add_argument("--gen-chain", required=True,
                        help="test/gen-chain.py, for the long chain")
    parser.add_argument("--bench-gen", required=True,
                        help="ssp-bench-gen, for the large modulo schedule")
    parser.add_argument("--chain-length", type=int, default=5000)
    parser.add_argument("--large-size", type=int, default=3000)
    parser.add_argument("--max-rows", type=int, default=2000,
                        help="the Gantt chart's documented row limit")
    parser.add_argument("--max-height", type=int, default=20000,
                        help="pixels a folded report may take")
    parser.add_argument("--chromium")
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    chromium = find_chromium(args.chromium)
    if not chromium:
        print("chromium not found (--chromium, CHROMIUM or PATH): skipped")
        return SKIP

    os.makedirs(args.work_dir, exist_ok=True)
    page = lambda name: os.path.join(args.work_dir, name)
    translate(args, args.example, page("example.html"))
    translate(args, args.chaining_example, page("chaining.html"),
              "--ssp-cycle-time=5.0")
    chain = subprocess.run([sys.executable, args.gen_chain,
                            str(args.chain_length)], check=True,
                           capture_output=True).stdout
    translate(args, "-", page("chain.html"), stdin=chain)
    large = subprocess.run([args.bench_gen, str(args.large_size)], check=True,
                           capture_output=True).stdout
    translate(args, "-", page("large.html"), stdin=large)

    operations, ii = expected_from_example(args.example)
    rows = min(args.chain_length, args.max_rows)
    # Per page: (name, check) pairs on its one instance section, and whether
    # it has to stay within the height limit.
    every_bar_titled = ("every bar has a tooltip",
                        lambda g: g["bars"] == g["rows"] and
                        g["untitledBars"] == 0)
    distinct_colors = ("no two operator types share a colour",
                       lambda g: g["distinctColors"] == g["types"] > 0)
    cases = [
        ("example.html", False, [
            ("one laid-out row per operation",
             lambda g: g["operations"] == g["rows"] == g["laidOut"] ==
             operations),
            ("the II", lambda g: g["ii"] == ii),
            ("not folded", lambda g: not g["folded"] and not g["capNote"]),
            ("the binding constraint in words", lambda g: g["why"]),
            ("a stage on every row", lambda g: g["stagedRows"] == g["rows"]),
            ("overlapped iterations with a kernel",
             lambda g: g["iterations"] > 1 and g["kernel"]),
            every_bar_titled, distinct_colors]),
        ("chaining.html", False, [
            ("zero-latency operations as markers at least 8 px wide",
             lambda g: g["markers"] > 0 and g["smallMarkers"] == 0),
            every_bar_titled, distinct_colors]),
        ("chain.html", True, [
            ("the rows up to the limit, folded",
             lambda g: g["operations"] == args.chain_length and
             g["rows"] == rows and g["folded"]),
            ("the row-limit note",
             lambda g: g["capNote"] == (args.chain_length > args.max_rows)),
            every_bar_titled]),
        ("large.html", True, [
            ("folded, with a summary per stage",
             lambda g: g["operations"] == args.large_size and g["folded"] and
             g["stageRows"] > 1),
            ("overlapped iterations with a kernel",
             lambda g: g["iterations"] > 1 and g["kernel"]),
            every_bar_titled, distinct_colors]),
    ]

    failures = []
    profile = tempfile.mkdtemp(prefix="ssp-chromium-")
    browser = Browser(chromium, profile)
    try:
        for name, short, checks in cases:
            shot = page(name.replace(".html", ".png"))
            got, problems, seconds = load(browser, page(name), shot)
            failures += [f"{name}: {p}" for p in problems]
            if not got["styled"]:
                failures.append(f"{name}: the inline style does not apply")
            if short and got["height"] > args.max_height:
                failures.append(f"{name}: {got['height']} px tall, more "
                                f"than {args.max_height}")
            if len(got["instances"]) != 1:
                failures.append(f"{name}: {len(got['instances'])} instance "
                                "sections, expected 1")
                continue
            section = got["instances"][0]
            failures += [f"{name}: not true: {what}: {json.dumps(section)}"
                         for what, check in checks if not check(section)]
            # Render times are measured, not judged.
            print(f"{name}: loaded in {seconds:.2f} s, {got['height']} px "
                  f"tall, screenshot {shot}: {json.dumps(section)}")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
