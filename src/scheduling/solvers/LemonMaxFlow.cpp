//===- LemonMaxFlow.cpp - Maximum flow on LEMON ---------------------------===//
//
// The value of a maximum flow by LEMON's push-relabel preflow, which stops
// once the minimum cut is known.
//
//===----------------------------------------------------------------------===//

#include "ssp/Scheduling/SolverAdapters.h"

#include <lemon/list_graph.h>
#include <lemon/preflow.h>

using namespace orvane::ssp::sched::solver;

int64_t
orvane::ssp::sched::solver::maxFlowWithLemon(const FlowNetwork &network) {
  using Graph = lemon::ListDigraph;
  Graph graph;
  for (unsigned v = 0; v < network.numNodes; ++v)
    graph.addNode();
  Graph::ArcMap<int64_t> capacity(graph);
  for (const FlowNetwork::Arc &arc : network.arcs)
    capacity[graph.addArc(graph.nodeFromId(arc.from),
                          graph.nodeFromId(arc.to))] = arc.capacity;
  lemon::Preflow<Graph, Graph::ArcMap<int64_t>> preflow(
      graph, capacity, graph.nodeFromId(network.source),
      graph.nodeFromId(network.sink));
  preflow.runMinCut();
  return preflow.flowValue();
}
