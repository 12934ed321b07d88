//===- RecurrencePacking.h - Recurrences packed into rows ------*- C++ -*-===//
//
// Private to the scheduling library: the rows of iterative modulo
// scheduling's packed tries.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_RECURRENCEPACKING_H
#define SSP_SCHEDULING_RECURRENCEPACKING_H

#include "ssp/Scheduling/Problem.h"
#include "ssp/Scheduling/ResourceDemands.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// Packs the recurrences into a modulo reservation table, one recurrence (a
/// cyclic strongly connected component) at a time. At an II near RecMII a
/// recurrence leaves its operations little slack relative to each other, so
/// its resource users form a nearly rigid pattern of rows that only rotates;
/// where a resource is saturated, placing operations one by one breaks these
/// patterns apart long before the table is full. Here each recurrence's
/// users go in together, at relative steps its cycles allow (longest paths
/// between them inside the component), searching rotations and then the
/// steps within each user's window; a recurrence that fits nowhere goes in
/// at the rotation with the fewest units in the way and the recurrences in
/// the way are taken out, to be placed again (Rau's iterative scheme, with
/// recurrences as its operations). Of a recurrence too large or too loose
/// to be one pattern that holds the cycle bounding RecMII, the users whose
/// windows against that cycle are narrow form the pattern.
class RecurrencePacker {
public:
  static constexpr uint64_t kLeastSlackSeed = 5;
  static constexpr uint64_t kSqueakyWheelSeed = 6;

  /// `demands` and `limits` are the scheduler's, with its resource numbers;
  /// `order` is a topological order of the distance-0 dependences and
  /// `recurrenceBound` is from `graph::computeRecurrenceBounds`;
  /// `critical` holds the operations of a cycle that bounds RecMII, if any.
  RecurrencePacker(const Problem &problem, llvm::ArrayRef<DemandList> demands,
                   llvm::ArrayRef<unsigned> limits,
                   llvm::ArrayRef<unsigned> order,
                   llvm::ArrayRef<uint64_t> recurrenceBound,
                   llvm::ArrayRef<unsigned> critical);

  /// Is there a recurrence with a resource user to pack?
  bool hasRecurrences() const { return !users.empty(); }

  /// The row (step mod `ii`) of every resource user on a recurrence, -1 for
  /// the other operations; nothing when no packing was found within
  /// `budget` search steps. `seed` picks the order of the recurrences and
  /// where their rotations start: 0, 1 and kLeastSlackSeed from the rows
  /// that delay none of a recurrence's inputs (in the order of the
  /// iteration, heaviest first, least slack first), kSqueakyWheelSeed the
  /// same in orders learnt from the delays of a few packings, the one whose
  /// rows alone allow the shortest schedule kept, 2 from the rows of the
  /// earliest starts at `ii`, others elsewhere. `stopped` is asked between
  /// the users' path searches, which on large recurrences take longer than
  /// a caller's deadline allows; nothing is packed once it says so.
  std::optional<std::vector<int64_t>> pack(uint64_t ii, uint64_t seed,
                                           uint64_t budget,
                                           llvm::function_ref<bool()> stopped);

private:
  /// The blocks of `blockOfRank` packed in that order, each from the row of
  /// its earliest start after the blocks placed before it.
  std::optional<std::vector<int64_t>>
  packFromEarliest(uint64_t ii, const std::vector<unsigned> &blockOfRank,
                   uint64_t budget);
  /// `packFromEarliest` in orders of priority, raised by the delays each
  /// packing's rows cause; the packing whose rows alone allow the shortest
  /// schedule.
  std::optional<std::vector<int64_t>>
  packBySqueakyWheel(uint64_t ii, std::vector<unsigned> blockOfRank,
                     uint64_t budget, llvm::function_ref<bool()> stopped);
  /// The row of every packed user from its step, -1 elsewhere.
  std::vector<int64_t>
  getRows(uint64_t ii, const std::vector<unsigned> &blockOfRank,
          const std::vector<std::vector<int64_t>> &steps) const;

  /// The users' pairwise paths, windows and weights at `ii`, kept for the
  /// next packing at the same II. False at an II below a recurrence's bound
  /// or when `stopped` says so.
  bool prepare(uint64_t ii, llvm::function_ref<bool()> stopped);

  const Problem &problem;
  llvm::ArrayRef<DemandList> demands;
  std::vector<unsigned> limits;
  llvm::ArrayRef<unsigned> order;
  llvm::ArrayRef<uint64_t> recurrenceBound;
  std::vector<unsigned> component;
  /// Per recurrence with a resource user, those users in `order`.
  std::vector<std::vector<unsigned>> users;
  /// Per operation, the index of its recurrence in `users`; kNone off them.
  std::vector<unsigned> blockOf;
  /// Per recurrence, a user on the cycle that bounds RecMII, or kNone.
  std::vector<unsigned> criticalUser;
  std::vector<unsigned> positionInOrder;
  /// For `preparedII` (0 for none): per recurrence, the longest paths between
  /// its users inside the component, user by user (empty for a recurrence
  /// left out), the summed widths of their windows and the weight that
  /// orders them.
  uint64_t preparedII = 0;
  /// The users packed, the first one's rotation searched: all of them, or
  /// of a large recurrence the users close to its critical cycle.
  std::vector<std::vector<unsigned>> packed;
  std::vector<std::vector<int64_t>> distances;
  std::vector<double> freedom, weight;
  /// Per block, the least slack of its users at `preparedII`.
  std::vector<int64_t> slack;
  /// Earliest starts at `preparedII` from the dependences alone, and the
  /// least time from each start to the end.
  std::vector<int64_t> earliest, tail;
};

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_RECURRENCEPACKING_H
