//===- ModuloReservationTable.h - Units in use per slot ---------*- C++ -*-===//
//
// Private to the scheduling library: the one reservation table of the
// heuristics. Iterative modulo scheduling and compaction use it with the
// II as its period; the list schedulers use it as a linear table, with a
// period no step of theirs reaches (`getListHorizon`), so that a step is
// its own slot.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULORESERVATIONTABLE_H
#define SSP_SCHEDULING_MODULORESERVATIONTABLE_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/bit.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::ssp::sched {

/// A set of indices below a size: a bit per index and a summary bit per
/// word, so that the first member at or after an index is found in a few
/// word operations however sparse the set is.
class IndexSet {
public:
  /// Every index below `size` is a member when `full`, none otherwise.
  void assign(size_t size, bool full) {
    words = (size + 63) / 64;
    size_t summaryWords = (words + 63) / 64;
    bits.assign(words, full ? ~uint64_t(0) : 0);
    summary.assign(summaryWords, full ? ~uint64_t(0) : 0);
    if (!full)
      return;
    if (size % 64)
      bits[words - 1] = (uint64_t(1) << (size % 64)) - 1;
    if (words % 64)
      summary[summaryWords - 1] = (uint64_t(1) << (words % 64)) - 1;
  }

  bool contains(size_t index) const {
    return bits[index / 64] >> (index % 64) & 1;
  }

  void insert(size_t index) {
    bits[index / 64] |= uint64_t(1) << (index % 64);
    summary[index / 64 / 64] |= uint64_t(1) << (index / 64 % 64);
  }

  void erase(size_t index) {
    uint64_t &word = bits[index / 64];
    word &= ~(uint64_t(1) << (index % 64));
    if (!word)
      summary[index / 64 / 64] &= ~(uint64_t(1) << (index / 64 % 64));
  }

  /// The first member >= `index`, if any.
  std::optional<size_t> findFrom(size_t index) const {
    size_t w = index / 64;
    if (w >= words)
      return std::nullopt;
    if (uint64_t masked = bits[w] & (~uint64_t(0) << (index % 64)))
      return w * 64 + llvm::countr_zero(masked);
    // The next non-empty word, through the summary.
    size_t next = w + 1;
    if (next >= words)
      return std::nullopt;
    size_t s = next / 64;
    uint64_t masked = summary[s] & (~uint64_t(0) << (next % 64));
    while (!masked) {
      if (++s >= summary.size())
        return std::nullopt;
      masked = summary[s];
    }
    size_t word = s * 64 + llvm::countr_zero(masked);
    return word * 64 + llvm::countr_zero(bits[word]);
  }

private:
  size_t words = 0;
  std::vector<uint64_t> bits, summary;
};

/// Usage and occupants of each (resource, slot). Dense when small, with a
/// two-level bitset per resource of the slots that have room, so that the
/// next such slot is found in a few word operations; hashed when the period
/// is large (a recurrence of large latency, a long linear table), where few
/// slots are in use, and full hashed slots point forward to a slot that may
/// have room, with path compression. The dense counts, bits and occupant
/// lists are separate arrays: looking for room reads only the first two.
class ModuloReservationTable {
public:
  /// `ii` slots per resource of `limits`. Without `keepOccupants` the table
  /// only counts units: no `getOccupants`, `firstOccupant` or `remove`.
  ModuloReservationTable(const std::vector<unsigned> &limits, uint64_t ii,
                         bool keepOccupants = true)
      : limits(limits), ii(ii), keepOccupants(keepOccupants),
        occupied(limits.size(), 0) {
    size_t numResources = limits.size();
    dense = numResources == 0 || ii <= (uint64_t(1) << 20) / numResources;
    if (!dense)
      return;
    usedDense.assign(numResources * ii, 0);
    if (keepOccupants)
      opsDense.resize(numResources * ii);
    room.resize(numResources);
    for (IndexSet &slots : room)
      slots.assign(ii, /*full=*/true);
  }

  bool isDense() const { return dense; }

  unsigned used(unsigned resource, uint64_t slot) const {
    if (dense)
      return usedDense[resource * ii + slot];
    auto it = sparse.find({resource, slot});
    return it == sparse.end() ? 0 : it->second.used;
  }

  /// Is there room for one more unit of `resource` in `slot`?
  bool hasRoomForOne(unsigned resource, uint64_t slot) const {
    if (!dense)
      return used(resource, slot) < limits[resource];
    return room[resource].contains(slot);
  }

  /// Is there room for `units` more units of `resource` in `slot`?
  bool fits(unsigned resource, unsigned units, uint64_t slot) const {
    return used(resource, slot) + units <= limits[resource];
  }

  /// The first slot at or after `slot`, without wrapping around, with room
  /// for `units` more units of `resource` (at most its limit); `ii` when
  /// there is none: the search of a linear table.
  uint64_t findRoom(unsigned resource, unsigned units, uint64_t slot) {
    if (dense) {
      while (true) {
        std::optional<size_t> next = room[resource].findFrom(slot);
        if (!next)
          return ii;
        if (fits(resource, units, *next))
          return *next;
        slot = *next + 1;
      }
    }
    if (forwardStale) {
      // A slot that was full has room again: start the pointers afresh.
      for (auto &[key, entry] : sparse)
        entry.next = key.second + 1;
      forwardStale = false;
    }
    while (true) {
      slot = skipFull(resource, slot);
      if (slot >= ii)
        return ii;
      if (fits(resource, units, slot))
        return slot;
      ++slot;
    }
  }

