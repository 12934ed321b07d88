#!/usr/bin/env python3
"""Writes one function with N innermost affine loops, for timing
--ssp-extract-loops against the parser on the same input:

  python3 bench/gen-mlir-loops.py 1000 > loops.mlir
  ssp-opt --ssp-extract-loops --mlir-timing -o /dev/null loops.mlir

The loops cycle through the kernels of examples/mlir (FIR, dot product,
in-place stencil, matrix-vector inner loop, affine.if), each with its own
offsets so that no two loops are the same text.
"""

import sys

KERNELS = [
    # FIR, four taps.
    """  affine.for %i{n} = 0 to 1000 {{
    %a{n} = affine.load %x[%i{n} + {k}] : memref<4096xf32>
    %b{n} = affine.load %x[%i{n} + {k1}] : memref<4096xf32>
    %c{n} = affine.load %x[%i{n} + {k2}] : memref<4096xf32>
    %d{n} = affine.load %x[%i{n} + {k3}] : memref<4096xf32>
    %pa{n} = arith.mulf %a{n}, %w : f32
    %pb{n} = arith.mulf %b{n}, %w : f32
    %pc{n} = arith.mulf %c{n}, %w : f32
    %pd{n} = arith.mulf %d{n}, %w : f32
    %s0{n} = arith.addf %pa{n}, %pb{n} : f32
    %s1{n} = arith.addf %pc{n}, %pd{n} : f32
    %s{n} = arith.addf %s0{n}, %s1{n} : f32
    affine.store %s{n}, %y[%i{n}] : memref<4096xf32>
  }}
""",
    # Dot product.
    """  %r{n} = affine.for %i{n} = 0 to 1000 iter_args(%acc{n} = %w) -> (f32) {{
    %a{n} = affine.load %x[%i{n} + {k}] : memref<4096xf32>
    %b{n} = affine.load %y[%i{n} + {k1}] : memref<4096xf32>
    %p{n} = arith.mulf %a{n}, %b{n} : f32
    %s{n} = arith.addf %acc{n}, %p{n} : f32
    affine.yield %s{n} : f32
  }}
""",
    # In-place stencil.
    """  affine.for %i{n} = 8 to 1000 {{
    %a{n} = affine.load %y[%i{n} - {d}] : memref<4096xf32>
    %b{n} = affine.load %y[%i{n}] : memref<4096xf32>
    %s{n} = arith.addf %a{n}, %b{n} : f32
    %m{n} = arith.mulf %s{n}, %w : f32
    affine.store %m{n}, %y[%i{n}] : memref<4096xf32>
  }}
""",
    # Matrix-vector product, inner loop.
    """  affine.for %j{n} = 0 to 32 {{
    %r{n} = affine.for %i{n} = 0 to 32 iter_args(%acc{n} = %w) -> (f32) {{
      %a{n} = affine.load %m[%j{n}, %i{n}] : memref<32x32xf32>
      %b{n} = affine.load %x[%i{n} + {k}] : memref<4096xf32>
      %p{n} = arith.mulf %a{n}, %b{n} : f32
      %s{n} = arith.addf %acc{n}, %p{n} : f32
      affine.yield %s{n} : f32
    }}
    affine.store %r{n}, %y[%j{n}] : memref<4096xf32>
  }}
""",
    # A condition on the index.
    """  affine.for %i{n} = 0 to 1000 {{
    %a{n} = affine.load %x[%i{n} + {k}] : memref<4096xf32>
    %r{n} = affine.if affine_set<(d0) : (d0 - {k} >= 0)>(%i{n}) -> f32 {{
      %p{n} = arith.mulf %a{n}, %w : f32
      affine.yield %p{n} : f32
    }} else {{
      affine.yield %a{n} : f32
    }}
    affine.store %r{n}, %y[%i{n}] : memref<4096xf32>
  }}
""",
]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    out = [
        "func.func @loops(%x: memref<4096xf32>, %y: memref<4096xf32>, "
        "%m: memref<32x32xf32>, %w: f32) {"
    ]
    for n in range(count):
        k = n % 97
        out.append(KERNELS[n % len(KERNELS)].format(
            n=n, k=k, k1=k + 1, k2=k + 2, k3=k + 3, d=1 + n % 7))
    out.append("  return\n}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
