#include "runtime/case_execution.hpp"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <suite/suite.hpp>
#include <suite/thread.hpp>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "driver/case_registry.hpp"
#include "test_support/gcc_positions.hpp"

// The bodies that the tests below run as cases. They are plain functions
// rather than SUITE_TEST cases: this executable runs every case it has, and
// most of these fail on purpose. Their failure reports, which go to a
// memory file, take the run's one note on how to see a backtrace, as the
// first report of a run does wherever it goes.
namespace execution_fixture {

void passes() {}
// The lines of the failures below, as their reports give them.
constexpr unsigned kAssertionLine = __LINE__ + 2;
void fails() {
  SUITE_ASSERT(1 + 1 == 3);
  suite::fatal("never reached");
}
void throws() { throw std::out_of_range("too far"); }
void throws_an_int() { throw 7; }
constexpr unsigned kSwallowedLine = __LINE__ + 3;
void swallows_its_failure() {
  try {
    suite::fatal("swallowed");
  } catch (...) {
  }
}
void fails_in_a_started_thread() {
  suite::start_thread([] { suite::fatal("in the thread"); }).join();
}
void must_fail_text() {
  try {
    suite::fatal("hay");
  } catch (...) {
  }
  suite::fatal("hay needle hay");
}
void bench(suite::Bencher& bencher) {
  int calls = 0;
  bencher.iter([&] { return ++calls; });
  SUITE_ASSERT_EQ(calls, 1);
}
void takes_some_time(suite::Bencher& bencher) {
  bencher.iter([] {
    for (int i = 0; i < 100; ++i) suite::black_box(i);
  });
  bencher.bytes = 64;  // read when the body has returned
}
void fails_in_its_closure(suite::Bencher& bencher) {
  bencher.iter([] { suite::fatal("closure failed"); });
}
void never_iterates(suite::Bencher&) {}

}  // namespace execution_fixture

namespace case_execution {
using namespace suite;
namespace {

// A definition of the test `body`, named execution_fixture::`identifier`
// and placed where it is written, as SUITE_TEST defines a case.
constexpr detail::CaseDefinition test_definition(
    detail::Text identifier, void (*body)(), detail::CaseMarks marks = {},
    detail::CallerPosition where = detail::CallerPosition::current()) {
  return {"execution_fixture::suite_name_", identifier, detail::position_of(where), false, marks,
          true, body, nullptr, nullptr, false, nullptr};
}

// The same for the benchmark `body`, as SUITE_BENCH defines one.
constexpr detail::CaseDefinition bench_definition(
    detail::Text identifier, void (*body)(Bencher&),
    detail::CallerPosition where = detail::CallerPosition::current()) {
  return {"execution_fixture::suite_name_", identifier, detail::position_of(where), true, {},
          true, nullptr, body, nullptr, false, nullptr};
}

constexpr detail::CaseDefinition kFixtureDefinitions[] = {
    test_definition("passes", &execution_fixture::passes),
    test_definition("fails", &execution_fixture::fails),
    test_definition("throws", &execution_fixture::throws),
    test_definition("throws_an_int", &execution_fixture::throws_an_int),
    test_definition("swallows_its_failure", &execution_fixture::swallows_its_failure),
    test_definition("fails_in_a_started_thread", &execution_fixture::fails_in_a_started_thread),
    test_definition("must_fail_text", &execution_fixture::must_fail_text,
                    {.must_fail = true, .expected_text = "needle"}),
    bench_definition("bench", &execution_fixture::bench),
    bench_definition("takes_some_time", &execution_fixture::takes_some_time),
    bench_definition("fails_in_its_closure", &execution_fixture::fails_in_its_closure),
    bench_definition("never_iterates", &execution_fixture::never_iterates),
};

// The fixture case execution_fixture::`identifier`, from the table of the
// fixture's definitions.
const TestCase& fixture(std::string_view identifier) {
  static const CaseTable table([] {
    std::vector<const detail::CaseDefinition*> definitions;
    for (const detail::CaseDefinition& definition : kFixtureDefinitions)
      definitions.push_back(&definition);
    return definitions;
  }());
  for (const TestCase& test_case : table.cases()) {
    if (test_case.name == "execution_fixture::" + std::string(identifier)) return test_case;
  }
  fatal("no fixture case ", identifier);
}

// "{file}:{line}:{column}" of where `test_case` is defined.
std::string position_of(const TestCase& test_case) {
  return std::string(test_case.source_file) + ":" + std::to_string(test_case.line) + ":" +
         std::to_string(test_case.column);
}

// A host that keeps the reports in a memory file and records what it hears.
class RecordingHost final : public CaseHost {
 public:
  RecordingHost() : reports_(memfd_create("reports", MFD_CLOEXEC)) {}
  ~RecordingHost() override { close(reports_); }

