#!/usr/bin/env python3
"""Drives ssp-lsp-server over stdio as an editor does (Content-Length framed
JSON-RPC) and checks what comes back: the dialect's diagnostics for invalid
problem instances, none for a valid one, go-to-definition and hover.

Usage: lsp_session_test.py PATH/TO/ssp-lsp-server
"""

import json
import queue
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT_SECONDS = 60

VALID = """\
ssp.instance @fir of "ModuloProblem" [II<2>] {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    %0 = operation<@mul> @m0() [t<0>]
    operation<@mul>(%0, @m0 [dist<1>]) [t<3>]
  }
}
"""

# (document, line of the error (0-based), text the message must contain)
INVALID = [
    # The operation op's symbol-use check.
    ("""\
ssp.instance of "Problem" {
  library {
    operator_type @mul [latency<3>]
  }
  graph {
    operation<@mul>(@nope)
  }
}
""", 5, "Auxiliary dependence references invalid source operation: @nope"),
    # The instance's containment check.
    ("""\
ssp.instance of "Problem" {
  library {
  }
}
""", 0, "must contain exactly one 'library' op and one 'graph' op"),
    # The property-array parser.
    ("""\
ssp.instance of "Problem" {
  library {
    operator_type @mul [latency<3>, foo<1>]
  }
  graph {
  }
}
""", 2, "carries unknown shortform property: foo"),
]


class Server:
    def __init__(self, path):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log)
        self.messages = queue.Queue()
        self.deadline = time.monotonic() + TIMEOUT_SECONDS
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            if length is None:
                continue
            self.messages.put(json.loads(out.read(length)))

    def send(self, message):
        body = json.dumps(dict(jsonrpc="2.0", **message)).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def notify(self, method, params):
        self.send(dict(method=method, params=params))

    def request(self, method, params):
        self.next_id += 1
        self.send(dict(id=self.next_id, method=method, params=params))
        return self.wait(lambda m: m.get("id") == self.next_id,
                         "the response to " + method)

    def wait(self, matches, what):
        while True:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("timed out waiting for " + what)
            try:
                message = self.messages.get(timeout=left)
            except queue.Empty:
                raise TimeoutError("timed out waiting for " + what)
            if message is None:
                raise RuntimeError("the server closed its output before "
                                   + what)
            if matches(message):
                return message

    def diagnostics(self, uri):
        message = self.wait(
            lambda m: m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == uri, "diagnostics of " + uri)
        return message["params"]["diagnostics"]

    def close(self):
        try:
            self.request("shutdown", None)
            self.notify("exit", None)
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()
            self.proc.wait()

    def stderr(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


def open_document(server, uri, text):
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "mlir", "version": 1, "text": text}})
    return server.diagnostics(uri)


def run(server):
    failures = []

    def check(ok, what, got=None):
        if not ok:
            failures.append(what + ("" if got is None else
                                    "\n  got: " + json.dumps(got)))

    init = server.request("initialize", {
        "processId": None, "rootUri": None, "capabilities": {}})
    caps = init.get("result", {}).get("capabilities", {})
    check(caps.get("hoverProvider") and caps.get("definitionProvider"),
          "the server offers hover and go-to-definition", caps)
    server.notify("initialized", {})

    for index, (text, line, message) in enumerate(INVALID):
        uri = "file:///ssp/invalid%d.mlir" % index
        found = open_document(server, uri, text)
        errors = [d for d in found if message in d.get("message", "")]
        check(len(errors) == 1, "one diagnostic '%s' for %s" % (message, uri),
              found)
        if errors:
            check(errors[0].get("severity") == 1, "it is an error", errors[0])
            check(errors[0]["range"]["start"]["line"] == line,
                  "it is reported on line %d of %s" % (line, uri), errors[0])

    uri = "file:///ssp/valid.mlir"
    found = open_document(server, uri, VALID)
    check(found == [], "a valid instance has no diagnostics", found)

    # %0 used on line 6 is defined on line 5.
    use = VALID.splitlines()[6].index("%0")
    definition = server.request("textDocument/definition", {
        "textDocument": {"uri": uri}, "position": {"line": 6, "character": use}})
    result = definition.get("result") or []
    result = result if isinstance(result, list) else [result]
    check(any(r.get("uri") == uri and r["range"]["start"]["line"] == 5
              for r in result), "%0 is found defined on line 5", definition)

    hover = server.request("textDocument/hover", {
        "textDocument": {"uri": uri},
        "position": {"line": 6, "character": VALID.splitlines()[6].index("op")}})
    contents = json.dumps((hover.get("result") or {}).get("contents"))
    check("ssp.operation" in contents, "hover on an operation names the op",
          hover)
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    server = Server(sys.argv[1])
    try:
        failures = run(server)
    except (TimeoutError, RuntimeError) as error:
        failures = [str(error)]
    finally:
        server.close()
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        print("--- server log:\n" + server.stderr()[-4000:])
        sys.exit(1)
    print("ssp-lsp-server: all checks passed")


if __name__ == "__main__":
    main()
