//===- ReservationTableTest.cpp - The heuristics' reservation table -------===//

#include "RandomInstances.h"

#include "heuristic/ModuloReservationTable.h"

#include "gtest/gtest.h"

#include <vector>

using namespace orvane::ssp::sched;

namespace {

struct TableCase {
  std::vector<unsigned> limits;
  /// Operations are also removed again, as iterative modulo scheduling
  /// evicts them.
  bool removes;
};

// A linear table finds the first slot from a given one where units fit, as
// a scan of the counts would, in its dense form and in its hashed one (a
// long period, whose full slots point forward), after any sequence of
// reservations and removals.
TEST(ReservationTable, FindRoomIsTheFirstSlotWithRoom) {
  const TableCase cases[] = {
      {{1}, false}, {{2, 3}, false}, {{1, 2}, true}, {{4}, true}};
  constexpr uint64_t kSpan = 300;
  for (const TableCase &c : cases)
    for (uint64_t seed = 0; seed < 10; ++seed) {
      std::string label = "limits of " + std::to_string(c.limits.size()) +
                          (c.removes ? " with removals" : "") + ", seed " +
                          std::to_string(seed);
      ModuloReservationTable dense(c.limits, 1000, c.removes);
      ModuloReservationTable hashed(c.limits, uint64_t(1) << 40, c.removes);
      ASSERT_TRUE(dense.isDense());
      ASSERT_FALSE(hashed.isDense());
      std::vector<std::vector<unsigned>> used(
          c.limits.size(), std::vector<unsigned>(kSpan + 200, 0));
      struct Placed {
        unsigned resource;
        uint64_t slot;
        unsigned units;
      };
      std::vector<Placed> placed;
      test::RandomPick pick(seed);
      auto expectedRoom = [&](unsigned resource, unsigned units,
                              uint64_t slot) {
        while (used[resource][slot] + units > c.limits[resource])
          ++slot;
        return slot;
      };
      for (unsigned step = 0; step < 400; ++step) {
        unsigned resource = pick(0, c.limits.size() - 1);
        unsigned units = pick(1, c.limits[resource]);
        uint64_t from = pick(0, kSpan - 1);
        uint64_t expected = expectedRoom(resource, units, from);
        ASSERT_EQ(dense.findRoom(resource, units, from), expected) << label;
        ASSERT_EQ(hashed.findRoom(resource, units, from), expected) << label;
        if (c.removes && !placed.empty() && pick(0, 2) == 0) {
          // Each operation holds one slot of one resource.
          unsigned victim = pick(0, placed.size() - 1);
          Placed gone = placed[victim];
          if (gone.units == 0)
            continue;
          dense.remove(gone.resource, gone.slot, victim);
          hashed.remove(gone.resource, gone.slot, victim);
          used[gone.resource][gone.slot] -= gone.units;
          placed[victim].units = 0;
          continue;
        }
        if (expected >= kSpan)
          continue;
        dense.add(resource, expected, placed.size(), units);
        hashed.add(resource, expected, placed.size(), units);
        used[resource][expected] += units;
        placed.push_back({resource, expected, units});
      }
    }
}

// Removing an operation that holds no unit of a slot (never placed, or
// placed elsewhere) changes neither the counts nor the occupied slots.
TEST(ReservationTable, RemovingAnOperationNotHeldFreesNothing) {
  const std::vector<unsigned> limits = {2};
  for (uint64_t ii : {uint64_t(8), uint64_t(1) << 40}) {
    ModuloReservationTable table(limits, ii);
    table.add(0, 3, /*op=*/0, 1);
    table.remove(0, 3, /*op=*/1);
    table.remove(0, 5, /*op=*/0);
    EXPECT_EQ(table.used(0, 3), 1u) << ii;
    EXPECT_EQ(table.used(0, 5), 0u) << ii;
    EXPECT_EQ(table.getOccupied(0), 1u) << ii;
    table.remove(0, 3, /*op=*/0);
    EXPECT_EQ(table.used(0, 3), 0u) << ii;
    EXPECT_EQ(table.getOccupied(0), 0u) << ii;
  }
}

} // namespace
