/*
 * Writes the human-readable console report of listings and runs. ConsoleReportWriter builds each
 * piece as text and writes and flushes it at once, and its public methods end by returning
 * output_status(). PrettyReportWriter gives one line per case, while TerseReportWriter gives one
 * progress character per case and a count every 88 characters. The look of each outcome comes from
 * a table indexed by CaseOutcome. run_finish writes the output of the chosen cases, then their
 * sorted names, then the summary.
 */
#include "report/console_report.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>

#include "platform/number_format.hpp"
#include "platform/utf8.hpp"
#include "report/bench_text.hpp"

namespace suite {
namespace {

// Palette indices handed to the output together with coloured text.
constexpr std::uint32_t kRed = 1;
constexpr std::uint32_t kGreen = 2;
constexpr std::uint32_t kYellow = 3;
constexpr std::uint32_t kCyan = 6;

// The terse report breaks its line after this many progress characters.
constexpr std::size_t kProgressLineLength = 88;

// How the console shows one outcome.
struct OutcomeStyle {
  std::string_view status;    // the status text of a case line
  std::uint32_t colour;       // of the status text and the progress character
  std::string_view progress;  // the terse report's character
};

// Indexed by CaseOutcome. A measured benchmark has no progress character:
// the terse report writes its whole line, since its figures are the point.
constexpr OutcomeStyle kOutcomeStyles[] = {
    {"ok", kGreen, "."},
    {"FAILED", kRed, "F"},
    {"FAILED (time limit exceeded)", kRed, "F"},
    {"ignored", kYellow, "i"},
    {"bench", kCyan, ""},
};
// The rows must follow the enumerators' order. This check catches a table whose length differs
// from measured + 1.
static_assert(std::size(kOutcomeStyles) == static_cast<std::size_t>(CaseOutcome::measured) + 1);

const OutcomeStyle& style_of(CaseOutcome outcome) {
  return kOutcomeStyles[static_cast<std::size_t>(outcome)];
}

// "1 {word}", or "{count} {word}s" for any other count.
void append_count(std::string& out, std::size_t count, std::string_view word) {
  append_decimal(out, count);
  out += ' ';
  out += word;
  // Zero takes the plural too, as in "0 tests".
  if (count != 1) out += 's';
}

// The results of `tally` that ended with `outcome`, in finishing order.
std::vector<const CaseResult*> results_with(const RunTally& tally, CaseOutcome outcome) {
  std::vector<const CaseResult*> results;
  for (const CaseResult& result : tally.results())
    if (result.outcome == outcome) results.push_back(&result);
  return results;
}

}  // namespace

// Flushing each piece shows progress while cases run. The write's result is dropped here, and the
// public methods report output_status() instead.
void ConsoleReportWriter::write_piece(std::string_view text) { output_.write_and_flush(text); }

void ConsoleReportWriter::write_colored(std::string_view text, std::uint32_t colour) {
  if (settings_.color) {
    output_.write_colored_and_flush(text, colour);
  } else {
    write_piece(text);
  }
}

void ConsoleReportWriter::write_case_name(const TestCase& test_case) {
  line_ = "test ";
  line_ += test_case.name;
  // Only benchmark names are padded to name_width, so that their figures line up. A 5-character
  // name with name_width 12 gets 7 spaces.
  if (test_case.kind == CaseKind::benchmark && test_case.name.size() < settings_.name_width)
    line_.append(settings_.name_width - test_case.name.size(), ' ');
  line_ += " ... ";
  write_piece(line_);
}

void ConsoleReportWriter::write_case_status(const CaseResult& result) {
  const OutcomeStyle& style = style_of(result.outcome);
  std::string status(style.status);
  const std::string_view reason = result.test_case.ignore_reason;
  // The ignore reason is appended after a comma as lossy UTF-8 and is shown in the status colour.
  if (result.outcome == CaseOutcome::ignored && !reason.empty()) {
    status += ", ";
    append_lossy_utf8(status, reason);
  }
  write_colored(status, style.colour);

  if (result.outcome == CaseOutcome::measured) {
    std::string figures = ": ";
    append_bench_text(figures, result.bench);
    write_piece(figures);
  }
  const std::optional<TimeLimits>& limits = settings_.time_limits;
  // A time is shown only when time limits are set, show_times is on and the case has its own time.
  // write_case_time dereferences time_limits and relies on this check.
  if (limits && limits->show_times && result.exec_time) {
    write_case_time(result.test_case, *result.exec_time);
  }
  write_piece("\n");
}

void ConsoleReportWriter::write_case_time(const TestCase& test_case, Duration time) {
  std::string text = " <";
  // Three decimals, so 0.25 seconds shows as " <0.250s>".
  append_fixed(text, time.as_seconds(), 3);
  text += "s>";
  const TimeBand& band = time_band_of(test_case, *settings_.time_limits);
  // critical_after is tested first, so a time past both thresholds is red, not yellow. With
  // warn_after at 60 s and critical_after at 120 s, 90 s is yellow and 130 s is red.
  if (time >= band.critical_after) {
    write_colored(text, kRed);
  } else if (time >= band.warn_after) {
    write_colored(text, kYellow);
  } else {
    write_piece(text);
  }
}

void ConsoleReportWriter::write_case_text(const CaseResult& result) {
  std::string text = "---- ";
  text += result.test_case.name;
  text += " stdout ----\n";
  // The output is stored as bytes, so invalid UTF-8 in it is replaced before it is written.
  append_lossy_utf8(text, result.output);
  write_piece(text);
  if (!result.message.empty()) {
    std::string note = "note: ";
    append_lossy_utf8(note, result.message);
    note += '\n';
    write_piece(note);
  }
  write_piece("\n");
}

void ConsoleReportWriter::write_block(std::string_view title,
                                      std::vector<const CaseResult*> cases) {
  std::string header = "\n";
  header += title;
  header += ":\n";
  write_piece(header);

  const auto has_text = [](const CaseResult* result) {
    return !result->output.empty() || !result->message.empty();
  };
  // The blank line and the texts appear only when at least one case has output or a message, and
  // cases with neither are skipped in this part.
  if (std::ranges::any_of(cases, has_text)) {
    write_piece("\n");
    for (const CaseResult* result : cases | std::views::filter(has_text)) {
      write_case_text(*result);
    }
  }

  // The title is written again before the names. Sorting the by-value copy orders the names while
  // the texts above kept finishing order, and the tally is left as it was.
  write_piece(header);
  std::ranges::sort(cases, {}, [](const CaseResult* result) { return result->test_case.name; });
  for (const CaseResult* result : cases) {
    std::string line = "    ";
    line += result->test_case.name;
    line += '\n';
    write_piece(line);
  }
}

IoResult<> ConsoleReportWriter::case_listed(const TestCase& test_case) {
  line_ = test_case.name;
  line_ += ": ";
  line_ += case_kind_word(test_case.kind);
  line_ += '\n';
  write_piece(line_);
  return output_status();
}

IoResult<> ConsoleReportWriter::run_start(std::size_t case_count,
                                          std::optional<std::uint64_t> shuffle_seed) {
  std::string header = "\nrunning ";
  append_count(header, case_count, "test");
  if (shuffle_seed) {
    header += " (shuffle seed: ";
    append_decimal(header, *shuffle_seed);
    header += ')';
  }
  header += '\n';
  write_piece(header);
  return output_status();
}

IoResult<> ConsoleReportWriter::case_timeout(const TestCase& test_case) {
  std::string line = "test ";
  line += test_case.name;
  line += " has been running for over 60 seconds\n";
  write_piece(line);
  return output_status();
}

IoResult<bool> ConsoleReportWriter::run_finish(const RunTally& tally) {
  // Passed cases are listed only when show_output is set; failures of either kind are listed
  // whenever there are any.
  if (settings_.show_output) {
    write_block("successes", results_with(tally, CaseOutcome::passed));
  }
  if (std::vector failures = results_with(tally, CaseOutcome::failed); !failures.empty()) {
    write_block("failures", std::move(failures));
  }
  if (std::vector too_slow = results_with(tally, CaseOutcome::time_limit_exceeded);
      !too_slow.empty()) {
    write_block("failures (time limit exceeded)", std::move(too_slow));
  }
  write_summary(tally);
  SUITE_TRY(output_status());
  // An output error is returned ahead of the run's success value.
  return tally.success();
}

void ConsoleReportWriter::write_summary(const RunTally& tally) {
  write_piece("\ntest result: ");
  const bool success = tally.success();
  write_colored(success ? "ok" : "FAILED", success ? kGreen : kRed);

  std::string counts = ". ";
  append_decimal(counts, tally.passed());
  counts += " passed; ";
  append_decimal(counts, tally.failed());
  counts += " failed; ";
  append_decimal(counts, tally.ignored());
  counts += " ignored; ";
  append_decimal(counts, tally.measured());
  counts += " measured; ";
  append_decimal(counts, tally.filtered_out);
  counts += " filtered out";
  write_piece(counts);

  if (tally.elapsed) {
    std::string finished = "; finished in ";
    append_fixed(finished, tally.elapsed->as_seconds(), 2);
    finished += 's';
    write_piece(finished);
  }
  write_piece("\n\n");
}

IoResult<> PrettyReportWriter::listing_finish(const ListingCounts& counts) {
  // The blank line separates the listed cases from the counts and is left out when nothing was
  // listed.
  if (counts.tests != 0 || counts.benchmarks != 0) write_piece("\n");
  std::string line;
  append_count(line, counts.tests, "test");
  line += ", ";
  append_count(line, counts.benchmarks, "benchmark");
  line += '\n';
  write_piece(line);
  return output_status();
}

IoResult<> PrettyReportWriter::case_start(const TestCase& test_case) {
  // With several threads, results arrive in another order than starts, so
  // each result line names its case itself.
  if (!settings().multithreaded) write_case_name(test_case);
  return output_status();
}

IoResult<> PrettyReportWriter::case_result(const CaseResult& result) {
  // Written here instead of in case_start, because with several threads a result line must name
  // its own case.
  if (settings().multithreaded) write_case_name(result.test_case);
  write_case_status(result);
  return output_status();
}

IoResult<> TerseReportWriter::run_start(std::size_t case_count,
                                        std::optional<std::uint64_t> shuffle_seed) {
  // Kept as the denominator of the progress counts.
  total_ = case_count;
  return ConsoleReportWriter::run_start(case_count, shuffle_seed);
}

IoResult<> TerseReportWriter::case_result(const CaseResult& result) {
  ++results_written_;
  // A benchmark's progress string is empty, so it writes its whole line instead.
  if (result.outcome == CaseOutcome::measured) {
    write_case_name(result.test_case);
    write_case_status(result);
  } else {
    write_progress(result.outcome);
  }
  return output_status();
}

void TerseReportWriter::write_progress(CaseOutcome outcome) {
  const OutcomeStyle& style = style_of(outcome);
  write_colored(style.progress, style.colour);
  // After every 88th character the line ends with the results so far over the total, such as "
  // 88/200". Benchmarks add no characters, so results_written_ can run ahead of
  // characters_written_.
  if (++characters_written_ % kProgressLineLength != 0) return;
  std::string count = " ";
  append_decimal(count, results_written_);
  count += '/';
  append_decimal(count, total_);
  count += '\n';
  write_piece(count);
}

}  // namespace suite
