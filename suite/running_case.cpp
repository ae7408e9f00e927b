#include "suite/running_case.hpp"

#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <suite/suite.hpp>
#include <typeinfo>

#include "platform/standard_output.hpp"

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

}  // namespace

bool RunningCase::unwinds() const {
  return test_case_.definition == nullptr || test_case_.definition->unwinds;
}

void RunningCase::write_output(std::string_view bytes) {
  const std::lock_guard held(mutex_);
  output_ += bytes;
}

void RunningCase::write_output_before_exit() const {
  const std::unique_lock held(mutex_, std::chrono::milliseconds(100));
  if (held) (void)standard_output().write(output_);
}

std::string RunningCase::take_output() {
  const std::lock_guard held(mutex_);
  return std::move(output_);
}

void RunningCase::report_failure(std::string_view message, const SourcePosition& where) {
  const std::string report = failure_report(message, where);
  const std::lock_guard held(mutex_);
  if (captured_)
    output_ += report;
  else
    (void)write_standard_error(report);
  if (!failure_) failure_ = std::string(message);
}

std::optional<std::string> RunningCase::failure() const {
  const std::lock_guard held(mutex_);
  return failure_;
}

std::shared_ptr<RunningCase>& current_case() {
  thread_local std::shared_ptr<RunningCase> running;
  return running;
}

void report_uncaught_exception(RunningCase& running) {
  std::string message = "uncaught exception ";
  message += current_exception_type_name();
  try {
    throw;
  } catch (const std::exception& error) {
    message += ": ";
    message += error.what();
  } catch (...) {
  }
  const TestCase& test_case = running.test_case();
  running.report_failure(message, {test_case.source_file, test_case.line, test_case.column});
}

}  // namespace suite