  int report_descriptor() override { return reports_; }
  void failure_recorded(const RunningCase&, std::string_view message) override {
    recorded.emplace_back(message);
  }
  [[noreturn]] void end_after_failure(RunningCase&, std::string_view,
                                      const SourcePosition&) override {
    std::abort();  // the fixture unwinds
  }
  void late_failure(std::string_view text) override { late = text; }

  // The reports written so far.
  std::string reports() const {
    std::string text(4096, '\0');
    const ssize_t size = pread(reports_, text.data(), text.size(), 0);
    text.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    return text;
  }

  std::vector<std::string> recorded;
  std::string late;

 private:
  int reports_;
};

// Makes a fixture case the calling thread's case while it lives, then gives
// the thread back the case it worked for. A test runs its fixture on its
// own thread, in the worker that runs the test: while the fixture runs, its
// failures go to its host's memory file, not to the worker's capture; once
// it has run, the test's own checks are the test's case's again.
class WorkingFor {
 public:
  explicit WorkingFor(std::shared_ptr<RunningCase> running)
      : own_case_(thread_unwinds_to_runner() ? current_case() : nullptr) {
    set_thread_case(std::move(running));
  }
  ~WorkingFor() { set_thread_case(std::move(own_case_)); }
  WorkingFor(const WorkingFor&) = delete;
  WorkingFor& operator=(const WorkingFor&) = delete;

