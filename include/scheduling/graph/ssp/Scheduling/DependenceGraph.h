//===- DependenceGraph.h - Graph routines on a problem view -----*- C++ -*-===//
//
// The routines every scheduler, bound, exporter and importer needs on the
// dependence graph of a finalized view:
//
//  - `topologicalOrder`: the operations ordered so that every distance-0
//    dependence (every dependence, for the acyclic models) goes forward;
//    fails on a cycle of such dependences.
//  - `computeComponents`, `groupByComponent`: strongly connected components
//    over all dependences; only a component with an inner dependence can
//    hold a recurrence.
//  - `computeRecurrenceMII`: the exact RecMII with a witness cycle;
//    `computeRecurrenceBounds` the same per component.
//  - `computeLongestPaths`: earliest start times under
//    t_j >= t_i + latency(i) - distance * II with t >= 0 (the ASAP schedule),
//    or a cycle of positive weight that makes II infeasible;
//    `computeTails` the same towards the end of the schedule;
//    `computeStagedStarts` the same with each operation in a given row
//    modulo II (the best stages for a reservation table).
//  - `computeHeights`: longest paths to the end over the forward edges
//    alone (list-scheduling priorities, the critical path).
//  - `Adjacency`: the dependences with their latencies and distances in
//    flat arrays, for schedulers that revisit neighbours often.
//  - `PathSearch`: longest paths over a chosen set of dependences from
//    given labels (paths through a subset of the operations, least start
//    times around fixed ones).
//  - `computeEarliestStarts`, `findTightChain`: the ASAP schedule of one
//    iteration (or any longest path from the start over the forward edges,
//    e.g. for a layout), and a chain without slack in a schedule (a
//    critical path).
//
// Longest paths go component by component in topological order, each
// settled once from the final times of those before it. Within a component
// they are label-correcting passes in topological order of its distance-0
// edges: one pass settles a DAG, each further pass only visits what an edge
// against that order improved. Positive cycles are found in the parent
// graph (a cycle there always has positive weight), checked after every |V|
// relaxations and whenever a label passes what a tree of paths allows.
// RecMII probes each cyclic component between the II so far and an upper
// bound from its longest distance-0 paths; an infeasible probe yields a
// cycle, and II jumps to that cycle's ceil(latency / distance). Probes
// alternate between that lowest candidate and bisection. The last feasible
// probe proves the bound, the last cycle that raised it proves it tight.
//
// Everything is 64-bit inside (128-bit for products); the implementations
// live in DependenceGraph.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_DEPENDENCEGRAPH_H
#define SSP_SCHEDULING_DEPENDENCEGRAPH_H

