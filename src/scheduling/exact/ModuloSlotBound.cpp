//===- ModuloSlotBound.cpp - Schedule length bound from the slots ---------===//
//
// In a modulo schedule of length L at II, every operation v starts within
// [earliest_v, L - tail_v], and the users of a resource in one iteration
// take at most `limit` units of each slot t mod II. Sending each user's
// units to the slot it starts in is then a flow from the users through the
// slots their windows reach (as residues mod II) to a sink that takes at
// most `limit` per slot, carrying all units. Where the maximum flow falls
// short, no schedule of length L exists. Windows only grow with L, so the
// least length whose flows carry every resource's units is a lower bound,
// found by bisection. Users with the same residues share a node of the
// network: splitting their units among those slots is as free as before.
//
//===----------------------------------------------------------------------===//

#include "ILPFormulation.h"

#include "ssp/Scheduling/SolverAdapters.h"

#include <map>

using namespace orvane::ssp::sched;
using namespace orvane::ssp::sched::ilp;

/// Whether the users of `resource` fit their slots at `length`.
static bool fitsSlots(const ResourceRow &resource, unsigned ii,
                      const std::vector<int64_t> &earliest,
                      const std::vector<int64_t> &tail, int64_t length) {
  // Units per (first residue, residues reached); a window of II steps or
  // more reaches every slot.
  std::map<std::pair<unsigned, unsigned>, int64_t> groups;
  for (const Usage &use : resource.users) {
    int64_t first = earliest[use.operation];
    int64_t width = length - tail[use.operation] - first + 1;
    if (width <= 0)
      return false;
    unsigned reached = unsigned(std::min<int64_t>(width, ii));
    unsigned residue = reached == ii ? 0 : unsigned(first % ii);
    groups[{residue, reached}] += use.units;
  }
  solver::FlowNetwork network;
  network.source = network.addNode();
  network.sink = network.addNode();
  unsigned firstSlot = network.numNodes;
  for (unsigned slot = 0; slot < ii; ++slot)
    network.addArc(network.addNode(), network.sink, resource.limit);
  for (const auto &[key, units] : groups) {
    unsigned group = network.addNode();
    network.addArc(network.source, group, units);
    for (unsigned k = 0; k < key.second; ++k)
      network.addArc(group, firstSlot + (key.first + k) % ii, units);
  }
  return solver::maxFlowWithLemon(network) == int64_t(resource.totalUnits);
}

int64_t ProgramInputs::slotLengthBound(unsigned ii,
                                       const std::vector<int64_t> &earliest,
                                       const std::vector<int64_t> &tail,
                                       int64_t lower, int64_t upper) const {
  if (ii == 0)
    return lower;
  auto fits = [&](int64_t length) {
    for (const ResourceRow &resource : resources)
      if (resource.limit != 0 && !resource.users.empty() &&
          !fitsSlots(resource, ii, earliest, tail, length))
        return false;
    return true;
  };
  while (lower < upper) {
    int64_t middle = lower + (upper - lower) / 2;
    if (fits(middle))
      upper = middle;
    else
      lower = middle + 1;
  }
  return lower;
}
