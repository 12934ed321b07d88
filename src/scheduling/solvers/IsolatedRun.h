//===- IsolatedRun.h - A solve in a child process ---------------*- C++ -*-===//
//
// The COIN-OR libraries are built with their assertions on and abort the
// process when one fails; a solve that runs in a child process can end any
// way it likes, and the caller gets a message instead. The child also is the
// only way to stop the steps that never look at the time (presolve, root
// cuts) at a deadline.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_SCHEDULING_ISOLATEDRUN_H
#define SSP_SCHEDULING_ISOLATEDRUN_H

#include "llvm/ADT/STLFunctionalExtras.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace orvane::ssp::sched::solver {

/// How a run in a child process ended.
struct IsolatedRun {
  enum class End {
    /// The body returned; the shared memory holds what it wrote.
    Finished,
    /// The child ended otherwise (a signal, an exit of its own).
    Crashed,
    /// Killed at the deadline given.
    Killed,
    /// No child could be started.
    NotStarted,
  };
  End end = End::NotStarted;
  /// For Crashed and NotStarted: how, with the last line the child wrote to
  /// stderr (an assertion's text), e.g. "SIGABRT: Foo.cpp:12: ... failed".
  std::string detail;
};

/// Memory shared with the child, mapped before it starts.
class SharedBuffer {
public:
  explicit SharedBuffer(size_t bytes);
  ~SharedBuffer();
  SharedBuffer(const SharedBuffer &) = delete;
  SharedBuffer &operator=(const SharedBuffer &) = delete;

  /// Null when the mapping failed.
  void *data() const { return memory; }
  size_t size() const { return bytes; }

private:
  void *memory = nullptr;
  size_t bytes;
};

/// Runs `body` in a forked child, with the default action for the fatal
/// signals (no crash report) and its stderr kept for the detail; the child
/// writes its result into `shared`. With `killAt`, a child still running
/// then is killed. Only this thread goes on in the child: the body must not
/// wait for a lock another thread may hold.
IsolatedRun
runIsolated(llvm::function_ref<void()> body,
            std::optional<std::chrono::steady_clock::time_point> killAt);

} // namespace orvane::ssp::sched::solver

#endif // SSP_SCHEDULING_ISOLATEDRUN_H
