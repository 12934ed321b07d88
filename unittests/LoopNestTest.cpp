//===- LoopNestTest.cpp - Cycles of pipelined loops and their nests -------===//

#include "ssp/Scheduling/LoopNest.h"

#include "gtest/gtest.h"

using namespace orvane::ssp::sched;

namespace {

LoopCount number(uint64_t value) { return LoopCount{value, ""}; }
LoopCount expression(const char *text) { return LoopCount{std::nullopt, text}; }
LoopCount unknown() { return LoopCount{}; }

TEST(LoopNestTest, CyclesOfAPipelinedLoop) {
  struct Case {
    LoopCount trip;
    unsigned ii, latency;
    std::string cycles;
  };
  const Case cases[] = {
      // (trip - 1) * II + latency.
      {number(100), 2, 11, "209"},
      {number(1), 4, 7, "7"},
      {number(0), 4, 7, "0"},
      {expression("n"), 1, 11, "n + 10"},
      {expression("n"), 4, 10, "4 * n + 6"},
      // The trip's constant folded in: (n - 3) * 20 + 21.
      {expression("n - 2"), 20, 21, "20 * n - 39"},
      {expression("n + 1"), 3, 5, "3 * n + 5"},
      // A latency below II.
      {expression("n"), 4, 2, "4 * n - 2"},
      {expression("n"), 2, 2, "2 * n"},
      // A sum of variables stays one factor.
      {expression("n + m"), 2, 5, "2 * (n + m) + 3"},
      {expression("n * m"), 1, 3, "n * m + 2"},
      {unknown(), 1, 3, "unknown"},
      // Beyond 64 bits: unknown, not wrapped.
      {number(UINT64_MAX), 4, 1, "unknown"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.trip.describe() + " trips, II " + std::to_string(c.ii));
    EXPECT_EQ(computeLoopCycles(c.trip, c.ii, c.latency).describe(), c.cycles);
  }
}

PipelinedLoop makeLoop(const char *instance, const char *function,
                       const char *name, unsigned line, LoopCount trip,
                       std::vector<SourceLoop::Outer> outer,
                       std::optional<unsigned> ii,
                       std::optional<unsigned> latency) {
  PipelinedLoop loop;
  loop.instance = instance;
  loop.loop.function = function;
  loop.loop.name = name;
  loop.loop.line = line;
  loop.loop.trip = std::move(trip);
  loop.loop.depth = outer.size() + 1;
  loop.loop.outer = std::move(outer);
  loop.ii = ii;
  loop.latency = latency;
  return loop;
}

/// A nest as text: "name[instance] cycles" per loop, inner ones in braces.
std::string render(const std::vector<LoopNest> &loops) {
  std::string text;
  for (const LoopNest &nest : loops) {
    if (!text.empty())
      text += "; ";
    text += nest.name;
    if (!nest.instance.empty())
      text += "[@" + nest.instance + "]";
    text += " " + nest.cycles.describe();
    if (!nest.inner.empty())
      text += " {" + render(nest.inner) + "}";
  }
  return text;
}

TEST(LoopNestTest, OuterLoopsRunTheirInnerLoopsOneAfterAnother) {
  // Two inner loops of one outer loop (given in reverse source order), a
  // second outer loop of unknown trip count, and a second function.
  std::vector<PipelinedLoop> loops = {
      makeLoop("f_l20", "f", "f:20", 20, number(8),
               {{"f:10", 10, expression("n")}}, 1, 5),
      makeLoop("f_l12", "f", "f:12", 12, expression("n"),
               {{"f:10", 10, expression("n")}}, 2, 6),
      makeLoop("f_l32", "f", "f:32", 32, number(4),
               {{"f:31", 31, unknown()}, {"f:30", 30, number(3)}}, 1, 4),
      makeLoop("g_l5", "g", "rows", 5, number(10), {}, std::nullopt,
               std::nullopt),
      makeLoop("g_l9", "g", "g:9", 9, number(10), {{"outer", 8, number(2)}}, 3,
               4),
  };
  std::vector<FunctionLoopNests> nests = buildLoopNests(loops);
  ASSERT_EQ(nests.size(), 2u);
  EXPECT_EQ(nests[0].function, "f");
  // f:12: 2 * n + 4; f:20: 12; f:10: n times their sum.
  EXPECT_EQ(render(nests[0].loops),
            "f:10 n * (2 * n + 16) {f:12[@f_l12] 2 * n + 4; "
            "f:20[@f_l20] 12}; "
            "f:30 unknown {f:31 unknown {f:32[@f_l32] 7}}");
  EXPECT_EQ(nests[1].function, "g");
  // An unscheduled loop has no cycles; 2 * (9 * 3 + 4) for the other.
  EXPECT_EQ(render(nests[1].loops),
            "rows[@g_l5] unknown; outer 62 {g:9[@g_l9] 31}");
  EXPECT_EQ(nests[0].loops[0].inner[0].ii, 2u);
  EXPECT_EQ(nests[0].loops[0].inner[0].line, 12u);
}

TEST(LoopNestTest, DescribesALoop) {
  SourceLoop loop;
  loop.function = "kernel_gemm";
  loop.name = "kernel_gemm:93";
  loop.line = 93;
  loop.depth = 3;
  loop.parent = "kernel_gemm:91";
  EXPECT_EQ(describeSourceLoop(loop),
            "kernel_gemm:93 (kernel_gemm, line 93, depth 3, in "
            "kernel_gemm:91)");
  loop.line = 0;
  loop.depth = 1;
  loop.parent.clear();
  EXPECT_EQ(describeSourceLoop(loop), "kernel_gemm:93 (kernel_gemm, depth 1)");
}

} // namespace
