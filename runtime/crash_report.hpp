#pragma once
// Reporting the cases that were running when a fatal signal (a crash)
// struck the process, instead of dying silently by the signal.

#include <cstddef>
#include <memory>

#include "runtime/running_case.hpp"

namespace suite {

// While it lives, SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write, for
// every case registered as running, "case '{name}' was running when the
// process received {signal}" and the case's captured output on standard
// error, and end the process with status 101.
class CrashWatch {
 public:
  // A watch over at most `threads` threads that run cases at once.
  explicit CrashWatch(std::size_t threads);
  ~CrashWatch();
  CrashWatch(const CrashWatch&) = delete;
  CrashWatch& operator=(const CrashWatch&) = delete;
};

// Registers `running` as the case that the calling thread runs, or none
// when it is null; does nothing without a watch.
void watch_running_case(RunningCase* running);

// A stack of the calling thread's own on which crash reports run, so that
// a case that overflows its stack is reported too; for the object's life.
class CrashStack {
 public:
  CrashStack();
  ~CrashStack();
  CrashStack(const CrashStack&) = delete;
  CrashStack& operator=(const CrashStack&) = delete;

 private:
  std::unique_ptr<char[]> stack_;
};

}  // namespace suite
