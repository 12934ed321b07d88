//===- SlackModuloScheduling.h - Modulo scheduling by slack ----*- C++ -*-===//
//
// Private to the scheduling library: iterative modulo scheduling's try for
// loops bound by long recurrences.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_SLACKMODULOSCHEDULING_H
#define SSP_SCHEDULING_SLACKMODULOSCHEDULING_H

#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/ArrayRef.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// Slack scheduling (after R. A. Huff, "Lifetime-Sensitive Modulo
/// Scheduling", PLDI 1993) at `ii`: every waiting operation keeps the window
/// of steps that all placed operations leave it through any path of
/// dependences, and the one with the narrowest window goes next, in a step
/// of that window with room, so no dependence is ever broken. Near RecMII a
/// long recurrence leaves its operations a few steps of slack in all, which
/// placing each after its placed neighbours alone spends long before the
/// cycle closes. Where the window has no room, its operation takes a step
/// of it anyway and the resource users there make way, to be placed again.
/// `demands` and `limits` are the scheduler's, with its resource numbers;
/// `earliest` are the earliest starts at `ii` (every dependence holds) and
/// `height` the heights at `ii`. Nothing when `budget` placements did not
/// place every operation.
std::optional<std::vector<int64_t>>
scheduleModuloBySlack(const Problem &problem,
                      llvm::ArrayRef<DemandList> demands,
                      const std::vector<unsigned> &limits, uint64_t ii,
                      llvm::ArrayRef<int64_t> earliest,
                      llvm::ArrayRef<int64_t> height, uint64_t budget);

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_SLACKMODULOSCHEDULING_H
