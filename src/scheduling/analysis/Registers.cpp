//===- Registers.cpp - Register pressure of a modulo schedule -------------===//
//
// MaxLive in one sweep over the kernel's slots: a lifetime of L steps covers
// every slot floor(L / II) times plus L mod II consecutive slots (cyclically)
// once more, so the first part is a count for all slots and the second a
// difference array over II slots, or sorted interval ends when II is large
// next to the number of values.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/Registers.h"
#include "ssp/Scheduling/StartTimes.h"

#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <limits>

using namespace orvane::ssp::sched;

std::optional<std::vector<uint64_t>> orvane::ssp::sched::computeLifetimes(
    const Problem &problem, llvm::ArrayRef<uint64_t> time, uint64_t ii) {
  using Wide = unsigned __int128;
  constexpr Wide kMax = std::numeric_limits<uint64_t>::max();
  unsigned n = problem.size();
  std::vector<uint64_t> lifetimes(n, 0);
  Wide sum = 0;
  for (unsigned i = 0; i < n; ++i) {
    Wide lifetime = getValueLifetime<Wide>(
        problem, i, Wide(time[i]) + problem.getLatency(i), [&](unsigned e) {
          const Dependence &dep = problem.dependences[e];
          return Wide(time[dep.target]) + Wide(dep.distance) * ii;
        });
    sum += lifetime;
    if (sum > kMax)
      return std::nullopt;
    lifetimes[i] = static_cast<uint64_t>(lifetime);
  }
  return lifetimes;
}

uint64_t orvane::ssp::sched::countStages(llvm::ArrayRef<uint64_t> time,
                                         uint64_t ii) {
  uint64_t latest = time.empty() ? 0 : *llvm::max_element(time);
  return latest / ii + 1;
}

RegisterPressure orvane::ssp::sched::computeRegisterPressure(
    const Problem &problem, llvm::ArrayRef<uint64_t> time,
    llvm::ArrayRef<uint64_t> lifetimes, uint64_t ii) {
  RegisterPressure pressure;
  unsigned n = problem.size();
  pressure.stages = countStages(time, ii);

  // Values live in every slot, and the partial wraps as [begin, end) slot
  // intervals with end <= II.
  uint64_t everySlot = 0;
  std::vector<std::pair<uint64_t, uint64_t>> partial;
  for (unsigned i = 0; i < n; ++i) {
    uint64_t lifetime = lifetimes[i];
    if (lifetime == 0)
      continue;
    pressure.lifetimeSum += lifetime;
    everySlot += lifetime / ii;
    uint64_t rest = lifetime % ii;
    if (rest == 0)
      continue;
    uint64_t begin = (time[i] % ii + problem.getLatency(i) % ii) % ii;
    if (ii - begin >= rest) {
      partial.push_back({begin, begin + rest});
    } else {
      partial.push_back({begin, ii});
      partial.push_back({0, rest - (ii - begin)});
    }
  }

  uint64_t mostPartial = 0;
  if (ii <= 4 * uint64_t(partial.size()) + 64) {
    std::vector<int64_t> change(ii + 1, 0);
    for (auto [begin, end] : partial) {
      ++change[begin];
      --change[end];
    }
    int64_t live = 0;
    for (uint64_t m = 0; m < ii; ++m) {
      live += change[m];
      mostPartial = std::max<uint64_t>(mostPartial, live);
    }
  } else {
    // Ends sort before begins at the same slot: [a, b) and [b, c) do not
    // overlap.
    std::vector<std::pair<uint64_t, int>> events;
    events.reserve(2 * partial.size());
    for (auto [begin, end] : partial) {
      events.push_back({begin, 1});
      events.push_back({end, -1});
    }
    llvm::sort(events);
    int64_t live = 0;
    for (auto [slot, change] : events) {
      live += change;
      mostPartial = std::max<uint64_t>(mostPartial, live);
    }
  }
  pressure.maxLive = everySlot + mostPartial;
  return pressure;
}

std::optional<RegisterPressure>
orvane::ssp::sched::computeRegisterPressure(const Problem &problem) {
  if (!problem.kind || !isCyclic(*problem.kind) ||
      !problem.initiationInterval || *problem.initiationInterval == 0)
    return std::nullopt;
  std::optional<std::vector<uint64_t>> time = readStartTimes(problem);
  if (!time)
    return std::nullopt;
  uint64_t ii = *problem.initiationInterval;
  std::optional<std::vector<uint64_t>> lifetimes =
      computeLifetimes(problem, *time, ii);
  if (!lifetimes)
    return std::nullopt;
  return computeRegisterPressure(problem, *time, *lifetimes, ii);
}
