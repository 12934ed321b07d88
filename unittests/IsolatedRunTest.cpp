//===- IsolatedRunTest.cpp - Solves in a child process --------------------===//
//
// Whatever ends the child, the caller goes on with a message saying how.
//
//===----------------------------------------------------------------------===//

#include "solvers/IsolatedRun.h"

#include "gtest/gtest.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace orvane::ssp::sched::solver;
using Clock = std::chrono::steady_clock;

namespace {

// Runs small bodies through runIsolated and checks how each end is reported: a return, an abort, a
// signal, an exit status or a kill at the deadline. Results come back through a SharedBuffer,
// since an ordinary variable written by the child would change only the child's copy.
TEST(IsolatedRunTest, EndsAsTheChildDoes) {
  struct Case {
    const char *what;
    void (*body)(int *shared);
    IsolatedRun::End end;
    const char *detail;
  } cases[] = {
      {"returns", [](int *shared) { *shared = 42; }, IsolatedRun::End::Finished,
       ""},
      {"aborts with a message",
       [](int *) {
         // Only the assertion line reaches the expected detail, after the signal's name; the noise
         // line is dropped.
         std::fputs("noise\nFoo.cpp:12: Assertion `x' failed.\n", stderr);
         std::abort();
       },
       IsolatedRun::End::Crashed, "SIGABRT: Foo.cpp:12: Assertion `x' failed."},
      {"crashes", [](int *) { std::raise(SIGSEGV); }, IsolatedRun::End::Crashed,
       "SIGSEGV"},
      {"exits", [](int *) { std::_Exit(3); }, IsolatedRun::End::Crashed,
       "exit status 3"},
  };
  for (const Case &c : cases) {
    SharedBuffer shared(sizeof(int));
    ASSERT_NE(shared.data(), nullptr);
    int *value = static_cast<int *>(shared.data());
    *value = 0;
    IsolatedRun run = runIsolated([&] { c.body(value); }, std::nullopt);
    EXPECT_EQ(run.end, c.end) << c.what;
    EXPECT_EQ(run.detail, c.detail) << c.what;
    // The other bodies never write the buffer, so 42 is expected only here.
    if (c.end == IsolatedRun::End::Finished) {
      EXPECT_EQ(*value, 42) << c.what;
    }
  }
}

// A child that does not look at the time is killed at the deadline.
TEST(IsolatedRunTest, KilledAtTheDeadline) {
  Clock::time_point start = Clock::now();
  // The child sleeps 30 s against a deadline of 100 ms, so it cannot return by itself in time.
  IsolatedRun run =
      runIsolated([] { std::this_thread::sleep_for(std::chrono::seconds(30)); },
                  start + std::chrono::milliseconds(100));
  EXPECT_EQ(run.end, IsolatedRun::End::Killed);
}

} // namespace
