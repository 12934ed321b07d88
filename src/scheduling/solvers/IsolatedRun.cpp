//===- IsolatedRun.cpp - A solve in a child process -----------------------===//

#include "IsolatedRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvane::ssp::sched::solver;

SharedBuffer::SharedBuffer(size_t bytes) : bytes(bytes) {
  // mmap rejects a length of 0, so an empty buffer still maps one byte; the destructor has to
  // unmap that same length. MAP_SHARED is what lets the parent see the child's writes after the
  // fork.
  void *mapped = mmap(nullptr, bytes ? bytes : 1, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapped != MAP_FAILED)
    memory = mapped;
}

SharedBuffer::~SharedBuffer() {
  if (memory)
    munmap(memory, bytes ? bytes : 1);
}

/// "SIGABRT" for SIGABRT; the number for the others.
static std::string getSignalName(int signal) {
  switch (signal) {
  case SIGABRT:
    return "SIGABRT";
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGKILL:
    return "SIGKILL";
  default:
    return "signal " + std::to_string(signal);
  }
}

/// The last non-empty line of `text`.
static std::string getLastLine(const std::string &text) {
  // For "a\nb\n", `end` is 2 and `begin` is 1, which gives "b".
  size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos)
    return "";
  size_t begin = text.find_last_of('\n', end);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

IsolatedRun orvane::ssp::sched::solver::runIsolated(
    llvm::function_ref<void()> body,
    std::optional<std::chrono::steady_clock::time_point> killAt) {
  IsolatedRun run;
  int pipeEnds[2];
  // O_CLOEXEC keeps the write end out of programs that other threads start; a copy held there
  // would delay the end of file the read loop waits for.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    run.detail = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  pid_t child = fork();
  if (child < 0) {
    run.detail = std::string("cannot fork: ") + std::strerror(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return run;
  }
  if (child == 0) {
    // The parent's crash handlers would report a crash of the whole tool.
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
      std::signal(signal, SIG_DFL);
    dup2(pipeEnds[1], STDERR_FILENO);
    body();
    // _exit skips the atexit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // While the parent held its own write end, read would never report end of file.
  close(pipeEnds[1]);

  // Read what the child writes until it closes its end, at its exit.
  std::string errors;
  bool killed = false;
  for (;;) {
    int timeout = -1;
    if (killAt) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *killAt - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(child, SIGKILL);
        killed = true;
        break;
      }
      // The cast truncates, so 5.7 ms left gives 5 and a wait of 6, rather than waking just before
      // the deadline. The cap keeps the value within int; a wait cut short by it goes round the
      // loop again.
      timeout = int(std::min<long long>(left.count() + 1, 1 << 30));
    }
    pollfd readable{pipeEnds[0], POLLIN, 0};
    int ready = poll(&readable, 1, timeout);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0)
      continue;
    char buffer[4096];
    ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    // The end of what it writes is what tells why it failed.
    errors.append(buffer, size_t(got));
    // Trimming only past 64 KiB, down to the last 4 KiB, avoids shifting the string on each read.
    if (errors.size() > 65536)
      errors.erase(0, errors.size() - 4096);
  }
  close(pipeEnds[0]);

  int status = 0;
  // A killed child is waited for too, or it would remain a zombie.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the status, so a child that exits just as the deadline passes still counts as
  // Killed.
  if (killed) {
    run.end = IsolatedRun::End::Killed;
    return run;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.end = IsolatedRun::End::Finished;
    return run;
  }
  run.end = IsolatedRun::End::Crashed;
  run.detail = WIFSIGNALED(status)
                   ? getSignalName(WTERMSIG(status))
                   : "exit status " + std::to_string(WEXITSTATUS(status));
  std::string line = getLastLine(errors);
  if (!line.empty())
    run.detail += ": " + line;
  return run;
}
