//===- ReferenceOracles.h - Naive answers to compare with -------*- C++ -*-===//
//
// Bellman-Ford and exhaustive searches: slow, obviously right references
// for the graph routines, bounds and exact schedulers on small instances.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_UNITTESTS_REFERENCEORACLES_H
#define SSP_UNITTESTS_REFERENCEORACLES_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/STLFunctionalExtras.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane::ssp::sched::test {

/// latency(source) - distance * ii: what a dependence asks at `ii`.
inline int64_t weightAt(const Problem &problem, const Dependence &edge,
                        int64_t ii) {
  return int64_t(problem.getLatency(edge.source)) - int64_t(edge.distance) * ii;
}

/// Bellman-Ford from labels 0: the least labels >= 0 with
/// label(to) >= label(from) + weight(edge) along every dependence that has
/// a weight (from its source to its target; the reverse when `backward`),
/// or nothing when a positive cycle keeps raising them after |V| rounds.
/// The naive reference for the graph routines and bounds.
inline std::optional<std::vector<int64_t>> longestPathLabels(
    const Problem &problem,
    llvm::function_ref<std::optional<int64_t>(const Dependence &)> weight,
    bool backward = false) {
  size_t n = problem.size();
  std::vector<int64_t> label(n, 0);
  for (size_t round = 0; round <= n; ++round) {
    bool changed = false;
    for (const Dependence &edge : problem.dependences) {
      std::optional<int64_t> w = weight(edge);
      if (!w)
        continue;
      unsigned from = backward ? edge.target : edge.source;
      unsigned to = backward ? edge.source : edge.target;
      if (label[from] + *w > label[to]) {
        label[to] = label[from] + *w;
        changed = true;
      }
    }
    if (!changed)
      return label;
  }
  return std::nullopt;
}

/// Is there a cycle of positive weight at `ii`?
inline bool hasPositiveCycle(const Problem &problem, int64_t ii) {
  return !longestPathLabels(problem, [&](const Dependence &edge) {
    return std::optional(weightAt(problem, edge, ii));
  });
}

/// Units in use per resource and slot, for the exhaustive searches.
class UnitTable {
public:
  UnitTable(const Problem &problem, unsigned slots)
      : problem(problem),
        units(problem.size(),
              std::vector<unsigned>(problem.resources.size(), 0)),
        used(problem.resources.size(), std::vector<unsigned>(slots, 0)) {
    for (unsigned op = 0; op < problem.size(); ++op)
      for (unsigned r : problem.operations[op].resources)
        ++units[op][r];
  }

  /// Do the units of `op` fit in `slot` beside those reserved?
  bool fits(unsigned op, unsigned slot) const {
    for (unsigned r = 0; r < units[op].size(); ++r)
      if (used[r][slot] + units[op][r] > *problem.resources[r].limit)
        return false;
    return true;
  }
  void reserve(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] += units[op][r];
  }
  void release(unsigned op, unsigned slot) {
    for (unsigned r = 0; r < units[op].size(); ++r)
      used[r][slot] -= units[op][r];
  }

private:
  const Problem &problem;
  /// Units used per resource by each operation.
  std::vector<std::vector<unsigned>> units;
  std::vector<std::vector<unsigned>> used;
};

/// The least makespan of an acyclic instance whose dependences go forwards
/// in index order, trying every start time up to `horizon`; `horizon` + 1
/// when none fits.
inline unsigned bruteForceMakespan(const Problem &problem, unsigned horizon) {
  unsigned n = problem.size();
  UnitTable table(problem, horizon + 1);
  std::vector<unsigned> start(n);
  unsigned best = horizon + 1;
  std::function<void(unsigned, unsigned)> place = [&](unsigned op,
                                                      unsigned length) {
    if (length >= best)
      return;
    if (op == n) {
      best = length;
      return;
    }
    unsigned earliest = 0;
    for (unsigned e : problem.getInEdges(op)) {
      const Dependence &dep = problem.dependences[e];
      earliest = std::max(earliest,
                          start[dep.source] + problem.getLatency(dep.source));
    }
    for (unsigned t = earliest; t + problem.getLatency(op) < best; ++t) {
      if (!table.fits(op, t))
        continue;
      table.reserve(op, t);
      start[op] = t;
      place(op + 1, std::max(length, t + problem.getLatency(op)));
      table.release(op, t);
    }
  };
  place(0, 0);
  return best;
}

/// Is there a modulo schedule at `ii`? Tries every assignment of residues
/// that fits the resources; for one, the stages k must satisfy
/// k_j - k_i >= ceil((lat - dist * ii + r_i - r_j) / ii), a system without
/// positive cycles exactly when a schedule exists.
inline bool bruteForceModuloFeasible(const Problem &problem, unsigned ii) {
  unsigned n = problem.size();
  UnitTable table(problem, ii);
  std::vector<int64_t> residue(n);
  auto stagesFeasible = [&] {
    return bool(longestPathLabels(problem, [&](const Dependence &dep) {
      int64_t w = weightAt(problem, dep, ii) + residue[dep.source] -
                  residue[dep.target];
      return std::optional(w >= 0 ? (w + ii - 1) / ii : -((-w) / int64_t(ii)));
    }));
  };
  std::function<bool(unsigned)> assign = [&](unsigned op) {
    if (op == n)
      return stagesFeasible();
    for (unsigned r = 0; r < ii; ++r) {
      if (!table.fits(op, r))
        continue;
      table.reserve(op, r);
      residue[op] = r;
      bool found = assign(op + 1);
      table.release(op, r);
      if (found)
        return true;
    }
    return false;
  };
  return assign(0);
}

/// Is there a modulo schedule at `ii` that ends by `length`? Tries every
/// step in [0, length - latency] for each operation in index order, each
/// checked against the dependences on the operations before it and the
/// units in use in its slot. A schedule that ends by `length` moves to
/// start at 0 and so lies within these steps.
inline bool bruteForceModuloWithin(const Problem &problem, unsigned ii,
                                   int64_t length) {
  unsigned n = problem.size();
  std::vector<std::vector<unsigned>> used(problem.resources.size(),
                                          std::vector<unsigned>(ii, 0));
  std::vector<int64_t> time(n);
  auto fits = [&](unsigned op, int64_t step, int sign) {
    bool fit = true;
    for (unsigned r : problem.operations[op].resources) {
      used[r][step % ii] += sign;
      const std::optional<unsigned> &limit = problem.resources[r].limit;
      fit = fit && (!limit || used[r][step % ii] <= *limit);
    }
    return fit;
  };
  std::function<bool(unsigned)> place = [&](unsigned op) {
    if (op == n)
      return true;
    for (time[op] = 0; time[op] + problem.getLatency(op) <= length;
         ++time[op]) {
      bool valid = true;
      for (const Dependence &dep : problem.dependences)
        if (std::max(dep.source, dep.target) == op &&
            time[dep.target] - time[dep.source] <
                weightAt(problem, dep, int64_t(ii)))
          valid = false;
      bool fit = fits(op, time[op], +1);
      if (valid && fit && place(op + 1))
        return true;
      fits(op, time[op], -1);
    }
    return false;
  };
  return place(0);
}

} // namespace orvane::ssp::sched::test

#endif // SSP_UNITTESTS_REFERENCEORACLES_H
