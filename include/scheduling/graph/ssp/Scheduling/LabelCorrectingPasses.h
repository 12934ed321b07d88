//===- LabelCorrectingPasses.h - Label-correcting passes --------*- C++ -*-===//
//
// The visiting order of the library's label-correcting longest-path
// searches: nodes are numbered by rank in a topological order of the edges
// that constrain within one pass (the distance-0 ones); a first pass visits
// them all in rank order, each later pass only those whose label an edge
// raised, again in rank order. A node raised by a node of lower rank is
// visited later in the same pass, one raised against the order in the next:
// one pass settles a DAG, and each further pass follows the edges against
// the order once. What a label is, how a visit relaxes, and when a search
// proves itself infeasible are the caller's.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_LABELCORRECTINGPASSES_H
#define SSP_SCHEDULING_LABELCORRECTINGPASSES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvane::ssp::sched::graph {

class LabelCorrectingPasses {
public:
  enum class Result {
    /// No label changed in the last pass.
    Settled,
    /// A visit asked to stop.
    Stopped,
    /// More passes than allowed were needed.
    PassLimit,
  };

  /// Prepares for ranks 0 to `numRanks` - 1. A run that stops leaves
  /// ranks queued: reset before the next one.
  void reset(size_t numRanks) {
    queued.assign(numRanks, 0);
    current.clear();
    next.clear();
  }

  /// Queues rank `to`, whose label the visit of rank `from` raised: later in
  /// this pass when it comes after `from` (the first pass reaches it
  /// anyway), else in the next pass.
  void push(unsigned from, unsigned to) {
    if (to > from) {
      if (!firstPass && !(queued[to] & kInCurrent)) {
        queued[to] |= kInCurrent;
        current.push_back(to);
        std::push_heap(current.begin(), current.end(), std::greater<>());
      }
    } else if (!(queued[to] & kInNext)) {
      queued[to] |= kInNext;
      next.push_back(to);
    }
  }

  /// Visits `ranks` (ascending) in a first pass, then the queued ranks pass
  /// by pass until none is left. `visit(rank)` relaxes one node, pushing
  /// what it raised, and returns false to stop the search. `maxPasses`
  /// bounds the passes after the first (0: no bound).
  template <typename Ranks, typename Visit>
  Result run(const Ranks &ranks, size_t maxPasses, Visit visit) {
    current.clear();
    next.clear();
    firstPass = true;
    for (unsigned rank : ranks)
      if (!visit(rank))
        return Result::Stopped;
    firstPass = false;
    for (size_t pass = 1; !next.empty(); ++pass) {
      if (maxPasses && pass > maxPasses)
        return Result::PassLimit;
      std::swap(current, next);
      next.clear();
      std::make_heap(current.begin(), current.end(), std::greater<>());
      for (unsigned rank : current)
        queued[rank] = kInCurrent | (queued[rank] & ~kInNext);
      while (!current.empty()) {
        std::pop_heap(current.begin(), current.end(), std::greater<>());
        unsigned rank = current.back();
        current.pop_back();
        queued[rank] &= ~kInCurrent;
        if (!visit(rank))
          return Result::Stopped;
      }
    }
    return Result::Settled;
  }

private:
  static constexpr uint8_t kInCurrent = 1, kInNext = 2;

  std::vector<uint8_t> queued;
  /// Ranks waiting in this pass (a min-heap) and for the next one.
  std::vector<unsigned> current, next;
  bool firstPass = true;
};

} // namespace orvane::ssp::sched::graph

#endif // SSP_SCHEDULING_LABELCORRECTINGPASSES_H
