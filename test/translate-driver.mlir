// ssp-translate's help starts with its own options and the translations and
// hides LLVM's and MLIR's other options, which --help-hidden still lists;
// without a translation it says in one line which there are.
// RUN: ssp-translate --help | FileCheck %s --check-prefix=HELP
// RUN: ssp-translate --help | FileCheck %s --check-prefix=HIDDEN-IN-HELP
// RUN: ssp-translate --help-hidden | FileCheck %s --check-prefix=HELP-HIDDEN
// RUN: not ssp-translate %s 2>&1 | FileCheck %s --check-prefix=NONE
// RUN: not ssp-translate %s 2>&1 | count 1

// HELP: OPTIONS:
// HELP-EMPTY:
// HELP-NEXT: Drawing and import options:
// HELP: --import-timing
// HELP: --instance=<name>
// HELP: --ssp-cycle-time=<number>
// HELP: --target=<file>
// HELP: General options:
// HELP: Translations to perform
// HELP-NEXT: --import-llvm-functions
// HELP-NEXT: --import-llvm-loops
// HELP-NEXT: --ssp-to-dot
// HELP-NEXT: --ssp-to-html
// HELP: -o <filename>
// HELP: --help

// HIDDEN-IN-HELP-NOT: --mlir-print-debuginfo
// HIDDEN-IN-HELP-NOT: --x86-
// HIDDEN-IN-HELP-NOT: --polly

// HELP-HIDDEN: --mlir-print-debuginfo
// HELP-HIDDEN: --x86-

// NONE: ssp-translate: give one translation: --import-llvm-loops, --import-llvm-functions, --ssp-to-dot, --ssp-to-html (--help lists the options)
