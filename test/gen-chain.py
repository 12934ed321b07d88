#!/usr/bin/env python3
"""Writes a scheduled SharedOperatorsProblem of N operations in a chain.

Operation i starts at step i and uses the only unit of @unit, so the
schedule is valid and as long as the chain: large enough instances show
where the HTML report stops drawing rows and columns.
"""

import sys

n = int(sys.argv[1])
out = [
    'ssp.instance @chain of "SharedOperatorsProblem" {',
    "  library {",
    "    operator_type @op [latency<1>]",
    "  }",
    "  resource {",
    "    resource_type @unit [limit<1>]",
    "  }",
    "  graph {",
    "    %v0 = operation<@op> @o0() uses[@unit] [t<0>]",
]
for i in range(1, n):
    out.append(f"    %v{i} = operation<@op> @o{i}(%v{i - 1}) uses[@unit] [t<{i}>]")
out += ["  }", "}"]
print("\n".join(out))
