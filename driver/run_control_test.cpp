/*
 * Tests list_suite and run_suite by handing them a RecordingWriter that turns each report event
 * into a line of text, so each test compares the whole event sequence with an expected list. The
 * writer can be made to fail at one event, which shows that both drivers stop at the first I/O
 * error and emit nothing after it. Listing is checked against a fixture of two tests, one of them
 * ignored, and one benchmark. The run tests use an empty table or filters that leave nothing, so
 * run_cases returns at once and no case runs; what is checked is the events and the tally around
 * the run.
 */
#include "driver/run_control.hpp"

#include <cerrno>
#include <string>
#include <suite/suite.hpp>
#include <vector>

#include "test_support/test_files.hpp"

namespace run_control {
using namespace suite;
namespace {

// A writer that records every event with its payload, and can fail at one.
class RecordingWriter final : public ReportWriter {
 public:
  std::vector<std::string> events;
  std::string fail_at;  // the event that fails with a broken pipe
  // A copy of the tally handed to run_finish, so that a test can read its totals after run_suite
  // has returned.
  RunTally finished_tally;

  IoResult<> listing_start() override { return record("listing-start"); }
  // The event joins the name, the kind word and an " ignored" marker, as in "case-listed
  // parse::long test ignored".
  IoResult<> case_listed(const TestCase& c) override {
    return record("case-listed " + std::string(c.name) + " " +
                  std::string(case_kind_word(c.kind)) + (c.ignored ? " ignored" : ""));
  }
  IoResult<> listing_finish(const ListingCounts& counts) override {
    return record("listing-finish " + std::to_string(counts.tests) + " " +
                  std::to_string(counts.benchmarks) + " " + std::to_string(counts.ignored));
  }
  IoResult<> run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    return record("run-start " + std::to_string(count) +
                  (seed ? " seed " + std::to_string(*seed) : ""));
  }
  IoResult<> case_start(const TestCase& c) override {
    return record("case-start " + std::string(c.name));
  }
  IoResult<> case_timeout(const TestCase& c) override {
    return record("case-timeout " + std::string(c.name));
  }
  IoResult<> case_result(const CaseResult& result) override {
    return record("case-result " + std::string(result.test_case.name));
  }
  // The tally's success is what run_suite returns as its value. The event is recorded first, so a
  // failing run-finish still shows in events.
  IoResult<bool> run_finish(const RunTally& tally) override {
    finished_tally = tally;
    SUITE_TRY(record("run-finish"));
    return tally.success();
  }

