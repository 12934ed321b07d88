// The chaining models are verified against a cycle time, which has to be
// given and positive; the other models do not need one.
// RUN: not ssp-opt %s --ssp-verify-schedule --mlir-print-op-on-diagnostic=false -o /dev/null 2>&1 | FileCheck %s --check-prefix=NONE
// RUN: ssp-opt %s --ssp-verify-schedule=cycle-time=2.5 -o /dev/null
// RUN: ssp-opt %s --ssp-verify-schedule="cycle-time=' 2.5'" -o /dev/null

// A bad value is named when the pipeline is built, by the one parser of
// verify-schedule, schedule and ssp-translate.
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=-1 -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=-1
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=-0 -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=-0
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=0 -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=0
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=inf -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=inf
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=1e400 -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=1e400
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=nan -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=nan
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=abc -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=abc
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time=2.5x -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=2.5x
// RUN: not ssp-opt %s --ssp-verify-schedule=cycle-time= -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=
// RUN: not ssp-opt %s --ssp-schedule=cycle-time=inf -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=inf
// RUN: not ssp-opt %s --ssp-schedule=cycle-time=-0 -o /dev/null 2>&1 | FileCheck %s --check-prefix=BAD -DVALUE=-0
// RUN: not ssp-translate --ssp-to-dot --ssp-cycle-time=-1 %s -o /dev/null 2>&1 | FileCheck %s --check-prefix=TRANSLATE -DVALUE=-1
// RUN: not ssp-translate --ssp-to-dot --ssp-cycle-time=0 %s -o /dev/null 2>&1 | FileCheck %s --check-prefix=TRANSLATE -DVALUE=0
// RUN: not ssp-translate --ssp-to-html --ssp-cycle-time=nan %s -o /dev/null 2>&1 | FileCheck %s --check-prefix=TRANSLATE -DVALUE=nan
// RUN: not ssp-opt %s --ssp-verify-schedule="cycle-time=2 cycle-time=3" -o /dev/null 2>&1 | FileCheck %s --check-prefix=TWICE

// The one declaration: each tool's cycle time has the registry entry's kind
// of value and help, which --ssp-schedule's shows.
// RUN: ssp-opt --help > %t.opt
// RUN: ssp-translate --help > %t.translate
// RUN: cat %t.opt %t.translate | FileCheck %s --check-prefix=HELP

// HELP: {{^}}      --ssp-schedule{{ }}
// HELP: --cycle-time=<number>{{ +}}- [[DESC:[^ ].*]]{{$}}
// HELP: {{^}}      --ssp-verify-schedule{{ }}
// HELP-NEXT: --cycle-time=<number>{{ +}}- [[DESC]]{{$}}
// HELP: --ssp-cycle-time=<number>{{ +}}- [[DESC]]; --ssp-to-dot and --ssp-to-html

// NONE-NOT: error
// NONE: error: verifying a ChainingProblem needs a cycle time: give the option cycle-time=
// NONE-NOT: error
// BAD: error: option 'cycle-time=[[VALUE]]': the cycle time must be a positive number
// BAD-NOT: error
// TRANSLATE: option '--ssp-cycle-time=[[VALUE]]': the cycle time must be a positive number
// TRANSLATE-NOT: needs a cycle time
// TWICE: error: option 'cycle-time=3': 'cycle-time' is given twice (first 'cycle-time=2'); give each option once

ssp.instance @chained of "ChainingProblem" {
  library {
    operator_type @mul [latency<1>, incDelay<0.5 : f32>, outDelay<2.0 : f32>]
  }
  graph {
    operation<@mul> @a() [t<0>, z<1.5 : f32>]
  }
}

ssp.instance @plain of "Problem" {
  library {
    operator_type @mul [latency<1>]
  }
  graph {
    operation<@mul> @a() [t<0>]
  }
}
