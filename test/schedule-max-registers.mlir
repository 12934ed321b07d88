// A register limit holds every schedule of a cyclic instance to that many
// live values (MaxLive) per slot. @wait's value is read by @use only after
// the chain @c0 -> @c1 -> @c2: it lives 3 steps whatever the schedule, which
// at II 1 is 3 registers, at II 2 two and at II 3 one. Only one value
// outlives its step, so the limit sets the II.
// RUN: ssp-opt %s --ssp-schedule="scheduler=ims max-registers=1" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=ONE
// RUN: ssp-opt %s --ssp-schedule="scheduler=ims max-registers=2" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=TWO
// RUN: ssp-opt %s --ssp-schedule="scheduler=ims max-registers=3" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=THREE
// RUN: ssp-opt %s --ssp-schedule="scheduler=ilp max-registers=1" --ssp-verify-schedule --ssp-print-bounds -o /dev/null | FileCheck %s --check-prefix=ONE

// ONE: @chain (CyclicProblem): {{.*}}; solution: II 3{{.*}}, registers 1 of max-registers=1 (lifetime sum 3)
// TWO: @chain (CyclicProblem): {{.*}}; solution: II 2{{.*}}, registers 2 of max-registers=2 (lifetime sum 3)
// THREE: @chain (CyclicProblem): {{.*}}; solution: II 1{{.*}}, registers 3 of max-registers=3 (lifetime sum 3)
ssp.instance @chain of "CyclicProblem" {
  library {
    operator_type @op [latency<1>]
  }
  graph {
    %wait = operation<@op> @wait()
    %c0 = operation<@op> @c0(%wait)
    %c1 = operation<@op> @c1(%c0)
    %c2 = operation<@op> @c2(%c1)
    operation<@op> @use(%wait, %c2)
  }
}

// The limit is named as the reason: at II 2 the 3 steps of @wait's value
// are 2 registers on average.
// ONE-NEXT: why: II 3: above MII 1 because of max-registers=1: every schedule at II 1 to 2 needs more registers (2 at II 2)
