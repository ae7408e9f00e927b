#pragma once
// The settings taken from environment variables. Each reader reads its
// variable when it is called and at no other time, since a variable that is
// not read cannot fail; malformed values are fatal errors.

#include <cstdint>
#include <optional>
#include <string_view>

#include "command_line/run_options.hpp"

namespace suite {

// Ends the program with the fatal error for the malformed value `value` of
// `variable`: "{variable} is `{value}`, should be {expected}."
[[noreturn]] void fatal_variable_value(const char* variable, std::string_view value,
                                       std::string_view expected);

// The toolchain-bootstrap variable is present (any value opens the way for -Z).
bool bootstrap_variable_present();

// The no-capture variable: absent or "0" keeps capture on.
bool no_capture_from_environment();

// The shuffle variable: absent or "0" keeps table order.
bool shuffle_from_environment();

// The shuffle-seed variable, when present; a value that is not a number is
// a fatal error.
std::optional<std::uint64_t> shuffle_seed_from_environment();

// The three duration bands, each from its variable or its default, read in
// the order unit, integration, documentation.
TimeLimits time_limits_from_environment(bool fail_on_excess);

// The isolation variable: set and not "0", every case runs in a worker
// process of its own.
bool isolation_from_environment();

// The per-case time limit variable, in whole seconds, when set; a value
// that is not a number from 1 to 1,000,000,000 is a fatal error.
std::optional<std::uint64_t> case_time_limit_from_environment();

// How long a case runs before it is reported as running long: the notice
// variable's milliseconds, else 60 seconds; a value that is not a positive
// number is a fatal error.
Duration timeout_notice_from_environment();

// The thread count for a run without --test-threads: the thread-count
// variable when set (a value that is not a positive number is a fatal
// error), else the processors available to the process, else 1.
std::uint64_t default_thread_count();

// The time limit of each benchmark that a run measures: the bench-time
// variable, a whole number of milliseconds above 0 (anything else is a
// fatal error), else 3 seconds.
Duration bench_time_limit_from_environment();

}  // namespace suite
