#include "runtime/crash_report.hpp"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace suite {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kCrashStackSize = 64 * 1024;
constexpr int kFailureStatus = 101;

// The case that each thread of the watch runs, one slot per thread; read
// by the signal handler, so only atomics.
constinit std::atomic<std::atomic<RunningCase*>*> watched_slots = nullptr;
constinit std::atomic<std::size_t> watched_slot_count = 0;
constinit std::atomic<std::size_t> next_free_slot = 0;
// Tells a thread's slot of an earlier watch from one of the current watch.
constinit std::atomic<unsigned> watch_generation = 0;
constinit thread_local unsigned slot_generation = 0;
constinit thread_local std::size_t thread_slot = 0;

constinit std::atomic<bool> crash_reported = false;
struct sigaction previous_actions[std::size(kCrashSignals)];

void report_crash(int signal_number) {
  // A second crash on another thread waits for the first report to end
  // the process.
  if (crash_reported.exchange(true)) {
    for (;;) pause();
  }
  char name[16] = "SIG";
  if (const char* abbreviation = sigabbrev_np(signal_number))
    std::strncat(name, abbreviation, sizeof name - 4);
  std::atomic<RunningCase*>* slots = watched_slots.load();
  const std::size_t count = watched_slot_count.load();
  for (std::size_t slot = 0; slots != nullptr && slot < count; ++slot) {
    if (const RunningCase* running = slots[slot].load()) running->write_crash_report(name);
  }
  _exit(kFailureStatus);
}

}  // namespace

CrashWatch::CrashWatch(std::size_t threads) {
  // One slot more, for the thread that drives the run.
  const std::size_t count = threads + 1;
  watched_slots.store(new std::atomic<RunningCase*>[count] {});
  watched_slot_count.store(count);
  next_free_slot.store(0);
  ++watch_generation;

  struct sigaction action{};
  action.sa_handler = report_crash;
  // The handler runs once; should it fault itself, the signal kills.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &action, &previous_actions[i]);
}

CrashWatch::~CrashWatch() {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &previous_actions[i], nullptr);
  watched_slot_count.store(0);
  delete[] watched_slots.exchange(nullptr);
}

void watch_running_case(RunningCase* running) {
  std::atomic<RunningCase*>* slots = watched_slots.load();
  if (slots == nullptr) return;
  const unsigned generation = watch_generation.load();
  if (slot_generation != generation) {
    thread_slot = next_free_slot++;
    slot_generation = generation;
  }
  if (thread_slot < watched_slot_count.load()) slots[thread_slot].store(running);
}

CrashStack::CrashStack() : stack_(new char[kCrashStackSize]) {
  const stack_t stack{.ss_sp = stack_.get(), .ss_flags = 0, .ss_size = kCrashStackSize};
  sigaltstack(&stack, nullptr);
}

CrashStack::~CrashStack() {
  const stack_t disabled{.ss_sp = nullptr, .ss_flags = SS_DISABLE, .ss_size = 0};
  sigaltstack(&disabled, nullptr);
}

}  // namespace suite
