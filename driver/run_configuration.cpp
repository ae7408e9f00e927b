/*
 * Resolves a run's settings once, and reads runner and case variables only when the table holds
 * cases.
 */
#include "driver/run_configuration.hpp"

#include "command_line/environment_settings.hpp"
#include "driver/outside_runner_variables.hpp"
#include "platform/debugger.hpp"

namespace suite {

IoResult<RunConfiguration> resolve_run_configuration(RunOptions options, SuiteTable table) {
  RunConfiguration configuration;
  // The runner variables are adopted before the options are moved into the configuration, so the
  // filters, shard and junit path they add are kept.
  if (!table.empty()) SUITE_TRY(adopt_outside_runner_variables(options));
  configuration.thread_count =
      options.thread_count ? *options.thread_count : default_thread_count();
  if (!table.empty()) {
    // A traced process runs its cases in process even when the command line does not force it.
    configuration.in_process = options.force_in_process || debugger_attached();
    configuration.isolate = isolation_from_environment();
    configuration.case_time_limit_seconds = case_time_limit_from_environment();
    configuration.timeout_notice = timeout_notice_from_environment();
  }
  configuration.options = std::move(options);
  return configuration;
}

}  // namespace suite