 private:
  std::shared_ptr<RunningCase> own_case_;
};

// The fixture case `name` run on this thread in `host`.
struct Ran {
  CaseEnd end;
  FailureRecord failures;
};
Ran run(std::string_view name, RecordingHost& host, Duration bench_time_limit = {},
        CaseKind kind = CaseKind::benchmark) {
  TestCase test_case = fixture(name);
  if (kind == CaseKind::test) test_case.kind = kind;
  const auto running = std::make_shared<RunningCase>(test_case, host);
  const WorkingFor working(running);
  const CaseEnd end = run_case_body(*running, bench_time_limit);
  running->end();
  return {end, running->failures()};
}

SUITE_TEST(a_failure_is_reported_at_its_position_and_ends_the_body) {
  RecordingHost host;
  const Ran ran = run("fails", host);
  SUITE_CHECK_EQ(ran.failures.first_message(), "assertion failed: 1 + 1 == 3");
  SUITE_CHECK_EQ(host.recorded, std::vector<std::string>{"assertion failed: 1 + 1 == 3"});
  const std::string reports = with_gcc_positions(host.reports());
  SUITE_CHECK(reports.find("thread 'execution_fixture::fails' (") != std::string::npos,
              "reports: ", reports);
  const std::string report = ") failed at runtime/case_execution_test.cpp:" +
                             std::to_string(execution_fixture::kAssertionLine) +
                             ":3:\nassertion failed: 1 + 1 == 3\n";
  SUITE_CHECK(reports.find(report) != std::string::npos, "reports: ", reports);
  SUITE_CHECK(reports.find("never reached") == std::string::npos, "reports: ", reports);

  RecordingHost passing;
  SUITE_CHECK(!run("passes", passing).failures.failed());
  SUITE_CHECK_EQ(passing.reports(), "");
}

SUITE_TEST(uncaught_exceptions_and_swallowed_failures_fail_the_case) {
  // An uncaught exception is reported at the case's own position.
  const std::pair<std::string_view, std::string> cases[] = {
      {"throws", "failed at " + position_of(fixture("throws")) +
                     ":\nuncaught exception std::out_of_range: too far\n"},
      {"throws_an_int",
       "failed at " + position_of(fixture("throws_an_int")) + ":\nuncaught exception int\n"},
      {"swallows_its_failure", "failed at runtime/case_execution_test.cpp:" +
                                   std::to_string(execution_fixture::kSwallowedLine) +
                                   ":17:\nswallowed\n"},
      {"fails_in_a_started_thread", ":\nin the thread\n"},
  };
  for (const auto& [name, report] : cases) {
    RecordingHost host;
    SUITE_CHECK(run(name, host).failures.failed(), name, " did not fail");
    const std::string reports = with_gcc_positions(host.reports());
    SUITE_CHECK(reports.find(report) != std::string::npos, name, " reported: ", reports);
  }
}

SUITE_TEST(the_host_hears_of_the_first_failure_and_the_first_holding_the_text) {
  RecordingHost host;
  const Ran ran = run("must_fail_text", host);
  SUITE_CHECK_EQ(host.recorded, (std::vector<std::string>{"hay", "hay needle hay"}));
  SUITE_CHECK_EQ(ran.failures.first_message(), "hay");
  SUITE_CHECK(ran.failures.expected_text_seen());
}

SUITE_TEST(a_thread_that_fails_after_its_case_ended_fails_late) {
  RecordingHost host;
  const auto running = std::make_shared<RunningCase>(fixture("passes"), host);
  std::atomic<bool> ended = false;
  std::thread thread;
  {
    const WorkingFor working(running);
    thread = suite::start_thread([&ended] {
      while (!ended.load()) std::this_thread::yield();
      suite::fatal("too late");
    });
  }
  running->end();
  ended.store(true);
  thread.join();
  SUITE_CHECK(host.late.starts_with("\nthread of case 'execution_fixture::passes' failed after "
                                    "the case ended\n\nthread "),
              "late failure: ", host.late);
  SUITE_CHECK(host.late.find(":\ntoo late\n") != std::string::npos, "late failure: ", host.late);
  SUITE_CHECK(!running->failures().failed());
}

SUITE_TEST(a_benchmark_is_measured_or_fails_as_a_test_does) {
  const Duration limit{0, 1'000'000};
  RecordingHost host;
  const Ran measured = run("takes_some_time", host, limit);
  SUITE_CHECK(measured.end.measured);
  SUITE_CHECK_GT(measured.end.figures.median, 0u);
  SUITE_CHECK(measured.end.figures.megabytes_per_second.has_value());

  RecordingHost closure_host;
  const Ran failed = run("fails_in_its_closure", closure_host, limit);
  SUITE_CHECK(failed.failures.failed());
  SUITE_CHECK(!failed.end.measured);
  SUITE_CHECK(closure_host.reports().find(":\nclosure failed\n") != std::string::npos,
              "reports: ", closure_host.reports());

  RecordingHost empty_host;
  SUITE_CHECK_EQ(run("never_iterates", empty_host, limit).end.bench_error,
                 "the benchmark did not call Bencher::iter");

  // A run that does not measure benchmarks hands them over as tests, whose
  // closure runs once.
  RecordingHost test_host;
  const Ran as_test = run("bench", test_host, limit, CaseKind::test);
  SUITE_CHECK(!as_test.failures.failed(), "reports: ", test_host.reports());
  SUITE_CHECK(!as_test.end.measured);
}

}  // namespace
}  // namespace case_execution
