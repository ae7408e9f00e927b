// What cases do to their processes, and what the run does about it: no
// process that a case starts outlives the run, whether it ends normally,
// by a signal, by a case's time limit or by a failed write; descriptors,
// allocation failures and signal dispositions are a plain program's; a
// worker that cannot be started leaves the cases to the others.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <suite/suite.hpp>

#include "test_support/test_files.hpp"
#include "tests/case_reports.hpp"

namespace processes_end_to_end {
using namespace suite;
using namespace suite::testing;
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kFixtureCases = 11;
const std::string kBacktraceNote = "note: run with SUITE_BACKTRACE=1 to display a backtrace\n";

Outcome run_processes(const std::string& threads, std::vector<std::string> arguments,
                      Environment environment = {}) {
  Invocation invocation;
  invocation.executable = FIXTURE_PROCESSES;
  invocation.arguments = {"--test-threads", threads};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment = std::move(environment);
  return run_gated(invocation);
}

// The process ids of every "started: {pid} {pid} {pid}" line in `text`.
std::vector<pid_t> started_processes(const std::string& text) {
  static const std::regex started_line(R"(started: ([0-9]+) ([0-9]+) ([0-9]+)\n)");
  std::vector<pid_t> pids;
  for (std::sregex_iterator match(text.begin(), text.end(), started_line), end; match != end;
       ++match) {
    for (int group = 1; group <= 3; ++group) pids.push_back(std::stoi((*match)[group]));
  }
  return pids;
}

// `text` with the process ids of its "started:" lines written as "{pids}".
std::string with_started_processes_hidden(const std::string& text) {
  static const std::regex started_line(R"(started: [0-9]+ [0-9]+ [0-9]+\n)");
  return std::regex_replace(text, started_line, "started: {pids}\n");
}

// Checks that none of `started` (which a run of `what` printed, three
// for each of its `cases`) nor anything else the run left behind lives.
void expect_all_gone(const OrphanCollector& orphans, const std::vector<pid_t>& started,
                     std::size_t cases, const std::string& what) {
  const std::vector<std::string> survivors = orphans.survivors();
  SUITE_CHECK(survivors.empty(), what, ": left ", survivors);
  SUITE_CHECK(started.size() == 3 * cases, what, ": started ", started);
  for (const pid_t pid : started)
    SUITE_CHECK(!process_exists(pid), "process ", pid, " lives after ", what);
}

SUITE_TEST(nothing_that_cases_start_outlives_the_run) {
  const OrphanCollector orphans;
  const CaseReports cases = {
      {"started::leaves_more_processes_behind", {"ok", "started: {pids}\n", ""}},
      {"started::leaves_processes_behind", {"ok", "started: {pids}\n", ""}},
  };
  for (const Environment& environment : {Environment{}, Environment{{"SUITE_ISOLATE", "1"}}}) {
    for (const char* threads : {"1", "2"}) {
      const std::string what = std::string(threads) + " threads" +
                               (environment.empty() ? "" : ", isolated");
      const Outcome outcome = run_processes(threads, {"--show-output", "started::leaves"},
                                            environment);
      const std::string report = with_started_processes_hidden(outcome.out);
      SUITE_CHECK(report == pretty_report(pretty_result_order(report), cases,
                                          kFixtureCases - cases.size(), true),
                  what, ":\n", report);
      SUITE_CHECK(outcome.exit_status == 0, what, ": exit status ", outcome.exit_status);
      expect_all_gone(orphans, started_processes(outcome.out), cases.size(), what);
    }
  }
}

// The "started:" lines of the files that `count` hanging cases write into
// `directory` before they wait, once all are there; nothing when they are
// not there after 30 seconds.
std::optional<std::string> wait_for_hanging_cases(const TemporaryDirectory& directory,
                                                  std::size_t count) {
  const std::string names[] = {"hangs_after_starting_processes", "hangs_beside_the_other"};
  for (int round = 0; round < 3000; ++round) {
    std::string lines;
    std::size_t ready = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string path = directory.path(names[i]);
      if (std::filesystem::exists(path)) {
        lines += read_file(path);
        ++ready;
      }
    }
    if (ready == count) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

SUITE_TEST(a_signal_that_ends_the_run_ends_everything_its_cases_started) {
  const OrphanCollector orphans;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    for (const std::size_t threads : {1, 2}) {
      const std::string what =
          std::string(sigabbrev_np(signal_number)) + " on " + std::to_string(threads) + " threads";
      const TemporaryDirectory directory;
      std::string started;
      Invocation invocation;
      invocation.executable = FIXTURE_PROCESSES;
      invocation.arguments = {"--test-threads", std::to_string(threads), "--include-ignored",
                              "started::hangs"};
      invocation.environment = {{"FIXTURE_READY_DIRECTORY", directory.path("")}};
      invocation.while_running = [&](pid_t run) {
        const std::optional<std::string> lines = wait_for_hanging_cases(directory, threads);
        SUITE_CHECK(lines.has_value(), what, ": the hanging cases did not tell that they wait");
        started = lines.value_or("");
        kill(run, signal_number);
      };
      const Outcome outcome = run_gated(invocation);
      SUITE_CHECK(outcome.signal == signal_number, what, ": ended by signal ", outcome.signal);
      // On one thread the line of the case that runs has begun.
      SUITE_CHECK(outcome.out == (threads == 1 ? "\nrunning 2 tests\ntest "
                                                 "started::hangs_after_starting_processes ... "
                                               : "\nrunning 2 tests\n"),
                  what, ":\n", outcome.out);
      expect_all_gone(orphans, started_processes(started), threads, what);
    }
  }
}

SUITE_TEST(a_case_over_its_time_limit_is_killed_with_everything_it_started) {
  const OrphanCollector orphans;
  const CaseReports cases = {
      {"started::hangs_after_starting_processes",
       {"failed", "started: {pids}\n", "the case's process was killed after 1 seconds"}},
      {"started::leaves_processes_behind", {"ok", "started: {pids}\n", ""}},
  };
  for (const char* threads : {"1", "2"}) {
    const Outcome outcome = run_processes(
        threads,
        {"--show-output", "--include-ignored", "--exact", "started::hangs_after_starting_processes",
         "started::leaves_processes_behind"},
        {{"SUITE_CASE_TIME_LIMIT", "1"}});
    const std::string report = with_started_processes_hidden(outcome.out);
    SUITE_CHECK(report == pretty_report(pretty_result_order(report), cases,
                                        kFixtureCases - cases.size(), true),
                threads, " threads:\n", report);
    SUITE_CHECK_EQ(outcome.exit_status, 101);
    expect_all_gone(orphans, started_processes(outcome.out), cases.size(),
                    std::string(threads) + " threads");
  }
}

SUITE_TEST(descriptors_are_a_plain_programs_even_after_a_case_closed_them_all) {
  const CaseReports cases = {
      {"descriptors::first_open_gets_3", {"ok", "first open: 3\n", ""}},
      // A must-fail case that passes: its report is its output.
      {"descriptors::opens_a_file_after_closefrom_3",
       {"ok",
        "opened descriptor 3\n"
        "\nthread 'descriptors::opens_a_file_after_closefrom_3' ({tid}) failed at "
        "tests/fixtures/processes.cpp:130:15:\nfailed after closing every descriptor above 2\n" +
            kBacktraceNote,
        ""}},
      {"descriptors::runs_after_the_descriptors_were_closed", {"ok", "still captured\n", ""}},
  };
  const TemporaryDirectory directory;
  const std::string user_file = directory.path("user");
  // The first case of a worker is its first case; isolated, every case is.
  for (const char* isolate : {"0", "1"}) {
    for (const char* threads : {"1", "2"}) {
      const std::string what = std::string(threads) + " threads, SUITE_ISOLATE=" + isolate;
      const Outcome outcome =
          run_processes(threads, {"--show-output", "descriptors::"},
                        {{"SUITE_ISOLATE", isolate}, {"FIXTURE_USER_FILE", user_file}});
      SUITE_CHECK(outcome.out == pretty_report(pretty_result_order(outcome.out), cases,
                                               kFixtureCases - cases.size(), true),
                  what, ":\n", outcome.out);
      SUITE_CHECK(outcome.exit_status == 0, what, ": exit status ", outcome.exit_status);
      const std::string user_lines = read_file(user_file);
      SUITE_CHECK(user_lines == "the case's own line\n", what, ": the case's file holds\n",
                  user_lines);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' operator new ends the process instead of throwing; the
// fixture leaves that part out.
const std::string kAllocationOutput = "new (std::nothrow) returned null\n";
#else
const std::string kAllocationOutput = "new threw std::bad_alloc\nnew (std::nothrow) returned null\n";
#endif

// The sanitizers' allocators fail a request they cannot serve only when
// told to.
const Environment kMayReturnNull = {{"ASAN_OPTIONS", "allocator_may_return_null=1"},
                                    {"TSAN_OPTIONS", "allocator_may_return_null=1"}};

// `out` without the warnings that a sanitizer's allocator writes on
// standard error, which the case's output rightly holds, when a request
// fails.
std::string without_allocator_warnings(const std::string& out) {
  static const std::regex warning(
      "==[0-9]+==WARNING: [A-Za-z]+Sanitizer failed to allocate 0x[0-9a-f]+ bytes\n");
  return std::regex_replace(out, warning, "");
}

SUITE_TEST(allocation_failures_and_signal_dispositions_in_a_case_are_a_plain_programs) {
  const CaseReports cases = {
      {"resources::allocation_failures_reach_the_case", {"ok", kAllocationOutput, ""}},
      {"resources::started_programs_get_default_signal_dispositions", {"ok", "", ""}},
  };
  const Outcome outcome = run_processes("2", {"--show-output", "resources::"}, kMayReturnNull);
  const std::string report = without_allocator_warnings(outcome.out);
  SUITE_CHECK_EQ(report, pretty_report(pretty_result_order(report), cases,
                                       kFixtureCases - cases.size(), true));
  SUITE_CHECK_EQ(outcome.err, "");
  SUITE_CHECK_EQ(outcome.exit_status, 0);

  // The run's process drops its new-handler while it runs a case itself.
  const std::string allocation = "resources::allocation_failures_reach_the_case";
  const Outcome in_process = run_processes(
      "2", {"--show-output", "--force-run-in-process", "--exact", allocation}, kMayReturnNull);
  SUITE_CHECK_EQ(
      without_allocator_warnings(in_process.out),
      pretty_report({allocation}, {{allocation, cases.at(allocation)}}, kFixtureCases - 1, true));
  SUITE_CHECK_EQ(in_process.exit_status, 0);
}

SUITE_TEST(in_its_process_the_run_gives_what_a_case_starts_default_signal_dispositions) {
  const std::string dispositions = "resources::started_programs_get_default_signal_dispositions";
  const Outcome outcome =
      run_processes("1", {"--force-run-in-process", "--exact", dispositions});
  SUITE_CHECK_EQ(outcome.out, pretty_report({dispositions}, {{dispositions, {"ok", "", ""}}},
                                            kFixtureCases - 1, false));
  SUITE_CHECK_EQ(outcome.exit_status, 0);
}

// The process id and count that each isolation case printed.
std::map<std::string, std::pair<std::string, std::string>> counted_cases(const std::string& out) {
  static const std::regex block(
      R"(---- (isolation::\w+) stdout ----\nprocess ([0-9]+) has run ([0-9]+) counting cases\n)");
  std::map<std::string, std::pair<std::string, std::string>> counted;
  for (std::sregex_iterator match(out.begin(), out.end(), block), end; match != end; ++match)
    counted[(*match)[1]] = {(*match)[2], (*match)[3]};
  return counted;
}

SUITE_TEST(isolated_cases_each_see_a_fresh_process) {
  for (const char* threads : {"1", "2"}) {
    const auto isolated = counted_cases(
        run_processes(threads, {"--show-output", "isolation::"}, {{"SUITE_ISOLATE", "1"}}).out);
    SUITE_ASSERT(isolated.size() == 2u, threads, " threads: ", isolated);
    SUITE_CHECK_EQ(isolated.at("isolation::counts_first").second, "1");
    SUITE_CHECK_EQ(isolated.at("isolation::counts_second").second, "1");
    SUITE_CHECK_NE(isolated.at("isolation::counts_first").first,
                   isolated.at("isolation::counts_second").first);
  }
  // Without isolation, cases share their worker as they would one process.
  const auto shared = counted_cases(run_processes("1", {"--show-output", "isolation::"}).out);
  SUITE_ASSERT_EQ(shared.size(), 2u);
  SUITE_CHECK_EQ(shared.at("isolation::counts_second").second, "2");
  SUITE_CHECK_EQ(shared.at("isolation::counts_first").first,
                 shared.at("isolation::counts_second").first);
}

SUITE_TEST(a_worker_that_cannot_be_started_leaves_the_cases_to_the_others) {
  // ASan wants its runtime first among the libraries; the preloaded one
  // refuses only fork, which the sanitizers' runtimes do not need.
  const Environment preloaded = {{"LD_PRELOAD", FIXTURE_REFUSE_FORK},
                                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  const Outcome none = run_processes("2", {"isolation::"}, preloaded);
  SUITE_CHECK_EQ(none.out, "\nrunning 2 tests\n");
  SUITE_CHECK(std::regex_match(none.err, std::regex("\nthread 'main' \\(\\{tid\\}\\) failed at "
                                                    "driver/supervisor\\.cpp:[0-9]+:[0-9]+:\n"
                                                    "could not start a worker process: Resource "
                                                    "temporarily unavailable \\(os error 11\\)\n" +
                                                    kBacktraceNote)),
              "standard error\n", none.err);
  SUITE_CHECK_EQ(none.exit_status, 101);

  // One worker runs both cases, one after the other.
  Environment one_fork = preloaded;
  one_fork.emplace_back("FIXTURE_FORKS_ALLOWED", "1");
  const Outcome one = run_processes("2", {"--show-output", "isolation::"}, one_fork);
  const auto counted = counted_cases(one.out);
  SUITE_ASSERT(counted.size() == 2u, "the report\n", one.out);
  SUITE_CHECK_EQ(counted.at("isolation::counts_first").first,
                 counted.at("isolation::counts_second").first);
  SUITE_CHECK_EQ(one.err, "");
  SUITE_CHECK_EQ(one.exit_status, 0);
}

// ThreadSanitizer's runtime writes where the file-size limit stops it.
#ifndef __SANITIZE_THREAD__
// Whether `text` is lines "test {name} ... ok" of the cases that the
// file-size test runs, the last one cut anywhere.
bool holds_result_lines(const std::string& text) {
  static const std::regex line(
      R"(test (isolation::counts_(first|second)|started::leaves_(more_)?processes_behind) \.\.\. ok\n)");
  std::string rest = text;
  for (std::smatch match; std::regex_search(rest, match, line, std::regex_constants::match_continuous);)
    rest = match.suffix();
  return std::ranges::any_of(
      std::vector<std::string>{"test isolation::counts_first ... ok\n",
                               "test isolation::counts_second ... ok\n",
                               "test started::leaves_more_processes_behind ... ok\n",
                               "test started::leaves_processes_behind ... ok\n"},
      [&](const std::string& whole) { return whole.starts_with(rest); });
}

SUITE_TEST(a_report_that_outgrows_its_file_ends_the_run_and_everything_it_started) {
  const OrphanCollector orphans;
  const TemporaryDirectory directory;
  Invocation invocation;
  invocation.executable = FIXTURE_PROCESSES;
  invocation.arguments = {"--test-threads", "2", "isolation::", "started::leaves"};
  invocation.environment = {{"FIXTURE_READY_DIRECTORY", directory.path("")}};
  invocation.output = OutputTarget::file;
  invocation.output_path = directory.path("report");
  // The write stops in the third case's line: at least one of the first
  // three cases started processes.
  const std::string header = "\nrunning 4 tests\n";
  const std::size_t limit = header.size() + 100;
  invocation.limit = ResourceLimit{RLIMIT_FSIZE, limit};
  const Outcome outcome = run_gated(invocation);
  const std::string report = read_file(invocation.output_path);
  SUITE_CHECK_EQ(report.size(), limit);
  SUITE_CHECK(report.starts_with(header) && holds_result_lines(report.substr(header.size())),
              "the report\n", report);
  SUITE_CHECK_EQ(outcome.err,
                 "error: io error when listing tests: Os { code: 27, kind: FileTooLarge, "
                 "message: \"File too large\" }\n");
  SUITE_CHECK_EQ(outcome.exit_status, 101);
  std::string started;
  for (const char* name : {"leaves_more_processes_behind", "leaves_processes_behind"})
    started += read_file(directory.path(name));
  SUITE_CHECK(!started.empty());
  SUITE_CHECK_EQ(orphans.survivors(), std::vector<std::string>());
  for (const pid_t pid : started_processes(started))
    SUITE_CHECK(!process_exists(pid), "process ", pid, " lives after the run");
}
#endif

}  // namespace
}  // namespace processes_end_to_end
