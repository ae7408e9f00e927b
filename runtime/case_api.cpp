// What the macros and functions of <suite/suite.hpp> call in a case.

#include <exception>
#include <memory>
#include <suite/suite.hpp>

#include "platform/fatal_error.hpp"
#include "runtime/bench_measurement.hpp"
#include "runtime/framework_text.hpp"
#include "runtime/in_process.hpp"
#include "runtime/running_case.hpp"

namespace suite::detail {

void fail(Text text, Position where) {
  const std::string_view message = view_of(text);
  const SourcePosition position{where.file, where.line, where.column};
  const std::shared_ptr<RunningCase> running = current_case();
  if (!running) fatal_error_at(message, position);
  // A thread that user code started on its own has no runner to unwind to,
  // nor has a case whose file was compiled without exceptions.
  if (!thread_unwinds_to_runner() || !running->unwinds())
    running->fail_without_unwinding(message, position);
  running->report_failure(message, position);
  throw CaseFailure{};
}

void fail_comparison(Comparison comparison, const void* left, ValueWriter write_left,
                     const void* right, ValueWriter write_right, Position where) {
  ValueText message{"assertion `left "};
  message.text += comparison == Comparison::equal ? "==" : "!=";
  message.text += " right` failed\n  left: ";
  write_left(message, left);
  message.text += "\n right: ";
  write_right(message, right);
  fail(Text(message.text.data(), message.text.size()), where);
}

void fail_with_current_exception() noexcept {
  const std::shared_ptr<RunningCase> running = current_case();
  if (!running) std::terminate();  // as an exception leaving any thread does
  try {
    throw;
  } catch (const CaseFailure&) {
    // Reported and recorded where it was raised.
  } catch (...) {
    report_uncaught_exception(*running);
  }
}

ThreadInheritance ThreadInheritance::from_current_thread() {
  return ThreadInheritance(new std::shared_ptr<RunningCase>(current_case()));
}

ThreadInheritance::~ThreadInheritance() { delete static_cast<std::shared_ptr<RunningCase>*>(parts_); }

void ThreadInheritance::adopt() const {
  set_thread_case(*static_cast<const std::shared_ptr<RunningCase>*>(parts_));
  prepare_thread_for_crash_reports();
}

}  // namespace suite::detail

namespace suite {

void Bencher::run_batches(void* closure, void (*batch)(void* closure, std::uint64_t iterations)) {
  // A benchmark that runs as a test runs its closure once.
  if (measurement_ == nullptr) return batch(closure, 1);
  static_cast<BenchMeasurement*>(measurement_)->measure(closure, batch);
}

}  // namespace suite