  /// The operations holding units of `resource` in `slot`, one entry per
  /// unit, in the order they were reserved.
  llvm::ArrayRef<unsigned> getOccupants(unsigned resource,
                                        uint64_t slot) const {
    if (dense)
      return opsDense[resource * ii + slot];
    auto it = sparse.find({resource, slot});
    if (it == sparse.end())
      return {};
    return it->second.ops;
  }

  /// The operation that reserved the first unit still held in a slot in use.
  unsigned firstOccupant(unsigned resource, uint64_t slot) const {
    if (dense)
      return opsDense[resource * ii + slot].front();
    return sparse.find({resource, slot})->second.ops.front();
  }

  void add(unsigned resource, uint64_t slot, unsigned op, unsigned units) {
    assert(slot < ii && "a slot of the table");
    Entry *entry = dense ? nullptr : &sparse[{resource, slot}];
    unsigned &count = dense ? usedDense[resource * ii + slot] : entry->used;
    if (count == 0)
      ++occupied[resource];
    count += units;
    if (keepOccupants)
      getOps(resource, slot).append(units, op);
    if (count < limits[resource])
      return;
    if (dense)
      room[resource].erase(slot);
    else
      entry->next = slot + 1;
  }

  void remove(unsigned resource, uint64_t slot, unsigned op) {
    assert(keepOccupants && "a table that only counts removes nothing");
    unsigned removed = 0;
    llvm::erase_if(getOps(resource, slot), [&](unsigned o) {
      bool match = o == op;
      removed += match;
      return match;
    });
    // An operation that holds no unit here frees nothing.
    if (removed == 0)
      return;
    unsigned &count =
        dense ? usedDense[resource * ii + slot] : sparse[{resource, slot}].used;
    bool wasFull = count >= limits[resource];
    count -= removed;
    if (count == 0)
      --occupied[resource];
    if (count >= limits[resource])
      return;
    if (dense)
      room[resource].insert(slot);
    else if (wasFull)
      forwardStale = true;
  }

  /// Slots of `resource` with at least one unit in use.
  unsigned getOccupied(unsigned resource) const { return occupied[resource]; }

  /// Dense tables: how many slots after `slot`, cyclically, the next slot
  /// with room for one unit of `resource` is; nothing when all are full.
  std::optional<uint64_t> distanceToRoom(unsigned resource,
                                         uint64_t slot) const {
    if (std::optional<size_t> next = room[resource].findFrom(slot))
      return *next - slot;
    if (std::optional<size_t> next = room[resource].findFrom(0))
      return *next + ii - slot;
    return std::nullopt;
  }

private:
  /// A hashed slot's count and occupants, one entry per unit reserved; when
  /// full, a later slot that may have room.
  struct Entry {
    unsigned used = 0;
    uint64_t next = 0;
    llvm::SmallVector<unsigned, 2> ops;
  };

  /// The first hashed slot at or after `slot` that is not full, through the
  /// forward pointers, which then point to it.
  uint64_t skipFull(unsigned resource, uint64_t slot) {
    llvm::SmallVector<uint64_t, 8> path;
    while (true) {
      auto it = sparse.find({resource, slot});
      if (it == sparse.end() || it->second.used < limits[resource])
        break;
      path.push_back(slot);
      slot = it->second.next;
    }
    for (uint64_t visited : path)
      sparse[{resource, visited}].next = slot;
    return slot;
  }

  llvm::SmallVector<unsigned, 2> &getOps(unsigned resource, uint64_t slot) {
    return dense ? opsDense[resource * ii + slot]
                 : sparse[{resource, slot}].ops;
  }

  const std::vector<unsigned> &limits;
  uint64_t ii;
  bool keepOccupants;
  bool dense;
  /// A hashed slot that was full has room again, which the forward pointers
  /// may skip.
  bool forwardStale = false;
  std::vector<unsigned> usedDense;
  /// One entry per unit, in the order they were reserved.
  std::vector<llvm::SmallVector<unsigned, 2>> opsDense;
  llvm::DenseMap<std::pair<unsigned, uint64_t>, Entry> sparse;
  std::vector<unsigned> occupied;
  /// Per resource, the slots with room for one more unit (dense tables).
  std::vector<IndexSet> room;
};

/// The limits of `problem`'s resources as a table reads them (0 for none).
inline std::vector<unsigned> getResourceLimits(const Problem &problem) {
  std::vector<unsigned> limits;
  for (const Resource &resource : problem.resources)
    limits.push_back(resource.limit.value_or(0));
  return limits;
}

/// A step no list schedule of `problem` reaches, the period of its linear
/// tables: the latencies summed, plus one step per operation. An operation
/// is placed at the latest when its predecessors have ended, past steps
/// that each hold an operation placed before it.
inline uint64_t getListHorizon(const Problem &problem) {
  uint64_t horizon = problem.size() + 1;
  for (unsigned op = 0, n = problem.size(); op < n; ++op)
    horizon += problem.getLatency(op);
  return horizon;
}

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULORESERVATIONTABLE_H
