//===- DeterminismSuite.h - The same schedule on every run ------*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_DETERMINISMSUITE_H
#define SSP_BENCH_SCHED_DETERMINISMSUITE_H

#include "Options.h"

#include "llvm/Support/JSON.h"
#include "llvm/Support/raw_ostream.h"

namespace orvane::ssp::schedbench {

/// Runs each exact scheduler on small loops twice per thread count and
/// compares the start times: the same call must give the same schedule (a
/// difference counts as a problem); between thread counts only the figures
/// must agree (CBC's parallel search may pick another optimum, which the
/// table reports). Runs stopped by the time limit are not compared. Returns
/// the problems found and adds the table to `json`.
unsigned runDeterminism(const Options &o, llvm::raw_ostream &out,
                        llvm::json::Object &json);

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_DETERMINISMSUITE_H
