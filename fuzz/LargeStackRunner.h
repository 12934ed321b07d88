//===- LargeStackRunner.h - Inputs run on a large stack ---------*- C++ -*-===//

#ifndef SSP_FUZZ_LARGESTACKRUNNER_H
#define SSP_FUZZ_LARGESTACKRUNNER_H

#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/Support/thread.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace ssp_fuzz {

/// Runs the inputs on a thread with a large stack. MLIR's parser descends
/// recursively into nested attributes and regions, and instrumented frames
/// are large: on the default stack a few thousand `[` overflow it (as they
/// do, at a somewhat greater depth, in any MLIR tool). With this stack no
/// input of libFuzzer's size limit nests deep enough. The thread lives for
/// the whole run: starting one per input would cost more than the input.
class LargeStackRunner {
public:
  static void run(llvm::function_ref<void()> job) {
    // Never destroyed: the thread waits for work until the process exits.
    static LargeStackRunner *runner = new LargeStackRunner();
    runner->runJob(job);
  }

private:
  LargeStackRunner()
      : worker(std::optional<unsigned>(1u << 30), [this] { serve(); }) {}

  void runJob(llvm::function_ref<void()> job) {
    std::unique_lock<std::mutex> lock(mutex);
    pending = job;
    changed.notify_all();
    changed.wait(lock, [&] { return !pending; });
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return bool(pending); });
      pending();
      pending = nullptr;
      changed.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  llvm::function_ref<void()> pending;
  llvm::thread worker;
};

} // namespace ssp_fuzz

#endif // SSP_FUZZ_LARGESTACKRUNNER_H
