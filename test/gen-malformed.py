#!/usr/bin/env python3
"""Writes the inputs of malformed-inputs.mlir into a directory.

Valid but over-long inputs (deep nesting, very long names, a property array
of a million elements) and invalid ones (huge integers, junk at the bottom of
deep nesting, truncated and scrambled instances). Invalid inputs that give
one known error come as split files with expected-error annotations; the
truncated and scrambled ones come with a FileCheck file that wants an error
inside every chunk.
"""

import os
import random
import sys

DEPTH = 1000
LONG = 1000000
MANY = 1000000

# The output directory, then the files to truncate.
out_dir = sys.argv[1]
truncate_inputs = sys.argv[2:]
os.makedirs(out_dir, exist_ok=True)


def write(name, text):
    with open(os.path.join(out_dir, name), "w") as f:
        f.write(text)


def instance(name, properties="", body=""):
    return (f'ssp.instance @{name} of "P" {properties} {{\n'
            f"  library {{\n    operator_type @opr [latency<1>]\n  }}\n"
            f"  graph {{\n{body}  }}\n}}\n")


# Deep nesting: arrays in a property value, in the properties of a
# dependence, and instances inside instances.
arrays = "[" * DEPTH + "]" * DEPTH
dependences = "[#ssp.dependence<0 : " * DEPTH + "[]" + ">]" * DEPTH
nested = ""
for level in reversed(range(DEPTH)):
    nested = (f'ssp.instance @level{level} of "P" {{\n'
              f"library {{}}\ngraph {{}}\n{nested}}}\n")
write("deep.mlir",
      instance("deep_arrays", f"[rsrcs<{arrays}>]") +
      instance("deep_dependences",
               body=f"    %0 = operation<@opr>()\n"
                    f"    operation<@opr>(%0 {dependences})\n") +
      nested)

# Junk at the bottom of deep nesting. Every dependence around the junk
# reports its parameter, each on a line of its own so that the messages
# quote short lines.
write("deep-invalid.mlir",
      "// expected-error@+2 {{expected attribute value}}\n"
      "// expected-error@+1 {{failed to parse LinkedResourceTypesProp "
      "parameter 'value' which is to be a `::mlir::ArrayAttr`}}\n" +
      instance("junk_in_arrays",
               "[rsrcs<" + "[" * DEPTH + "latency<1>" + "]" * DEPTH + ">]"))
write("deep-invalid-dependences.mlir",
      instance("junk_in_dependences",
               "[" + "#ssp.dependence<0 : [\n" * DEPTH + "#ssp.bogus<1>" +
               "]>\n" * DEPTH + "]"))

# Huge integers wherever the dialect reads one.
digits = "9" * 1000
too_large = [
    ("latency<{}>", "LatencyProp", "value"),
    ("II<{}>", "InitiationIntervalProp", "value"),
    ("#ssp.dependence<{}>", "DependenceAttr", "operandIdx"),
    ("limit<4294967296>", "LimitProp", "value"),
]
chunks = []
for text, name, parameter in too_large:
    chunks.append(
        "// expected-error@+2 {{integer value too large}}\n"
        f"// expected-error@+1 {{{{failed to parse {name} parameter "
        f"'{parameter}' which is to be a `unsigned`}}}}\n" +
        instance("huge", "[" + text.format(digits) + "]"))
chunks.append(
    "// expected-error@+2 {{expected a non-negative integer value}}\n"
    "// expected-error@+1 {{failed to parse StartTimeProp parameter 'value' "
    "which is to be a `unsigned`}}\n" +
    instance("huge_negative", f"[t<-{digits}>]"))
chunks.append(
    "// expected-error@+2 {{integer constant out of range for attribute}}\n"
    "// expected-error@+1 {{failed to parse IncomingDelayProp parameter "
    "'value' which is to be a `::mlir::FloatAttr`}}\n" +
    instance("huge_float_value", f"[incDelay<{digits} : i32>]"))
chunks.append(
    instance("huge_result_number",
             body="    %r:2 = operation<@opr>()\n"
                  "    // expected-error@+2 {{invalid SSA value result "
                  "number}}\n"
                  "    // expected-error@+1 {{expected SSA value or symbol "
                  "reference}}\n"
                  f"    operation<@opr>(%r#{digits})\n"))
chunks.append(
    instance("huge_result_count",
             body="    // expected-error@+1 {{declares 4294967295 results; "
                  "at most 65536 are supported}}\n"
                  "    %r:4294967295 = operation<@opr>()\n"))
write("huge-integers.mlir", "\n// -----\n".join(chunks))

# Very long symbol names: an operator type, an operation named after it, and
# references to both.
long_name = "long_" + "x" * LONG + "_end"
write("long-names.mlir",
      instance("long_names",
               body=f"    %0 = operation<@{long_name}> @{long_name}()\n"
                    f"    operation<@{long_name}>(%0, @{long_name})\n")
      .replace("@opr", "@" + long_name))
write("long-names-invalid.mlir",
      instance("long_names",
               body="    // expected-error@+1 {{Linked operator type property "
                    "references invalid operator type: @long_}}\n"
                    f"    operation<@{long_name[:-1]}f>()\n")
      .replace("@opr", "@" + long_name))

# A million elements in one property array, valid and with junk at the end.
elements = ", ".join(f"t<{i}>" for i in range(MANY))
write("many-properties.mlir",
      instance("many", body=f"    operation<@opr>() [{elements}]\n"))
write("many-properties-invalid.mlir",
      instance("many",
               body="    // expected-error@+1 {{carries unknown shortform "
                    "property: bogus}}\n"
                    f"    operation<@opr>() [{elements}, bogus<1>]\n"))


def error_in_every_chunk(name, chunks):
    """Writes the chunks as a split file and a FileCheck file that wants an
    error reported on a line of each chunk (or on the separator after it,
    where the chunk ends)."""
    text, check, line = "", "", 1
    for chunk in chunks:
        chunk = chunk.rstrip("\n") + "\n"
        lines = chunk.count("\n")
        alternatives = "|".join(str(n) for n in range(line, line + lines + 1))
        check += f"CHECK: {name}:{{{{({alternatives})}}}}:{{{{[0-9]+}}}}: error:\n"
        text += chunk + "// -----\n"
        line += lines + 1
    write(name, text)
    write(name + ".check", check)


# Every prefix of each input file without its leading comments, cut after
# each character that is not a blank.
for idx, path in enumerate(truncate_inputs):
    with open(path) as f:
        lines = f.read().splitlines(keepends=True)
    while lines and (not lines[0].strip() or lines[0].startswith("//")):
        lines.pop(0)
    source = "".join(lines).rstrip()
    cuts = [i for i in range(1, len(source)) if not source[i - 1].isspace()]
    error_in_every_chunk(f"truncated-{idx}.mlir", [source[:i] for i in cuts])

# Scrambled instances: the dialect's words and punctuation in random order
# after the op name.
words = ["ssp.instance", "instance", "of", "\"P\"", "library", "resource",
         "graph", "operator_type", "resource_type", "operation", "uses", "@a",
         "@a::@b", "%0", "%0#1", "%r:2", "=", "<", ">", "(", ")", "[", "]",
         "{", "}", ",", ":", "0", "-1", "4294967296", "0.5", "f32", "t",
         "latency", "dist", "opr", "rsrcs", "#ssp.dependence", "#ssp.t",
         "\"ssp.operation\"", "<{", "}>", "->", "none"]
rng = random.Random(42)
error_in_every_chunk(
    "scrambled.mlir",
    ["ssp.instance " + " ".join(rng.choice(words) for _ in range(40))
     for _ in range(300)])
