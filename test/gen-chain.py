#!/usr/bin/env python3
"""Writes a scheduled SharedOperatorsProblem of N operations in a chain.

Operation i starts at step i and uses the only unit of @unit, so the
schedule is valid and as long as the chain: large enough instances show
where the HTML report stops drawing rows and columns. With a second
argument K, operation i has operator type @op{i mod K} (K types).
"""

import sys

n = int(sys.argv[1])
types = int(sys.argv[2]) if len(sys.argv) > 2 else 1
out = [
    'ssp.instance @chain of "SharedOperatorsProblem" {',
    "  library {",
    *(f"    operator_type @op{k} [latency<1>]" for k in range(types)),
    "  }",
    "  resource {",
    "    resource_type @unit [limit<1>]",
    "  }",
    "  graph {",
    "    %v0 = operation<@op0> @o0() uses[@unit] [t<0>]",
]
for i in range(1, n):
    out.append(f"    %v{i} = operation<@op{i % types}> @o{i}(%v{i - 1}) "
               f"uses[@unit] [t<{i}>]")
out += ["  }", "}"]
print("\n".join(out))
