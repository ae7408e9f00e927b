#include "suite/run_control.hpp"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string>

#include "command_line/environment_settings.hpp"
#include "report/log_line.hpp"
#include "suite/case_execution.hpp"
#include "suite/case_order.hpp"
#include "suite/case_selection.hpp"
#include "suite/log_file.hpp"
#include "suite/shuffle_seed.hpp"

namespace suite {
namespace {

IoResult<std::optional<LogFile>> open_log_file(const RunOptions& options) {
  if (!options.log_path) return std::nullopt;
  auto log = LogFile::create(*options.log_path);
  if (!log) return std::unexpected(std::move(log).error());
  return std::optional<LogFile>(std::move(*log));
}

// Whether `test_case` runs, or is reported as ignored: so are cases marked
// ignored, and tests when only benchmarks are asked for.
bool runs(const TestCase& test_case, const RunOptions& options) {
  return !test_case.ignored && (test_case.kind == CaseKind::benchmark || options.include_tests);
}

// How long measuring each benchmark may take; the variable is read only
// when `selected` holds a benchmark to measure.
Duration bench_time_limit_of(std::span<const TestCase> selected, const RunOptions& options) {
  const bool measures = std::ranges::any_of(selected, [&](const TestCase& test_case) {
    return test_case.kind == CaseKind::benchmark && runs(test_case, options);
  });
  return measures ? bench_time_limit_from_environment() : Duration{};
}

void count(RunTally& tally, CaseOutcome outcome) {
  switch (outcome) {
    case CaseOutcome::passed:
      ++tally.passed;
      break;
    case CaseOutcome::failed:
    case CaseOutcome::time_limit_exceeded:
      ++tally.failed;
      break;
    case CaseOutcome::ignored:
      ++tally.ignored;
      break;
    case CaseOutcome::measured:
      ++tally.measured;
      break;
  }
}

// The driver of one run's cases, from the first case to the last result.
class CaseRun {
 public:
  CaseRun(const RunOptions& options, ReportWriter& writer, RunTally& tally,
          std::optional<LogFile>& log, Duration bench_time_limit)
      : options_(options),
        writer_(writer),
        tally_(tally),
        log_(log),
        settings_{.capture = !options.no_capture,
                  .time_limits = options.time_limits,
                  .bench_time_limit = bench_time_limit} {}

  // Runs `cases` one after the other, in their order.
  IoResult<> run(std::span<const TestCase> cases) {
    if (cases.empty()) return {};
    const CaseStreams streams(cases, settings_.capture);
    for (const TestCase& test_case : cases) {
      if (options_.stop_on_first_failure && tally_.failed > 0) break;
      SUITE_TRY(writer_.case_start(test_case));
      CaseResult result = runs(test_case, options_) ? execute_case(test_case, settings_)
                                                    : ignored_result(test_case);
      streams.case_finished();
      SUITE_TRY(finish(std::move(result)));
    }
    return {};
  }

 private:
  // Counts and reports a finished case.
  IoResult<> finish(CaseResult result) {
    count(tally_, result.outcome);
    const bool failed = result.outcome == CaseOutcome::failed ||
                        result.outcome == CaseOutcome::time_limit_exceeded;
    // Nothing shows a passed case's output unless asked to.
    if (!failed && !options_.show_output) result.output.clear();
    tally_.results.push_back(std::move(result));
    const CaseResult& finished = tally_.results.back();
    SUITE_TRY(writer_.case_result(finished));
    if (log_) SUITE_TRY(log_->write_line(log_line(finished)));
    return {};
  }

  const RunOptions& options_;
  ReportWriter& writer_;
  RunTally& tally_;
  std::optional<LogFile>& log_;
  const ExecutionSettings settings_;
};

}  // namespace

IoResult<> list_suite(const RunOptions& options, SuiteTable table, ReportWriter& writer) {
  auto log = open_log_file(options);
  if (!log) return std::unexpected(std::move(log).error());
  SUITE_TRY(writer.listing_start());

  ListingCounts counts;
  std::string line;
  for (const TestCase& test_case : select_cases(table, options)) {
    ++(test_case.kind == CaseKind::test ? counts.tests : counts.benchmarks);
    if (test_case.ignored) ++counts.ignored;
    SUITE_TRY(writer.case_listed(test_case));
    if (*log) {
      line = case_kind_word(test_case.kind);
      line += ' ';
      line += test_case.name;
      SUITE_TRY((*log)->write_line(line));
    }
  }
  return writer.listing_finish(counts);
}

IoResult<bool> run_suite(const RunOptions& options, SuiteTable table, ReportWriter& writer,
                         WallClock clock) {
  auto log = open_log_file(options);
  if (!log) return std::unexpected(std::move(log).error());

  RunTally tally;
  const MonotonicInstant start = monotonic_now();
  std::vector<TestCase> selected = select_cases(table, options);
  if (!options.measure_benchmarks) {
    for (TestCase& test_case : selected) test_case.kind = CaseKind::test;
  }
  tally.filtered_out = table.size() - selected.size();
  // Before anything is reported, so that a malformed value stops the run
  // before it starts.
  const Duration bench_time_limit = bench_time_limit_of(selected, options);
  const std::optional<std::uint64_t> seed = choose_shuffle_seed(options, clock);
  tally.total = selected.size();
  SUITE_TRY(writer.run_start(tally.total, seed));

  // Tests run first, in shuffled order when there is a seed; then the
  // benchmarks that are measured, in table order.
  const auto benchmarks = std::ranges::stable_partition(
      selected, [](const TestCase& test_case) { return test_case.kind == CaseKind::test; });
  if (seed) shuffle_cases(std::span(selected.begin(), benchmarks.begin()), *seed);
  SUITE_TRY(CaseRun(options, writer, tally, *log, bench_time_limit).run(selected));

  tally.elapsed = elapsed_between(start, monotonic_now());
  assert(options.stop_on_first_failure ||
         tally.passed + tally.failed + tally.ignored + tally.measured == tally.total);
  return writer.run_finish(tally);
}

}  // namespace suite
