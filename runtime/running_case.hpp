#pragma once
// The case that a process runs: where its failure reports go, what they
// record, and what a failure that cannot unwind does.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "driver/case_verdict.hpp"
#include "platform/clock.hpp"
#include "platform/fatal_error.hpp"
#include "report/test_case.hpp"

namespace suite {

class Bencher;
class RunningCase;

// The process that runs cases, a worker or the run's own: it hears of the
// failures that judging needs and decides what cannot unwind.
class CaseHost {
 public:
  virtual ~CaseHost() = default;
  // Where failure reports go now: the case's captured output, else
  // standard error; never a descriptor that the case took over.
  virtual int report_descriptor() = 0;
  // A failure of `running` changed its record: the first failure, or the
  // first whose message holds the expected text.
  virtual void failure_recorded(const RunningCase& running, std::string_view message) = 0;
  // A failure of `running` at `where` that cannot unwind to the case's
  // runner: reports it and ends the case's process.
  [[noreturn]] virtual void end_after_failure(RunningCase& running, std::string_view message,
                                              const SourcePosition& where) = 0;
  // A thread of a case failed after the case ended; `text` names the case
  // and holds the report, for standard error. Fails the run.
  virtual void late_failure(std::string_view text) = 0;
};

// A case while it runs, shared by the threads that work for it: the case's
// own thread and those it started with suite::start_thread.
class RunningCase {
 public:
  // `test_case`, about to run in `host`.
  RunningCase(const TestCase& test_case, CaseHost& host) : test_case_(test_case), host_(host) {}

  const TestCase& test_case() const { return test_case_; }
  // Whether a failure can unwind the body back to the runner: the case's
  // file was compiled with exceptions.
  bool unwinds() const;
  // Runs the case's body on the calling thread, which works for the case;
  // a benchmark's body gets `bencher`. A failure is reported and recorded.
  void run_body(Bencher& bencher);
  // The body has returned: a failure of a thread of the case from now on
  // is a late one.
  void end();

  // Writes the failure report for `message` at `where` after what the case
  // wrote so far, and records the failure.
  void report_failure(std::string_view message, const SourcePosition& where);
  // Reports the failure and ends the process, through the host, for a
  // failure that cannot unwind.
  [[noreturn]] void fail_without_unwinding(std::string_view message,
                                           const SourcePosition& where);
  // The failures recorded so far.
  FailureRecord failures() const;
  // Whether a failure has been recorded.
  bool failed() const;
  // The time from the start of the body until now.
  Duration elapsed() const { return elapsed_between(start_, monotonic_now()); }

 private:
  const TestCase test_case_;
  CaseHost& host_;
  MonotonicInstant start_{};  // when the body began
  mutable std::mutex mutex_;
  FailureRecord failures_;
  bool ended_ = false;
};

// The case that the calling thread works for: its own, else the one that
// its process runs (a thread that user code started without the
// framework), else null.
std::shared_ptr<RunningCase> current_case();
// Whether the calling thread works for `current_case()` through the
// framework, so that a failure can unwind to a runner: the case's own
// thread, or one started with suite::start_thread.
bool thread_unwinds_to_runner();

// Makes `running` the calling thread's case, or none when it is null.
void set_thread_case(std::shared_ptr<RunningCase> running);
// Makes `running` the case that this process runs, or none when it is null.
void set_process_case(std::shared_ptr<RunningCase> running);

// The exception being handled, as failure messages name it: its type's
// readable name, then ": " and what() for a std::exception. Call from a
// catch block.
std::string current_exception_description();

// Reports the exception being handled as an uncaught exception of
// `running`, at the case's own position. Call from a catch block.
void report_uncaught_exception(RunningCase& running);

// Flushes the C and C++ standard output and error streams.
void flush_standard_streams();

}  // namespace suite
