#pragma once
// The case that a thread works for: the thread that runs it and the
// threads that the case started.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/fatal_error.hpp"
#include "report/test_case.hpp"
#include "suite/failure_record.hpp"

namespace suite {

class Bencher;

// A case while it runs: its captured output and the record of its
// failures, shared by every thread that works for it.
class RunningCase {
 public:
  // `test_case` about to run; `captured` keeps what it writes.
  RunningCase(const TestCase& test_case, bool captured)
      : test_case_(test_case), captured_(captured) {}

  // The case.
  const TestCase& test_case() const { return test_case_; }
  // Whether a failure can unwind its body back to the runner.
  bool unwinds() const;
  // Runs the case's body on the calling thread, which works for the case;
  // a benchmark's body gets `bencher`. A failure is reported and recorded;
  // a failure of a case that cannot unwind ends the process.
  void run_body(Bencher& bencher);
  // Whether what the case writes is kept instead of passing through.
  bool captured() const { return captured_; }

  // Adds `bytes` to the captured output.
  void write_output(std::string_view bytes);
  // Writes the captured output so far to standard output without
  // allocating, for a failure that ends the process. Gives up when the
  // output stays locked, as it does when the failure struck while the
  // output grew.
  void write_output_before_exit() const;
  // Writes on standard error that the case was running when the process
  // received `signal_name`, then its captured output. Safe in a signal
  // handler; leaves the output out when it is locked.
  void write_crash_report(std::string_view signal_name) const;
  // What a case leaves when its body has returned.
  struct Leftovers {
    std::string output;       // the captured output
    FailureRecord failures;  // what judging the case needs of its failures
  };
  // Takes the captured output away, with the failures, under one hold of
  // the lock, since every case asks for both.
  Leftovers take_leftovers();

  // Writes the failure report for `message` at `where` (into the captured
  // output, or on standard error without capture) and records the failure.
  void report_failure(std::string_view message, const SourcePosition& where);
  // The record of the case's failures so far.
  FailureRecord failures() const;

 private:
  const TestCase test_case_;
  const bool captured_;
  mutable std::mutex mutex_;
  std::string output_;
  FailureRecord failures_;
};

// The text that a failure of `test_case` must hold for its must-fail mark;
// empty when the case has no such mark or expects no text.
std::string_view expected_failure_text(const TestCase& test_case);

// The case the calling thread works for, or null.
std::shared_ptr<RunningCase>& current_case();

// The exception being handled, as failure messages name it: its type's
// readable name, then ": " and what() for a std::exception. Call from a
// catch block.
std::string current_exception_description();

// Reports the exception being handled as an uncaught exception of the
// calling thread's case, at the case's own position. Call from a catch
// block, with a current case.
void report_uncaught_exception(RunningCase& running);

}  // namespace suite
