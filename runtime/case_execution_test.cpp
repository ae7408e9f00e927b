#include "runtime/case_execution.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <suite/suite.hpp>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "driver/case_registry.hpp"
#include "test_support/gcc_positions.hpp"

namespace execution_fixture {

SUITE_TEST(passes) {}
// The lines of the failures below, as their reports give them.
constexpr unsigned kAssertionLine = __LINE__ + 2;
SUITE_TEST(fails) {
  SUITE_ASSERT(1 + 1 == 3);
  suite::fatal("never reached");
}
constexpr unsigned kThrowsLine = __LINE__ + 1;
SUITE_TEST(throws) { throw std::out_of_range("too far"); }
SUITE_TEST(throws_an_int) { throw 7; }
constexpr unsigned kSwallowedLine = __LINE__ + 3;
SUITE_TEST(swallows_its_failure) {
  try {
    suite::fatal("swallowed");
  } catch (...) {
  }
}
SUITE_TEST(fails_in_a_started_thread) {
  suite::start_thread([] { suite::fatal("in the thread"); }).join();
}
SUITE_TEST(must_fail_text, SUITE_MUST_FAIL("needle")) {
  try {
    suite::fatal("hay");
  } catch (...) {
  }
  suite::fatal("hay needle hay");
}
SUITE_BENCH(bench, suite::Bencher& bencher) {
  int calls = 0;
  bencher.iter([&] { return ++calls; });
  SUITE_ASSERT_EQ(calls, 1);
}
SUITE_BENCH(takes_some_time, suite::Bencher& bencher) {
  bencher.iter([] {
    for (int i = 0; i < 100; ++i) suite::black_box(i);
  });
  bencher.bytes = 64;  // read when the body has returned
}
SUITE_BENCH(fails_in_its_closure, suite::Bencher& bencher) {
  bencher.iter([] { suite::fatal("closure failed"); });
}
SUITE_BENCH(never_iterates, suite::Bencher&) {}

}  // namespace execution_fixture

namespace suite {
namespace {

const TestCase& fixture(std::string_view name) {
  static const CaseTable table(registered_definitions());
  for (const TestCase& test_case : table.cases()) {
    if (test_case.name == "execution_fixture::" + std::string(name)) return test_case;
  }
  throw std::logic_error("no fixture case " + std::string(name));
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
    text.resize(static_cast<std::size_t>(std::max<ssize_t>(pread(reports_, text.data(), text.size(), 0), 0)));
    return text;
  }

  std::vector<std::string> recorded;
  std::string late;

