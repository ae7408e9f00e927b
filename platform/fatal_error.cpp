#include "platform/fatal_error.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#include "platform/environment.hpp"
#include "platform/process_exit.hpp"
#include "platform/standard_output.hpp"
#include "platform/write_all.hpp"

namespace suite {
namespace {

constinit FatalErrorHook installed_hook = nullptr;

constexpr const char* kBacktraceVariable = "SUITE_BACKTRACE";

std::string_view current_thread_name() {
  return gettid() == getpid() ? "main" : "<unnamed>";
}

// The report gathered in a fixed buffer and written to standard error when
// the buffer is full and at the end. Reporting allocates nothing, so that a
// failed allocation is reported like any other fatal error.
class ReportText {
 public:
  void append(std::string_view text) {
    while (!text.empty()) {
      if (size_ == sizeof buffer_) write_out();
      const std::size_t part = std::min(text.size(), sizeof buffer_ - size_);
      std::memcpy(buffer_ + size_, text.data(), part);
      size_ += part;
      text.remove_prefix(part);
    }
  }

  void append_decimal(unsigned long value) {
    char digits[20];
    append({digits, std::to_chars(digits, std::end(digits), value).ptr});
  }

  void write_out() {
    std::size_t written = 0;
    // Nothing more can be reported when standard error itself fails.
    (void)write_all(STDERR_FILENO, {buffer_, size_}, &::write, written);
    size_ = 0;
  }

 private:
  char buffer_[1024] = {};
  std::size_t size_ = 0;
};

// Static rather than on the stack, whose growth a memory limit may refuse;
// used only under the lock of standard error.
constinit ReportText report_text;

void write_backtrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  (void)write_standard_error("stack backtrace:\n");
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

}  // namespace

void set_fatal_error_hook(FatalErrorHook hook) { installed_hook = hook; }

bool backtrace_requested() {
  const std::optional<std::string_view> value =
      environment_text(kBacktraceVariable);
  return value && *value != "0";
}

void fatal_error(std::string_view message, std::source_location where) {
  if (installed_hook) installed_hook(message);
  // Held to the end, so that no other thread writes into the report.
  const StreamLock held(standard_error_mutex());
  report_text.append("\nthread '");
  report_text.append(current_thread_name());
  report_text.append("' (");
  report_text.append_decimal(static_cast<unsigned long>(gettid()));
  report_text.append(") failed at ");
  report_text.append(where.file_name());
  report_text.append(":");
  report_text.append_decimal(where.line());
  report_text.append(":");
  report_text.append_decimal(where.column());
  report_text.append(":\n");
  report_text.append(message);
  report_text.append("\n");
  const bool with_backtrace = backtrace_requested();
  if (!with_backtrace) {
    report_text.append("note: run with ");
    report_text.append(kBacktraceVariable);
    report_text.append("=1 to display a backtrace\n");
  }
  report_text.write_out();
  if (with_backtrace) write_backtrace();
  exit_process(101);
}

}  // namespace suite
