//===- Bounds.cpp - Lower bounds on latency and II ------------------------===//

#include "ssp/Scheduling/Bounds.h"

using namespace orvane::ssp::sched;

// TODO: placeholder implementations.
std::optional<unsigned> orvane::ssp::sched::getCriticalPathLength(const Problem &) { return std::nullopt; }
// One is the trivial floor: a positive whole II is at least 1, so the value holds for any problem
// but tells nothing about resource use.
std::optional<unsigned> orvane::ssp::sched::getResMII(const Problem &) { return 1; }
// The same floor, independent of any recurrence.
std::optional<unsigned> orvane::ssp::sched::getRecMII(const Problem &) { return 1; }
std::optional<unsigned> orvane::ssp::sched::getScheduleLatency(const Problem &) { return std::nullopt; }
Bounds orvane::ssp::sched::computeBounds(const Problem &) { return {}; }
