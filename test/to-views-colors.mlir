// Every operator type in use gets its own fill, the same in both exports,
// past the 16 colours of the palette too.
// RUN: %python %S/gen-chain.py 60 40 > %t.mlir
// RUN: ssp-translate --ssp-to-dot %t.mlir | grep -o 'fillcolor="#[0-9a-f]*' | sed 's/.*#/#/' | sort -u > %t.dot-colors
// RUN: ssp-translate --ssp-to-html %t.mlir | grep -o 'swatch" style="background:#[0-9a-f]*' | sed 's/.*#/#/' | sort -u > %t.html-colors
// RUN: count 40 < %t.dot-colors
// RUN: diff %t.dot-colors %t.html-colors
// RUN: ssp-translate --ssp-to-html %t.mlir | FileCheck %s
// CHECK: <td class="types">40 used (of 40 in the library)</td>