 private:
  // The event is stored before the error is returned, so events.back() is the one that failed.
  // Without the emptiness check, starts_with with an empty fail_at would match every event.
  IoResult<> record(std::string event) {
    const bool fail = event.starts_with(fail_at) && !fail_at.empty();
    events.push_back(std::move(event));
    if (fail) return std::unexpected(IoError::from_os(EPIPE));
    return {};
  }
};

// parse::long has its ignored flag set, which the listing reports and counts.
constexpr TestCase kFixture[] = {
    {"parse::empty", CaseKind::test, false, false},
    {"parse::long", CaseKind::test, true, false},
    {"bench::parse", CaseKind::benchmark, false, false},
};

using Events = std::vector<std::string>;

// A configuration with only the options set and every other field at its default.
RunConfiguration configured(RunOptions options) { return {.options = std::move(options)}; }

SUITE_TEST(list_lists_the_selected_cases_and_counts_them) {
  RecordingWriter writer;
  SUITE_ASSERT(list_suite(RunOptions{}, kFixture, writer));
  // The counts are tests, benchmarks and ignored cases: the ignored parse::long counts among the
  // tests as well, giving 2 1 1.
  SUITE_CHECK_EQ(writer.events,
                 (Events{"listing-start", "case-listed parse::empty test",
                         "case-listed parse::long test ignored",
                         "case-listed bench::parse benchmark", "listing-finish 2 1 1"}));

  RunOptions filtered;
  // Skipping "long" removes parse::long, which leaves one test, one benchmark and nothing ignored.
  filtered.skip_filters = {"long"};
  RecordingWriter filtered_writer;
  SUITE_ASSERT(list_suite(filtered, kFixture, filtered_writer));
  SUITE_CHECK_EQ(filtered_writer.events.back(), "listing-finish 1 1 0");
}

SUITE_TEST(list_the_empty_table_lists_nothing_and_the_log_file_is_emptied) {
  const TemporaryDirectory directory;
  // The file starts with content; listing an empty table must still leave it empty, so opening the
  // log truncates it.
  const std::string path = directory.file("suite-listing.log", "old content");
  RunOptions options;
  options.log_path = path;
  RecordingWriter writer;
  SUITE_ASSERT(list_suite(options, SuiteTable{}, writer));
  SUITE_CHECK_EQ(writer.events, (Events{"listing-start", "listing-finish 0 0 0"}));
  SUITE_CHECK_EQ(read_file(path), "");

  RecordingWriter fixture_writer;
  SUITE_ASSERT(list_suite(options, kFixture, fixture_writer));
  // Each log line is the kind word, a space and the name.
  SUITE_CHECK_EQ(read_file(path),
                 "test parse::empty\ntest parse::long\nbenchmark bench::parse\n");
}

SUITE_TEST(list_a_log_file_that_cannot_be_created_stops_before_any_event) {
  RunOptions options;
  // open_log_file runs before listing_start and before run_start, so a failed create means no
  // event at all.
  options.log_path = "/nonexistent-directory/suite.log";
  RecordingWriter writer;
  const IoResult<> result = list_suite(options, SuiteTable{}, writer);
  SUITE_ASSERT(!result);
  SUITE_CHECK_EQ(result.error().kind(), ErrorKind::NotFound);
  SUITE_CHECK(writer.events.empty());

  RecordingWriter run_writer;
  const IoResult<bool> run = run_suite(configured(options), SuiteTable{}, run_writer);
  SUITE_ASSERT(!run);
  // The same failure as above, read here as the OS error number.
  SUITE_CHECK_EQ(run.error().os_number(), ENOENT);
  SUITE_CHECK(run_writer.events.empty());
}

SUITE_TEST(list_a_writer_error_stops_the_listing_at_once) {
  RecordingWriter writer;
  // Failing at the second case means the benchmark's line and listing-finish never come.
  writer.fail_at = "case-listed parse::long";
  SUITE_ASSERT(!list_suite(RunOptions{}, kFixture, writer));
  SUITE_CHECK_EQ(writer.events.back(), "case-listed parse::long test ignored");
}

SUITE_TEST(run_the_empty_table_runs_nothing_and_succeeds) {
  RecordingWriter writer;
  const IoResult<bool> result = run_suite(configured(RunOptions{}), SuiteTable{}, writer);
  SUITE_ASSERT(result);
  SUITE_CHECK(*result);
  SUITE_CHECK_EQ(writer.events, (Events{"run-start 0", "run-finish"}));
  const RunTally& tally = writer.finished_tally;
  SUITE_CHECK_EQ(tally.total + tally.filtered_out, 0u);
  SUITE_CHECK(tally.results().empty());
  // run_suite always sets elapsed; with nothing to run it stays well under a second.
  SUITE_ASSERT(tally.elapsed);
  SUITE_CHECK_LT(tally.elapsed->seconds, 1u);
}

SUITE_TEST(run_cases_left_out_by_the_filters_count_as_filtered_out) {
  RunOptions options;
  options.name_filters = {"nothing matches"};
  RecordingWriter writer;
  SUITE_ASSERT(run_suite(configured(options), kFixture, writer));
  // All three fixture cases are left out: filtered_out is the table's size minus the selected
  // count, 3 - 0.
  SUITE_CHECK_EQ(writer.finished_tally.filtered_out, 3u);
  SUITE_CHECK_EQ(writer.finished_tally.total, 0u);
}

// 1000 s and 42 ns, so a drawn seed is 1000 * 1'000'000'000 + 42 = 1000000000042.
timespec fixed_clock() { return {1'000, 42}; }

SUITE_TEST(run_run_start_carries_the_shuffle_seed) {
  RunOptions options;
  // A given seed wins over the clock and is reported as given, here 2^64 - 1.
  options.order_seed = UINT64_MAX;
  RecordingWriter given;
  SUITE_ASSERT(run_suite(configured(options), SuiteTable{}, given, fixed_clock));
  SUITE_CHECK_EQ(given.events.front(), "run-start 0 seed 18446744073709551615");

  RunOptions shuffled;
  shuffled.shuffle_order = true;
  RecordingWriter drawn;
  SUITE_ASSERT(run_suite(configured(shuffled), SuiteTable{}, drawn, fixed_clock));
  SUITE_CHECK_EQ(drawn.events.front(), "run-start 0 seed 1000000000042");
}

SUITE_TEST(run_a_failed_run_start_ends_the_run_without_run_finish) {
  RecordingWriter writer;
  // run-start fails, so run_suite returns before any case runs and before run_finish.
  writer.fail_at = "run-start";
  const IoResult<bool> result = run_suite(configured(RunOptions{}), SuiteTable{}, writer);
  SUITE_ASSERT(!result);
  SUITE_CHECK_EQ(result.error().kind(), ErrorKind::BrokenPipe);
  SUITE_CHECK_EQ(writer.events, (Events{"run-start 0"}));
}

}  // namespace
}  // namespace run_control
