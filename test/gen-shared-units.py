#!/usr/bin/env python3
"""Writes a SharedOperatorsProblem of N small gadgets whose first operations
also share one bus of the given limit: big enough that an exact solve takes
about a second, so a very short time limit stops it early.

Usage: gen-shared-units.py N [BUS_LIMIT]
"""
import sys
N=int(sys.argv[1]); share=int(sys.argv[2]) if len(sys.argv)>2 else 0
print('ssp.instance @ties of "SharedOperatorsProblem" {\n  library {\n    operator_type @op2 [latency<2>]\n    operator_type @op3 [latency<3>]\n  }\n  resource {')
for k in range(N): print(f'    resource_type @alu{k} [limit<1>]\n    resource_type @mem{k} [limit<1>]')
if share: print(f'    resource_type @bus [limit<{share}>]')
print('  }\n  graph {')
for k in range(N):
    bus=", @bus" if share else ""
    a=f"@alu{k}"; m=f"@mem{k}"; ma=f"@mem{(k+1)%N}"
    print(f'    %a{k} = operation<@op2> @a{k}() uses[{a}{bus}]')
    print(f'    %b{k} = operation<@op2> @b{k}() uses[{a}{bus}]')
    print(f'    %c{k} = operation<@op3> @c{k}(%a{k}) uses[{a}]')
    print(f'    %d{k} = operation<@op2> @d{k}(%b{k}) uses[{m}]')
    print(f'    %e{k} = operation<@op2> @e{k}(%b{k}) uses[{ma}]')
print('  }\n}')
