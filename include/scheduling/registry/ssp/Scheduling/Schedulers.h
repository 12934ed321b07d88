//===- Schedulers.h - One entry point per scheduler -------------*- C++ -*-===//
//
// Every scheduler takes a view that passed the input check for its model and
// either writes a solution into it (start times, in-cycle starts, II) or
// fails with a reason, leaving the view's solution unspecified. None of them
// touches MLIR.
//
// Every scheduler of the library, heuristic and exact; the registry
// (Registry.h) names them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SCHEDULERS_H
#define SSP_SCHEDULING_SCHEDULERS_H

#include "ssp/Scheduling/ExactSchedulers.h"
#include "ssp/Scheduling/HeuristicSchedulers.h"

#endif // SSP_SCHEDULING_SCHEDULERS_H