#include "ssp/Scheduling/Problem.h"

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/Support/Error.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace orvane::ssp::sched::graph {

/// The largest value a start time, latency or II may take in the IR.
constexpr uint64_t kMaxValue = 0xffffffffull;

/// The bound below which an edge weight is clamped (see `edgeWeight`).
constexpr int64_t kFarWeight = int64_t(1) << 60;

/// What a dependence of `latency` over `distance` asks of the start times at
/// II `ii`: t_target - t_source >= latency - distance * II. Every scheduler
/// and analysis takes its edge weights from here, with one overflow rule:
/// the exact value when it is at least -2^60, else -2^60. Latencies (up to
/// 2^33 with an extra step) and distances are 32-bit and II at most 64-bit,
/// so only the product can overflow; a path or start time never comes near
/// 2^60, so a clamped dependence binds no more than the exact one would
/// (never), and a label plus a weight stays within 64 bits.
inline int64_t edgeWeight(uint64_t latency, uint64_t distance, uint64_t ii) {
  if (distance == 0)
    return static_cast<int64_t>(latency);
  if (ii > static_cast<uint64_t>(kFarWeight) / distance)
    return -kFarWeight;
  return static_cast<int64_t>(latency) - static_cast<int64_t>(distance * ii);
}

/// Every dependence's `edgeWeight` at `ii`, from its source's latency, by
/// dependence index: what the modulo heuristics' searches look up per edge.
std::vector<int64_t> computeEdgeWeights(const Problem &problem, uint64_t ii);

/// The acyclic models (and a view without a model) ignore distances; the
/// cyclic ones constrain an iteration by the distance-0 dependences only.
inline bool ignoresDistances(const Problem &problem) {
  return !problem.kind || !isCyclic(*problem.kind);
}

/// Does `edge` constrain within one iteration: distance 0, or any edge when
/// distances are ignored (the acyclic models).
inline bool isForward(const Dependence &edge, bool ignoreDistances) {
  return ignoreDistances || edge.distance == 0;
}

/// Fills `order` with every operation such that each forward edge (see
/// `isForward`) goes from an earlier to a later one (Kahn's algorithm, FIFO
/// seeded in index order: the same view always gives the same order).
/// Returns false when the forward edges have a cycle; `cycle` then holds the
/// edges of one, in order, when given.
bool topologicalOrder(const Problem &problem, bool ignoreDistances,
                      std::vector<unsigned> &order,
                      std::vector<unsigned> *cycle = nullptr);

/// Is there a cycle of forward edges? `cycle` then holds its edges, in
/// order, as `topologicalOrder` finds them; a single scan when every
/// forward edge goes to a higher index.
bool findForwardCycle(const Problem &problem, bool ignoreDistances,
                      std::vector<unsigned> &cycle);

/// Like `topologicalOrder`, but the ready operation of lowest index always
/// goes next. Returns kNone, or on a cycle of forward edges the operation of
/// lowest index it leaves out of `order`.
unsigned lowestIndexFirstOrder(const Problem &problem, bool ignoreDistances,
                               std::vector<unsigned> &order);

/// Does every forward edge go from a lower to a higher index (operations
/// after their operands, as SSA order puts them)? Then index order is
/// topological, and a sweep in it reads the view's arrays in sequence.
bool isIndexOrderTopological(const Problem &problem, bool ignoreDistances);

/// `topologicalOrder` of the edges that constrain one iteration under the
/// view's model (see `ignoresDistances`), for a scheduler: a cycle of them
/// is an error that names it.
llvm::Error scheduleOrder(const Problem &problem, std::vector<unsigned> &order);

/// Strongly connected components over all dependences. Returns the number of
/// components; `component[v]` is v's. A component is cyclic when it holds a
/// dependence between two of its operations (a self-loop counts).
unsigned computeComponents(const Problem &problem,
                           std::vector<unsigned> &component);

/// The operations of each component, in `order`: those of component c are
/// members[offset[c]..offset[c+1]). Tarjan numbers sinks first, so the
/// components in decreasing number are in topological order.
void groupByComponent(llvm::ArrayRef<unsigned> order,
                      const std::vector<unsigned> &component,
                      unsigned numComponents, std::vector<unsigned> &members,
                      std::vector<unsigned> &offset);

/// Latency used by the cycle-ratio routines: the view's latency plus
/// `extra` (1 bounds the II the chaining models need).
struct LatencyModel {
  uint64_t extra = 0;
  uint64_t operator()(const Problem &problem, unsigned operation) const {
    return problem.getLatency(operation) + extra;
  }
};

struct RecMIIResult {
  enum class Status {
    Ok,
    /// A cycle of total distance 0: no II helps.
    ZeroDistanceCycle,
    /// RecMII exceeds 2^32 - 1.
    TooLarge,
  };
  Status status = Status::Ok;
  uint64_t recMII = 1;
  /// Edges (indices into `dependences`) of a cycle that forces `recMII`
  /// (ceil(latency / distance) == recMII), or of the zero-distance cycle;
  /// empty when RecMII is 1 for lack of a tighter cycle.
  std::vector<unsigned> witness;
};

/// The smallest II >= 1 such that no cycle has positive weight under
/// latency - distance * II.
RecMIIResult computeRecurrenceMII(const Problem &problem,
                                  LatencyModel latency = {});

/// Per operation, the smallest II >= 1 at which the recurrences of its
/// strongly connected component hold on their own; 0 for an operation on
/// no cycle. `order` is a topological order of the distance-0 edges.
void computeRecurrenceBounds(const Problem &problem,
                             llvm::ArrayRef<unsigned> order,
                             std::vector<uint64_t> &bound);

/// Why a `computeRecurrenceMII` result that is not Ok has no II.
llvm::Error recMIIError(const Problem &problem, const RecMIIResult &result);

struct LongestPathResult {
  /// No positive cycle: `start` holds the least solution.
  bool feasible = true;
  /// Edges of a positive cycle when infeasible.
  std::vector<unsigned> cycle;
};

/// Least start times t >= 0 with t_j >= t_i + latency(i) - distance * II for
/// every dependence (distance counts as 0 when `ignoreDistances`). `order`
/// is a topological order of the forward edges (from `topologicalOrder`).
LongestPathResult computeLongestPaths(const Problem &problem, uint64_t ii,
                                      llvm::ArrayRef<unsigned> order,
                                      bool ignoreDistances,
                                      std::vector<int64_t> &start,
                                      LatencyModel latency = {});

/// Least start times t >= 0 as for `computeLongestPaths` (cyclic, at `ii`)
/// with every operation kept in its row, t_v = rows[v] (mod ii), each row
/// in [0, ii), or free where rows[v] < 0 (an operation that holds no unit
/// of the table may take any step). With the rows of a modulo schedule fixed
/// its reservation table stays as it is, and these times make every operation,
/// and so the schedule, end earliest: their stages k are the least solution of
/// the difference constraints k_j - k_i >= ceil((w + rows[i] - rows[j]) / ii).
/// Infeasible on a cycle that needs more stages than its distance allows;
/// with free operations the rise may take several cycles through them, and
/// the cycle named is one of those.
LongestPathResult computeStagedStarts(const Problem &problem, uint64_t ii,
                                      llvm::ArrayRef<unsigned> order,
                                      llvm::ArrayRef<int64_t> rows,
                                      std::vector<int64_t> &start);

/// The least time from each operation's start to the end of the schedule
/// at `ii`: tail(i) >= latency(i) and tail(i) >= latency(i) - distance * II
/// + tail(j) for every dependence i -> j (distance 0 when
/// `ignoreDistances`). `order` is as for `computeLongestPaths`; the same
/// positive cycles make it infeasible.
LongestPathResult computeTails(const Problem &problem, uint64_t ii,
                               llvm::ArrayRef<unsigned> order,
                               bool ignoreDistances, std::vector<int64_t> &tail,
                               LatencyModel latency = {});

/// The earliest starts (`computeLongestPaths`) and tails (`computeTails`)
/// of a modulo schedule at `ii`, both over `lowestIndexFirstOrder`. False on
/// a cycle of distance-0 edges or a positive cycle at `ii`.
bool computeModuloTimeFrames(const Problem &problem, uint64_t ii,
                             std::vector<int64_t> &earliest,
                             std::vector<int64_t> &tail);

/// The longest latency path from each operation to the end of an iteration
/// over the forward edges only (see `isForward`), its own latency included:
/// height(v) = latency(v) + max over forward v -> w of height(w). The
/// largest height is the critical path. `order` is a topological order of
/// the forward edges.
void computeHeights(const Problem &problem, bool ignoreDistances,
                    llvm::ArrayRef<unsigned> order,
                    std::vector<uint64_t> &height);

/// Earliest start times over the forward edges alone (see `isForward`):
/// the ASAP schedule of one iteration, whose latency is the critical path.
/// Each operation weighs `weight(v)`, its latency when null. `order` is a
/// topological order of those edges; for a prefix of one (what
/// `topologicalOrder` leaves on a cycle) the operations beyond it keep what
/// their predecessors in it give.
void computeEarliestStarts(
    const Problem &problem, llvm::ArrayRef<unsigned> order,
    bool ignoreDistances, std::vector<uint64_t> &start,
    llvm::function_ref<uint64_t(unsigned)> weight = nullptr);

/// A chain of forward edges without slack under `start` (each edge u -> v
/// has start[u] + latency(u) == start[v]) that ends at an operation
/// finishing last; of those chains the one that starts earliest, then the
/// one ending at the lowest index. Operations in path order; empty without
/// operations. `order` is a topological order of the forward edges.
std::vector<unsigned> findTightChain(const Problem &problem,
                                     llvm::ArrayRef<uint64_t> start,
                                     llvm::ArrayRef<unsigned> order,
                                     bool ignoreDistances);

/// The edges of a cycle (as `computeRecurrenceMII` and `computeLongestPaths`
/// give them) in the order they are walked, starting with the first edge of
/// positive distance.
std::vector<unsigned> orderCycle(const Problem &problem,
                                 llvm::ArrayRef<unsigned> edges);

/// Longest path weights under latency - distance * II between `source` and
/// every other operation of its component, over the dependences inside the
/// component: from `source` to each (or, `backward`, from each to it), in
/// `path[v]` for every member v (other entries are left alone). `component`
/// is from `computeComponents`. False on a cycle of positive weight.
bool computeComponentPaths(const Problem &problem, uint64_t ii,
                           const std::vector<unsigned> &component,
                           unsigned source, bool backward,
                           std::vector<int64_t> &path,
                           LatencyModel latency = {});

/// Longest paths at one II over the dependences a caller chooses, from
/// labels it gives (FIFO label correction): paths through a subset of the
/// operations, or the least start times around operations held fixed. The
/// arrays stay across searches, so that many searches that each reach a
/// few operations of a large graph cost what they reach.
class PathSearch {
public:
  /// The label of an operation no search has reached since `clear`.
  static constexpr int64_t kUnreached = INT64_MIN / 2;

  /// Along the dependences (or against them, `backward`), each weighing
  /// latency(source) - distance * II (distance 0 when `ignoreDistances`).
  PathSearch(const Problem &problem, uint64_t ii, bool ignoreDistances,
             bool backward = false, LatencyModel latency = {});

  /// Sets the label of `v` and passes it on in the next `run`.
  void start(unsigned v, int64_t label);

  /// Raises labels along the dependences `keep` accepts, from the started
  /// operations and those raised, until label(head) >= label(tail) +
  /// weight holds on each. False on a cycle of positive weight.
  bool run(llvm::function_ref<bool(const Dependence &)> keep);

  int64_t getLabel(unsigned v) const { return label[v]; }
  /// The operations with a label, each once.
  llvm::ArrayRef<unsigned> getReached() const { return reached; }
  /// Forgets every label.
  void clear();

private:
  const Problem &problem;
  uint64_t ii;
  bool ignoreDistances, backward;
  LatencyModel latency;
  std::vector<int64_t> label;
  std::vector<unsigned> reached, improved;
  std::vector<char> queued;
  std::deque<unsigned> queue;
};

/// Finds the cycles of a graph in which each node has at most one parent
/// (the tree of a longest-path search): walks up from each start, seeing
/// each node at most once per `find`.
class ParentCycleFinder {
public:
  void reset(size_t numNodes) {
    walkStamp.assign(numNodes, 0);
    stamp = 0;
  }

  /// Calls `onCycle(v)` with a node `v` on each cycle reached from
  /// `starts`; `parentOf(v)` is v's parent or kNone. Stops, returning true,
  /// once `onCycle` does.
  template <typename Starts, typename ParentOf, typename OnCycle>
  bool find(const Starts &starts, ParentOf parentOf, OnCycle onCycle) {
    uint64_t checkStart = stamp + 1;
    for (unsigned start : starts) {
      if (walkStamp[start] >= checkStart)
        continue;
      uint64_t walk = ++stamp;
      unsigned v = start;
      while (v != kNone && walkStamp[v] < checkStart) {
        walkStamp[v] = walk;
        v = parentOf(v);
      }
      if (v != kNone && walkStamp[v] == walk && onCycle(v))
        return true;
    }
    return false;
  }

private:
  std::vector<uint64_t> walkStamp;
  uint64_t stamp = 0;
};

/// Every operation's dependences in one array per direction, each entry
/// with the other end, the source's latency and the distance, for sweeps
/// that visit an operation's neighbours many times (iterative modulo
/// scheduling): through the view an edge costs three dependent loads, here
/// one.
class Adjacency {
public:
  struct Edge {
    /// The source of an incoming edge, the target of an outgoing one.
    unsigned other;
    unsigned latency;
    unsigned distance;
  };

  explicit Adjacency(const Problem &problem);

  llvm::ArrayRef<Edge> getIn(unsigned operation) const {
    return getAdjacencyRow(in, inOffsets, operation);
  }
  llvm::ArrayRef<Edge> getOut(unsigned operation) const {
    return getAdjacencyRow(out, outOffsets, operation);
  }

private:
  std::vector<unsigned> inOffsets, outOffsets;
  std::vector<Edge> in, out;
};

/// Does a cycle have positive weight under latency - distance * II (a cycle
/// of distance 0 counts as one)? For tests of RecMII's tightness.
bool hasPositiveCycle(const Problem &problem, uint64_t ii);

/// The operations of `edges`, as "@a -> @b -> @a", for messages.
std::string describeCycle(const Problem &problem,
                          llvm::ArrayRef<unsigned> edges);

} // namespace orvane::ssp::sched::graph

#endif // SSP_SCHEDULING_DEPENDENCEGRAPH_H
