//===- ModuloReservationTable.h - Units in use per slot ---------*- C++ -*-===//
//
// Private to the scheduling library: the modulo reservation table the
// modulo heuristics share.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_MODULORESERVATIONTABLE_H
#define SSP_SCHEDULING_MODULORESERVATIONTABLE_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/bit.h"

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
/// next such slot is found in a few word operations; hashed when II is large
/// (a recurrence of large latency), where few slots are in use. The dense
/// counts, bits and occupant lists are separate arrays: looking for room
/// reads only the first two.
class ModuloReservationTable {
public:
  ModuloReservationTable(const std::vector<unsigned> &limits, uint64_t ii)
      : limits(limits), ii(ii), occupied(limits.size(), 0) {
    size_t numResources = limits.size();
    dense = numResources == 0 || ii <= (uint64_t(1) << 20) / numResources;
    if (!dense)
      return;
    usedDense.assign(numResources * ii, 0);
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
    unsigned &count =
        dense ? usedDense[resource * ii + slot] : sparse[{resource, slot}].used;
    if (count == 0)
      ++occupied[resource];
    count += units;
    getOps(resource, slot).append(units, op);
    if (dense && count >= limits[resource])
      room[resource].erase(slot);
  }

  void remove(unsigned resource, uint64_t slot, unsigned op) {
    unsigned removed = 0;
    llvm::erase_if(getOps(resource, slot), [&](unsigned o) {
      bool match = o == op;
      removed += match;
      return match;
    });
    unsigned &count =
        dense ? usedDense[resource * ii + slot] : sparse[{resource, slot}].used;
    count -= removed;
    if (count == 0)
      --occupied[resource];
    if (dense && count < limits[resource])
      room[resource].insert(slot);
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
  /// A hashed slot's count and occupants, one entry per unit reserved.
  struct Entry {
    unsigned used = 0;
    llvm::SmallVector<unsigned, 2> ops;
  };

  llvm::SmallVector<unsigned, 2> &getOps(unsigned resource, uint64_t slot) {
    return dense ? opsDense[resource * ii + slot]
                 : sparse[{resource, slot}].ops;
  }

  const std::vector<unsigned> &limits;
  uint64_t ii;
  bool dense;
  std::vector<unsigned> usedDense;
  /// One entry per unit, in the order they were reserved.
  std::vector<llvm::SmallVector<unsigned, 2>> opsDense;
  llvm::DenseMap<std::pair<unsigned, uint64_t>, Entry> sparse;
  std::vector<unsigned> occupied;
  /// Per resource, the slots with room for one more unit (dense tables).
  std::vector<IndexSet> room;
};

} // namespace orvane::ssp::sched

#endif // SSP_SCHEDULING_MODULORESERVATIONTABLE_H
