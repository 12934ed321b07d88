// --instance picks one instance for either export, by name (with or without
// the @) or by position; the others are neither drawn nor checked. A name
// that matches none is an error that lists the instances.
// RUN: ssp-translate --ssp-to-dot --instance=second %s | FileCheck %s --check-prefix=SECOND-DOT
// RUN: ssp-translate --ssp-to-dot --instance=@second %s | FileCheck %s --check-prefix=SECOND-DOT
// RUN: ssp-translate --ssp-to-html --instance=second %s | FileCheck %s --check-prefix=SECOND-HTML
// RUN: ssp-translate --ssp-to-dot '--instance=#2' %s | FileCheck %s --check-prefix=UNNAMED
// RUN: not ssp-translate --ssp-to-dot --instance=third %s 2>&1 | FileCheck %s --check-prefix=UNKNOWN
// RUN: not ssp-translate --ssp-to-html --instance=third %s -o %t.html 2>&1 | FileCheck %s --check-prefix=UNKNOWN
// RUN: not ssp-translate --ssp-to-dot --instance=broken %s 2>&1 | FileCheck %s --check-prefix=BROKEN

// SECOND-DOT-NOT: digraph
// SECOND-DOT: digraph "@second" {
// SECOND-DOT-NOT: digraph

// SECOND-HTML: <p class="count">1 instance</p>
// SECOND-HTML-NOT: <h2>@first
// SECOND-HTML: <h2>@second<span
// SECOND-HTML-NOT: <section

// UNNAMED-NOT: digraph
// UNNAMED: digraph "instance #2" {
// UNNAMED-NOT: digraph

// UNKNOWN: error: no instance 'third'; the instances are: @first, @second, instance #2, @broken

// BROKEN: error: operation @a has no operator type

ssp.instance @first of "Problem" {
  library {
    operator_type @one [latency<1>]
  }
  graph {
    operation<@one> @a()
  }
}
ssp.instance @second of "Problem" {
  library {
    operator_type @one [latency<1>]
  }
  graph {
    operation<@one> @b()
  }
}
ssp.instance of "Problem" {
  library {
    operator_type @one [latency<1>]
  }
  graph {
    operation<@one> @c()
  }
}
ssp.instance @broken of "Problem" {
  library {
  }
  graph {
    operation<> @a()
  }
}
