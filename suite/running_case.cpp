/*
 * Holds what the threads of one running case share: its captured output and its failure record,
 * both behind one mutex. run_body calls the test or benchmark body and turns an escaping exception
 * into a reported failure. report_failure writes the report and records the failure, and
 * take_leftovers hands both to the runner at the end. The exit and crash writers only try the
 * lock, since they may run where waiting could hang.
 */
#include "suite/running_case.hpp"

#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <suite/suite.hpp>
#include <typeinfo>

#include "platform/standard_output.hpp"
#include "platform/write_all.hpp"
#include "suite/framework_text.hpp"

namespace suite {
namespace {

// The readable name of the type of the exception being handled.
std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  // Null when no exception is being handled.
  if (type == nullptr) return "unknown";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  // Demangling failed, so the raw type name is returned.
  if (demangled == nullptr) return type->name();
  std::string name = demangled;
  // The demangled buffer is allocated by the ABI call with malloc and belongs to the caller.
  std::free(demangled);
  return name;
}

void call_body(const detail::CaseDefinition& definition, Bencher& bencher) {
  if (definition.test != nullptr) {
    definition.test();
  } else {
    definition.bench(bencher);
  }
}

}  // namespace

void RunningCase::run_body(Bencher& bencher) {
  // A body that cannot unwind runs without a try block, so nothing here catches what it throws.
  if (!unwinds()) return call_body(*test_case_.definition, bencher);
  try {
    call_body(*test_case_.definition, bencher);
  } catch (const detail::CaseFailure&) {
    // Reported and recorded where it was raised.
  } catch (...) {
    report_uncaught_exception(*this);
  }
}

bool RunningCase::unwinds() const {
  // A case without a definition counts as unwinding.
  return test_case_.definition == nullptr || test_case_.definition->unwinds;
}

void RunningCase::write_output(std::string_view bytes) {
  const std::lock_guard held(mutex_);
  output_ += bytes;
}

void RunningCase::write_output_before_exit() const {
  // A hundred tries a millisecond apart: another thread may be adding to
  // the output right now, or this one may have failed while it did.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Uses try_lock rather than lock, because if this thread failed while holding the mutex,
    // locking would never return.
    if (mutex_.try_lock()) {
      (void)standard_output().write(output_);
      mutex_.unlock();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RunningCase::write_crash_report(std::string_view signal_name) const {
  const auto write_text = [](std::string_view text) {
    std::size_t written = 0;
    (void)write_all(STDERR_FILENO, text, &::write, written);
  };
  write_text("\ncase '");
  write_text(test_case_.name);
  write_text("' was running when the process received ");
  write_text(signal_name);
  write_text("\n");
  if (mutex_.try_lock()) {
    write_text(output_);
    mutex_.unlock();
  }
}

RunningCase::Leftovers RunningCase::take_leftovers() {
  const std::lock_guard held(mutex_);
  // The output is moved out while the failure record is copied, so failures() still answers
  // afterwards.
  return {std::move(output_), failures_};
}

void RunningCase::report_failure(std::string_view message, const SourcePosition& where) {
  const std::string report = failure_report(message, where);
  const std::lock_guard held(mutex_);
  // The report is added under the same lock as write_output, so it lands in order with the case's
  // own output.
  if (captured_) {
    output_ += report;
  } else {
    // What the case printed before it failed comes before the report.
    std::fflush(stdout);
    (void)write_standard_error(report);
  }
  failures_.add(message, expected_failure_text(test_case_));
}

FailureRecord RunningCase::failures() const {
  const std::lock_guard held(mutex_);
  return failures_;
}

std::string_view expected_failure_text(const TestCase& test_case) {
  if (!test_case.panic_expected || test_case.definition == nullptr) return {};
  return detail::view_of(test_case.definition->marks.expected_text);
}

std::shared_ptr<RunningCase>& current_case() {
  // One slot per thread, null until something assigns it.
  thread_local std::shared_ptr<RunningCase> running;
  return running;
}

std::string current_exception_description() {
  std::string description = current_exception_type_name();
  try {
    // Rethrows the exception being handled to see whether it is a std::exception; any other type
    // keeps only its name.
    throw;
  } catch (const std::exception& error) {
    description += ": ";
    description += error.what();
  } catch (...) {
  }
  return description;
}

void report_uncaught_exception(RunningCase& running) {
  const std::string message = "uncaught exception " + current_exception_description();
  const TestCase& test_case = running.test_case();
  running.report_failure(message, {test_case.source_file, test_case.line, test_case.column});
}

}  // namespace suite
