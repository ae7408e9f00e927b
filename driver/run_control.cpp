#include "driver/run_control.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "command_line/environment_settings.hpp"
#include "report/log_line.hpp"
#include "driver/case_order.hpp"
#include "driver/case_support.hpp"
#include "driver/case_selection.hpp"
#include "driver/log_file.hpp"
#include "driver/shuffle_seed.hpp"
#include "driver/supervisor.hpp"
#include "platform/standard_output.hpp"

namespace suite {
namespace {

IoResult<std::optional<LogFile>> open_log_file(const RunOptions& options) {
  if (!options.log_path) return std::nullopt;
  SUITE_TRY_ASSIGN(LogFile log, LogFile::create(*options.log_path));
  return std::optional<LogFile>(std::move(log));
}

// How long measuring each benchmark may take; the variable is read only
// when `selected` holds a benchmark to measure (the selection holds
// benchmarks only when they are measured).
Duration bench_time_limit_of(std::span<const TestCase> selected) {
  const bool measures = std::ranges::any_of(selected, [](const TestCase& test_case) {
    return test_case.kind == CaseKind::benchmark && !test_case.ignored;
  });
  return measures ? bench_time_limit_from_environment() : Duration{};
}

// The run's side of the case events: the tally, the report and the log.
class CaseRun final : public CaseEvents {
 public:
  CaseRun(const RunOptions& options, ReportWriter& writer, RunTally& tally,
          std::optional<LogFile>& log)
      : options_(options), writer_(writer), tally_(tally), log_(log) {}

  IoResult<> case_started(const TestCase& test_case) override {
    return writer_.case_start(test_case);
  }

  IoResult<> case_running_long(const TestCase& test_case) override {
    return writer_.case_timeout(test_case);
  }

  IoResult<> case_finished(CaseResult result) override {
    const bool failed = result.outcome == CaseOutcome::failed ||
                        result.outcome == CaseOutcome::time_limit_exceeded;
    // Nothing shows a passed case's output unless asked to.
    if (!failed && !options_.show_output) result.output.clear();
    const CaseResult& finished = tally_.record(std::move(result));
    SUITE_TRY(writer_.case_result(finished));
    if (log_) SUITE_TRY(log_->write_line(log_line(finished)));
    return {};
  }

  // May come from any thread of a case run in this process.
  IoResult<> thread_failed_late(std::string_view text) override {
    failed_late_.store(true);
    return write_standard_error(text);
  }

  bool any_failed() const override { return !tally_.success(); }

  // Whether a thread of a case failed after its case ended.
  bool failed_late() const { return failed_late_.load(); }

 private:
  const RunOptions& options_;
  ReportWriter& writer_;
  RunTally& tally_;
  std::optional<LogFile>& log_;
  std::atomic<bool> failed_late_ = false;
};

// Runs `cases` on at most `workers` at once, as the configuration says:
// in worker processes, or in this process.
IoResult<> run_cases(std::span<const TestCase> cases, const RunConfiguration& configuration,
                     std::uint64_t workers, Duration bench_time_limit, CaseEvents& events) {
  if (cases.empty()) return {};
  if (configuration.in_process) {
    return cases.front().definition->support->run_in_process(cases, configuration,
                                                             bench_time_limit, events);
  }
  return supervise_cases(cases, configuration, workers, bench_time_limit, events);
}

// `cases` with the tests first, then the benchmarks, each in the order
// given; as they are when there is no benchmark. Copied, not partitioned in
// place: libstdc++ 12's stable partition takes its buffer from the
// deprecated std::get_temporary_buffer, which Clang warns of inside the
// library's own header.
std::vector<TestCase> tests_then_benchmarks(std::vector<TestCase> cases) {
  const auto is_benchmark = [](const TestCase& test_case) {
    return test_case.kind == CaseKind::benchmark;
  };
  if (std::ranges::none_of(cases, is_benchmark)) return cases;
  std::vector<TestCase> ordered;
  ordered.reserve(cases.size());
  std::ranges::remove_copy_if(cases, std::back_inserter(ordered), is_benchmark);
  std::ranges::copy_if(cases, std::back_inserter(ordered), is_benchmark);
  return ordered;
}

// The selected cases of `table` as a run reports them, the tests first.
// Benchmarks stay such only when they are measured; cases that are not to
// run are ignored: those marked so, and the tests when only benchmarks are
// asked for.
std::vector<TestCase> cases_of_run(SuiteTable table, const RunOptions& options) {
  std::vector<TestCase> cases = select_cases(table, options);
  for (TestCase& test_case : cases) {
    if (!options.measure_benchmarks) test_case.kind = CaseKind::test;
    if (test_case.kind == CaseKind::test && !options.include_tests) test_case.ignored = true;
  }
  return tests_then_benchmarks(std::move(cases));
}

// Runs the tests of `cases`, which come first, in shuffled order when there
// is a seed, then the benchmarks, in table order, one at a time.
IoResult<> run_in_order(std::span<TestCase> cases, std::optional<std::uint64_t> seed,
                        const RunConfiguration& configuration, Duration bench_time_limit,
                        CaseEvents& events) {
  const auto first_benchmark = std::ranges::find(cases, CaseKind::benchmark, &TestCase::kind);
  const std::span<TestCase> tests(cases.begin(), first_benchmark);
  const std::span<const TestCase> benchmarks(first_benchmark, cases.end());
  if (seed) shuffle_cases(tests, *seed);
  SUITE_TRY(run_cases(tests, configuration, configuration.thread_count, bench_time_limit, events));
  return run_cases(benchmarks, configuration, 1, bench_time_limit, events);
}

}  // namespace

IoResult<> list_suite(const RunOptions& options, SuiteTable table, ReportWriter& writer) {
  SUITE_TRY_ASSIGN(std::optional<LogFile> log, open_log_file(options));
  SUITE_TRY(writer.listing_start());

  ListingCounts counts;
  std::string line;
  for (const TestCase& test_case : select_cases(table, options)) {
    ++(test_case.kind == CaseKind::test ? counts.tests : counts.benchmarks);
    if (test_case.ignored) ++counts.ignored;
    SUITE_TRY(writer.case_listed(test_case));
    if (log) {
      line = case_kind_word(test_case.kind);
      line += ' ';
      line += test_case.name;
      SUITE_TRY(log->write_line(line));
    }
  }
  return writer.listing_finish(counts);
}

IoResult<bool> run_suite(const RunConfiguration& configuration, SuiteTable table,
                         ReportWriter& writer, WallClock clock) {
  const RunOptions& options = configuration.options;
  SUITE_TRY_ASSIGN(std::optional<LogFile> log, open_log_file(options));

  const MonotonicInstant start = monotonic_now();
  std::vector<TestCase> cases = cases_of_run(table, options);
  // Before anything is reported, so that a malformed value stops the run
  // before it starts.
  const Duration bench_time_limit = bench_time_limit_of(cases);
  const std::optional<std::uint64_t> seed = choose_shuffle_seed(options, clock);
  RunTally tally;
  tally.filtered_out = table.size() - cases.size();
  tally.total = cases.size();
  tally.reserve(tally.total);
  SUITE_TRY(writer.run_start(tally.total, seed));

  CaseRun run(options, writer, tally, log);
  SUITE_TRY(run_in_order(cases, seed, configuration, bench_time_limit, run));
  if (run.failed_late()) tally.record_late_failure();
  tally.elapsed = elapsed_between(start, monotonic_now());
  assert(options.stop_on_first_failure || tally.results().size() == tally.total);
  return writer.run_finish(tally);
}

}  // namespace suite
