#include "runtime/running_case.hpp"

#include <array>
#include <cstdio>
#include <stdio_ext.h>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <iostream>
#include <suite/suite.hpp>
#include <typeinfo>
#include <unistd.h>

#include "platform/write_all.hpp"

namespace suite {
namespace {

// The readable name of the type of the exception being handled.
std::string current_exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  if (demangled == nullptr) return type->name();
  std::string name = demangled;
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

thread_local std::shared_ptr<RunningCase> thread_case;

// The C++ standard streams, and the buffers through which they write to the
// C streams while they are synchronised with them, as at the start.
const std::array<std::ostream*, 3> kCppStreams = {&std::cout, &std::cerr, &std::clog};
const std::array<const std::streambuf*, 3> synchronised_buffers = {
    std::cout.rdbuf(), std::cerr.rdbuf(), std::clog.rdbuf()};

std::mutex process_case_mutex;
std::shared_ptr<RunningCase> process_case;

// "\nthread of case '{name}' failed after the case ended\n"
std::string late_failure_header(std::string_view name) {
  std::string header = "\nthread of case '";
  header += name;
  header += "' failed after the case ended\n";
  return header;
}

}  // namespace

bool RunningCase::unwinds() const {
  return test_case_.definition == nullptr || test_case_.definition->unwinds;
}

void RunningCase::run_body(Bencher& bencher) {
  start_ = monotonic_now();
  if (!unwinds()) return call_body(*test_case_.definition, bencher);
  try {
    call_body(*test_case_.definition, bencher);
  } catch (const detail::CaseFailure&) {
    // Reported and recorded where it was raised.
  } catch (...) {
    report_uncaught_exception(*this);
  }
}

void RunningCase::end() {
  const std::lock_guard held(mutex_);
  ended_ = true;
}

void RunningCase::report_failure(std::string_view message, const SourcePosition& where) {
  std::string report = failure_report(message, where);
  // What the case printed before it failed comes before the report.
  flush_standard_streams();
  std::unique_lock held(mutex_);
  if (ended_) {
    held.unlock();
    return host_.late_failure(late_failure_header(test_case_.name) + report);
  }
  std::size_t written = 0;
  (void)write_all(host_.report_descriptor(), report, &::write, written);
  if (!failures_.add(message, test_case_.expected_text)) return;
  held.unlock();
  host_.failure_recorded(*this, message);
}

void RunningCase::fail_without_unwinding(std::string_view message, const SourcePosition& where) {
  host_.end_after_failure(*this, message, where);
  std::abort();  // the host ends the process; the call is virtual
}

FailureRecord RunningCase::failures() const {
  const std::lock_guard held(mutex_);
  return failures_;
}

bool RunningCase::failed() const {
  const std::lock_guard held(mutex_);
  return failures_.failed();
}

std::shared_ptr<RunningCase> current_case() {
  if (thread_case) return thread_case;
  const std::lock_guard held(process_case_mutex);
  return process_case;
}

bool thread_unwinds_to_runner() { return thread_case != nullptr; }

void set_thread_case(std::shared_ptr<RunningCase> running) {
  set_thread_report_name(running ? running->test_case().name : std::string_view());
  thread_case = std::move(running);
}

void set_process_case(std::shared_ptr<RunningCase> running) {
  set_process_report_name(running ? &running->test_case().name : nullptr);
  const std::lock_guard held(process_case_mutex);
  process_case = std::move(running);
}

std::string current_exception_description() {
  std::string description = current_exception_type_name();
  try {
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

void flush_standard_streams() {
  // While the C++ streams are synchronised with the C streams, as they are
  // unless a case says otherwise, they write straight into them and keep
  // nothing to flush; a buffer of their own takes the place of the first.
  for (std::size_t i = 0; i < kCppStreams.size(); ++i) {
    std::streambuf* const buffer = kCppStreams[i]->rdbuf();
    if (buffer != nullptr && buffer != synchronised_buffers[i]) buffer->pubsync();
  }
  if (__fpending(stdout) != 0) std::fflush(stdout);
  if (__fpending(stderr) != 0) std::fflush(stderr);
}

}  // namespace suite
