/*
 * Turns the program's argument list into a CommandLineOutcome: a refusal with its message, a
 * usage-shown result, or the accepted RunOptions. read_command_line drops the program name, splits
 * the rest with split_arguments and shows usage when help was given. Otherwise an Interpreter
 * reads the split options step by step into a RunOptions, consulting environment variables along
 * the way, and returns the first refusal. The options behind -Z are refused unless the gate is
 * open, and the gate needs both -Z and the bootstrap variable.
 */
#include "command_line/command_line.hpp"

#include <optional>

#include "command_line/argument_split.hpp"
#include "command_line/environment_settings.hpp"
#include "command_line/number_rule.hpp"
#include "command_line/usage_text.hpp"
#include "platform/standard_output.hpp"

namespace suite {
namespace {

using enum OptionId;

// The texts of `parts` one after the other.
template <typename... Parts>
std::string concat(const Parts&... parts) {
  // Each part goes through string_view, so literals, std::string and views mix freely, as in
  // concat("(was ", name, ")").
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

// The refusal of a gated option or format while the gate is closed.
std::string nightly_only(std::string_view what, std::string_view name) {
  // nightly_only("flag", "fail-fast") gives: The "fail-fast" flag is only accepted on the nightly
  // compiler with -Z unstable-options.
  return concat("The \"", name, "\" ", what,
                " is only accepted on the nightly compiler with -Z unstable-options");
}

// The gated flags, in the order in which they are checked.
constexpr OptionId kGatedFlags[] = {force_run_in_process, exclude_must_fail, fail_fast,
                                    report_time, ensure_time};

// The value of one option, as the --color and --format values are chosen.
template <typename Value>
struct NamedValue {
  // Compared exactly with the typed value, so matching is case-sensitive.
  std::string_view name;
  Value value;
};

// "Auto" or an empty value matches nothing and is refused.
constexpr NamedValue<ColorMode> kColorModes[] = {
    {"auto", ColorMode::automatic},
    {"always", ColorMode::always},
    {"never", ColorMode::never},
};

// json and junit are accepted here but are refused later in read_report_format unless the gate is
// open.
constexpr NamedValue<ReportFormat> kReportFormats[] = {
    {"pretty", ReportFormat::pretty},
    {"terse", ReportFormat::terse},
    {"json", ReportFormat::json},
    {"junit", ReportFormat::junit},
};

// Linear search in table order, returning a pointer into the constant table, or nullptr when no
// name matches.
template <typename Value, std::size_t N>
const Value* find_named(const NamedValue<Value> (&table)[N], std::string_view name) {
  for (const auto& entry : table)
    if (entry.name == name) return &entry.value;
  return nullptr;
}

// A refusal of the command line, or nothing when a step accepts its part.
using Refusal = std::optional<Rejected>;

// The interpretation of split arguments, step by step; the first refusal is
// the outcome.
class Interpreter {
 public:
  // split_ is only a reference, so the SplitArguments must outlive the Interpreter. The gate
  // counts as open whenever -Z was given, whatever its value; check_gate then requires the right
  // value and the bootstrap variable.
  explicit Interpreter(const SplitArguments& split)
      : split_(split), gate_open_(split.given(unstable)) {}

  CommandLineOutcome run() {
    // In the order of their refusals and of the environment variables that
    // they read, since a malformed value is fatal.
    if (Refusal refusal = check_gate()) return std::move(*refusal);
    // This step has no refusal; it reads time variables only when a timing flag was given.
    read_time_limits();
    if (Refusal refusal = read_shuffle()) return std::move(*refusal);
    if (Refusal refusal = read_shuffle_seed()) return std::move(*refusal);
    read_flags();
    if (Refusal refusal = read_ignored_mode()) return std::move(*refusal);
    read_capture();
    if (Refusal refusal = read_thread_count()) return std::move(*refusal);
    if (Refusal refusal = read_color_mode()) return std::move(*refusal);
    if (Refusal refusal = read_report_format()) return std::move(*refusal);
    // The warning comes only after every step has accepted, so a refused command line prints none.
    if (split_.given(logfile)) {
      // The warning is advice; failing to write it changes nothing.
      (void)write_standard_error("warning: `--logfile` is deprecated");
    }
    // options_ is moved out, so an Interpreter is meant for a single run.
    return Accepted{std::move(options_)};
  }

 private:
  // -Z takes only "unstable-options", and only with the bootstrap
  // variable; without it, the gated flags are refused.
  Refusal check_gate() {
    // With -Z, a value other than exactly "unstable-options" is refused. For example,
    // "-Z=unstable-options" gives the value "=unstable-options".
    if (gate_open_) {
      if (!bootstrap_variable_present())
        return Rejected{"the option `Z` is only accepted on the nightly compiler"};
      if (split_.value(unstable) != "unstable-options")
        return Rejected{"Unrecognized option to `Z`"};
      return std::nullopt;
    }
    // Checked in kGatedFlags order, not command-line order, so "--ensure-time --report-time"
    // reports report-time.
    for (const OptionId id : kGatedFlags)
      if (split_.given(id)) return Rejected{nightly_only("flag", option_spec(id).long_name)};
    return std::nullopt;
  }

  void read_time_limits() {
    // Either flag builds the limits. The argument tells the environment reader whether
    // --ensure-time was given, and show_times follows --report-time alone.
    if (split_.given(report_time) || split_.given(ensure_time)) {
      options_.time_limits = time_limits_from_environment(split_.given(ensure_time));
      options_.time_limits->show_times = split_.given(report_time);
    }
  }

  Refusal read_shuffle() {
    // --shuffle is gated here rather than in kGatedFlags. The shuffle variable is consulted only
    // with the gate open and is otherwise ignored without a refusal.
    if (split_.given(shuffle) && !gate_open_) return Rejected{nightly_only("flag", "shuffle")};
    options_.shuffle_order = split_.given(shuffle) || (gate_open_ && shuffle_from_environment());
    return std::nullopt;
  }

  Refusal read_shuffle_seed() {
    // Without the flag, the seed comes from the environment only when the gate is open. With the
    // flag, the variable is never read, so a malformed value there cannot refuse the line.
    if (!split_.given(shuffle_seed)) {
      if (gate_open_) options_.order_seed = shuffle_seed_from_environment();
      return std::nullopt;
    }
    if (!gate_open_) return Rejected{nightly_only("option", "shuffle-seed")};
    // An empty value and "abc" both fail to parse, with different error texts; the parse error
    // text is quoted in the message.
    const auto seed = parse_number(split_.value(shuffle_seed));
    if (!seed) {
      return Rejected{concat("argument for --shuffle-seed must be a number (error: ",
                             number_error_text(seed.error()), ")")};
    }
    options_.order_seed = *seed;
    return std::nullopt;
  }

  // The options that are taken as they are, never refused.
  void read_flags() {
    options_.force_in_process = split_.given(force_run_in_process);
    options_.exclude_must_fail = split_.given(exclude_must_fail);
    options_.stop_on_first_failure = split_.given(fail_fast);
    options_.exact_match = split_.given(exact);
    options_.list_only = split_.given(list);
    options_.measure_benchmarks = split_.given(bench);
    // Tests are dropped only for --bench without --test.
    options_.include_tests = !split_.given(bench) || split_.given(test);
    options_.skip_filters = split_[skip].values;
    if (split_.given(logfile)) options_.log_path = split_.value(logfile);
    // -q sets terse here, and read_report_format runs later, so an explicit --format wins over it.
    if (split_.given(quiet)) options_.report_format = ReportFormat::terse;
    // Free arguments become the name filters, in their given order.
    options_.name_filters = split_.free_arguments;
    options_.show_output = split_.given(show_output);
  }

  Refusal read_ignored_mode() {
    // The conflict is checked before either flag sets the mode; otherwise the mode keeps its
    // default.
    if (split_.given(include_ignored) && split_.given(ignored))
      return Rejected{"the options --include-ignored and --ignored are mutually exclusive"};
    if (split_.given(include_ignored)) options_.ignored_mode = IgnoredMode::include;
    if (split_.given(ignored)) options_.ignored_mode = IgnoredMode::only;
    return std::nullopt;
  }

  void read_capture() {
    // By short-circuit, the environment is read only when neither flag was given.
    options_.no_capture = split_.given(nocapture) || split_.given(no_capture) ||
                          no_capture_from_environment();
  }

  Refusal read_thread_count() {
    // Without the flag, thread_count keeps its default; no thread variable is read in this step.
    if (!split_.given(test_threads)) return std::nullopt;
    const auto count = parse_number(split_.value(test_threads));
    if (!count) {
      return Rejected{concat("argument for --test-threads must be a number > 0 (error: ",
                             number_error_text(count.error()), ")")};
    }
    // Zero parses fine and needs its own refusal; "00" and "+0" also end here.
    if (*count == 0) return Rejected{"argument for --test-threads must not be 0"};
    options_.thread_count = *count;
    return std::nullopt;
  }

  Refusal read_color_mode() {
    if (!split_.given(color)) return std::nullopt;
    const std::string_view name = split_.value(color);
    const ColorMode* mode = find_named(kColorModes, name);
    if (mode == nullptr) {
      return Rejected{
          concat("argument for --color must be auto, always, or never (was ", name, ")")};
    }
    options_.color_mode = *mode;
    return std::nullopt;
  }

  // After read_flags, since --format overrides --quiet.
  Refusal read_report_format() {
    if (!split_.given(format)) return std::nullopt;
    const std::string_view name = split_.value(format);
    const ReportFormat* chosen = find_named(kReportFormats, name);
    if (chosen == nullptr) {
      return Rejected{concat("argument for --format must be pretty, terse, json or junit (was ",
                             name, ")")};
    }
    // The name is looked up before the gate is checked, so an unknown name reports the list of
    // formats rather than the gate.
    const bool gated = *chosen == ReportFormat::json || *chosen == ReportFormat::junit;
    if (gated && !gate_open_) return Rejected{nightly_only("format", name)};
    options_.report_format = *chosen;
    return std::nullopt;
  }

  const SplitArguments& split_;
  const bool gate_open_;  // -Z was given
  // Starts as a default RunOptions and is filled in by the steps in run order.
  RunOptions options_;
};

}  // namespace

// arguments[0] is the program name; an empty span is read as a command line without arguments.
CommandLineOutcome read_command_line(std::span<const std::string_view> arguments) {
  const std::span<const std::string_view> options =
      arguments.empty() ? arguments : arguments.subspan(1);
  auto split = split_arguments(options);
  // A split error is returned as it is, before help is looked at, so "--help --bogus" is refused.
  if (!split) return Rejected{std::move(split.error())};
  // Help is handled before any interpretation, so options that a later step would refuse are never
  // checked.
  if (split->given(help)) {
    // The program name is passed on for the usage text, or an empty view when there is none.
    print_usage_text(arguments.empty() ? std::string_view() : arguments.front());
    return UsageShown{};
  }
  return Interpreter(*split).run();
}

}  // namespace suite