 private:
  int reports_;
};

// The case `name` run on this thread in `host`.
struct Ran {
  CaseEnd end;
  FailureRecord failures;
};
Ran run(std::string_view name, RecordingHost& host, Duration bench_time_limit = {},
        CaseKind kind = CaseKind::benchmark) {
  TestCase test_case = fixture(name);
  if (kind == CaseKind::test) test_case.kind = kind;
  const auto running = std::make_shared<RunningCase>(test_case, host);
  set_thread_case(running);
  const CaseEnd end = run_case_body(*running, bench_time_limit);
  running->end();
  set_thread_case(nullptr);
  return {end, running->failures()};
}

TEST(CaseExecution, AFailureIsReportedAtItsPositionAndEndsTheBody) {
  RecordingHost host;
  const Ran ran = run("fails", host);
  EXPECT_EQ(ran.failures.first_message(), "assertion failed: 1 + 1 == 3");
  EXPECT_EQ(host.recorded, std::vector<std::string>{"assertion failed: 1 + 1 == 3"});
  EXPECT_NE(host.reports().find("thread 'execution_fixture::fails' ("), std::string::npos);
  EXPECT_NE(with_gcc_positions(host.reports())
                .find(") failed at runtime/case_execution_test.cpp:" +
                      std::to_string(execution_fixture::kAssertionLine) +
                      ":3:\nassertion failed: 1 + 1 == 3\n"),
            std::string::npos)
      << host.reports();
  EXPECT_EQ(host.reports().find("never reached"), std::string::npos);

  RecordingHost passing;
  EXPECT_FALSE(run("passes", passing).failures.failed());
  EXPECT_EQ(passing.reports(), "");
}

TEST(CaseExecution, UncaughtExceptionsAndSwallowedFailuresFailTheCase) {
  const std::string file = "failed at runtime/case_execution_test.cpp:";
  const std::pair<std::string_view, std::string> cases[] = {
      {"throws", file + std::to_string(execution_fixture::kThrowsLine) +
                     ":1:\nuncaught exception std::out_of_range: too far\n"},
      {"throws_an_int",
       file + std::to_string(execution_fixture::kThrowsLine + 1) + ":1:\nuncaught exception int\n"},
      {"swallows_its_failure",
       file + std::to_string(execution_fixture::kSwallowedLine) + ":17:\nswallowed\n"},
      {"fails_in_a_started_thread", ":\nin the thread\n"},
  };
  for (const auto& [name, report] : cases) {
    RecordingHost host;
    EXPECT_TRUE(run(name, host).failures.failed()) << name;
    EXPECT_NE(with_gcc_positions(host.reports()).find(report), std::string::npos)
        << host.reports();
  }
}

TEST(CaseExecution, TheHostHearsOfTheFirstFailureAndTheFirstHoldingTheText) {
  RecordingHost host;
  const Ran ran = run("must_fail_text", host);
  EXPECT_EQ(host.recorded, (std::vector<std::string>{"hay", "hay needle hay"}));
  EXPECT_EQ(ran.failures.first_message(), "hay");
  EXPECT_TRUE(ran.failures.expected_text_seen());
}

TEST(CaseExecution, AThreadThatFailsAfterItsCaseEndedFailsLate) {
  RecordingHost host;
  const TestCase& test_case = fixture("passes");
  const auto running = std::make_shared<RunningCase>(test_case, host);
  set_thread_case(running);
  std::atomic<bool> ended = false;
  std::thread thread = suite::start_thread([&ended] {
    while (!ended.load()) std::this_thread::yield();
    suite::fatal("too late");
  });
  set_thread_case(nullptr);
  running->end();
  ended.store(true);
  thread.join();
  EXPECT_TRUE(host.late.starts_with(
      "\nthread of case 'execution_fixture::passes' failed after the case ended\n\nthread "))
      << host.late;
  EXPECT_NE(host.late.find(":\ntoo late\n"), std::string::npos);
  EXPECT_FALSE(running->failures().failed());
}

TEST(CaseExecution, ABenchmarkIsMeasuredOrFailsAsATestDoes) {
  const Duration limit{0, 1'000'000};
  RecordingHost host;
  const Ran measured = run("takes_some_time", host, limit);
  EXPECT_TRUE(measured.end.measured);
  EXPECT_GT(measured.end.figures.median, 0u);
  EXPECT_TRUE(measured.end.figures.megabytes_per_second.has_value());

  RecordingHost closure_host;
  const Ran failed = run("fails_in_its_closure", closure_host, limit);
  EXPECT_TRUE(failed.failures.failed());
  EXPECT_FALSE(failed.end.measured);
  EXPECT_NE(closure_host.reports().find(":\nclosure failed\n"), std::string::npos);

  RecordingHost empty_host;
  EXPECT_EQ(run("never_iterates", empty_host, limit).end.bench_error,
            "the benchmark did not call Bencher::iter");

  // A run that does not measure benchmarks hands them over as tests, whose
  // closure runs once.
  RecordingHost test_host;
  const Ran as_test = run("bench", test_host, limit, CaseKind::test);
  EXPECT_FALSE(as_test.failures.failed()) << test_host.reports();
  EXPECT_FALSE(as_test.end.measured);
}

}  // namespace
}  // namespace suite
