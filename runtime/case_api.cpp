// What the macros and functions of <suite/suite.hpp> and <suite/thread.hpp>
// call in a case.

#include <exception>
#include <memory>
#include <span>
#include <suite/detail/thread_inheritance.hpp>
#include <suite/suite.hpp>

#include "platform/fatal_error.hpp"
#include "runtime/bench_measurement.hpp"
#include "runtime/framework_text.hpp"
#include "runtime/in_process.hpp"
#include "runtime/running_case.hpp"

namespace suite::detail {
namespace {

// The text that the pieces of `message` make.
std::string text_of(Message message) {
  ValueText out;
  for (const Piece& piece : std::span(message.pieces, message.count)) {
    if (piece.write == nullptr) {
      append_text(out, piece.text);
    } else {
      piece.write(out, piece.value);
    }
  }
  return std::move(out.text);
}

SourcePosition source_position(Position where) { return {where.file, where.line, where.column}; }

}  // namespace

void Assertion::fail(Message message, Position where) {
  const std::string text = text_of(message);
  const SourcePosition position = source_position(where);
  const std::shared_ptr<RunningCase> running = current_case();
  if (!running) fatal_error_at(text, position);
  // A thread that user code started on its own has no runner to unwind to,
  // nor has a case whose file was compiled without exceptions.
  if (!thread_unwinds_to_runner() || !running->unwinds())
    running->fail_without_unwinding(text, position);
  running->report_failure(text, position);
  throw CaseFailure{};
}

void Check::fail(Message message, Position where) {
  const std::string text = text_of(message);
  const SourcePosition position = source_position(where);
  const std::shared_ptr<RunningCase> running = current_case();
  if (!running) fatal_error_at(text, position);
  // A check needs no unwinding: the case goes on, whatever its file.
  running->report_failure(text, position);
}

void append_current_exception(ValueText& out, const void*) {
  out.text += current_exception_description();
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
