#include "platform/fatal_error.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/process_exit.hpp"
#include "platform/standard_output.hpp"
#include "platform/write_all.hpp"

namespace suite {
namespace {

constinit FatalErrorHook installed_hook = nullptr;

// Only the first report tells how to see a backtrace: the first of the
// process, or of every process that shares the flag.
constinit std::atomic<bool> first_report_made_here = false;
constinit std::atomic<std::atomic<bool>*> first_report_made = &first_report_made_here;

constinit thread_local std::string_view thread_report_name;
// The name of threads without a name of their own: the case the process
// runs, if any.
constinit std::atomic<const std::string_view*> process_report_name = nullptr;

constexpr const char* kBacktraceVariable = "SUITE_BACKTRACE";
constexpr int kBacktraceDepth = 64;

std::string_view current_thread_name() {
  if (!thread_report_name.empty()) return thread_report_name;
  if (const std::string_view* name = process_report_name.load()) return *name;
  return gettid() == getpid() ? "main" : "<unnamed>";
}

// A report collected in a string.
class StringText {
 public:
  void append(std::string_view text) { text_ += text; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// A report gathered in a fixed buffer and written to standard error when
// the buffer is full and at the end. It allocates nothing, so that a
// failed allocation is reported like any other fatal error.
class StandardErrorText {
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
constinit StandardErrorText fatal_report_text;

template <typename Text>
void append_decimal(Text& text, std::uint64_t value) {
  char digits[20];
  text.append({digits, std::to_chars(digits, std::end(digits), value).ptr});
}

// Appends the report of `message` at `where` up to the backtrace part, and
// tells whether a backtrace should follow.
template <typename Text>
bool append_report(Text& text, std::string_view message, const SourcePosition& where) {
  text.append("\nthread '");
  text.append(current_thread_name());
  text.append("' (");
  append_decimal(text, static_cast<std::uint64_t>(gettid()));
  text.append(") failed at ");
  text.append(where.file);
  text.append(":");
  append_decimal(text, where.line);
  text.append(":");
  append_decimal(text, where.column);
  text.append(":\n");
  text.append(message);
  text.append("\n");
  if (backtrace_requested()) return true;
  if (!first_report_made.load()->exchange(true)) {
    text.append("note: run with ");
    text.append(kBacktraceVariable);
    text.append("=1 to display a backtrace\n");
  }
  return false;
}

}  // namespace

void set_fatal_error_hook(FatalErrorHook hook) { installed_hook = hook; }

std::string failure_report(std::string_view message, const SourcePosition& where) {
  StringText text;
  if (append_report(text, message, where)) {
    void* frames[kBacktraceDepth];
    const int count = backtrace(frames, kBacktraceDepth);
    text.append("stack backtrace:\n");
    if (char** symbols = backtrace_symbols(frames, count)) {
      for (int i = 0; i < count; ++i) {
        text.append(symbols[i]);
        text.append("\n");
      }
      std::free(symbols);
    }
  }
  return text.take();
}

void set_thread_report_name(std::string_view name) { thread_report_name = name; }

void set_process_report_name(const std::string_view* name) { process_report_name.store(name); }

void share_first_report_with_forks() {
  if (first_report_made.load() != &first_report_made_here) return;
  void* page = mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // Without the page, each process tells once, which only repeats a note.
  if (page == MAP_FAILED) return;
  first_report_made.store(new (page) std::atomic<bool>(first_report_made_here.load()));
}

bool backtrace_requested() {
  const std::optional<std::string_view> value =
      environment_text(kBacktraceVariable);
  return value && *value != "0";
}

void fatal_error(std::string_view message, std::source_location where) {
  fatal_error_at(message, SourcePosition::of(where));
}

void fatal_error_at(std::string_view message, const SourcePosition& where) {
  if (installed_hook) installed_hook(message);
  // Held to the end, so that no other thread writes into the report.
  pthread_mutex_lock(&standard_error_mutex());
  const bool with_backtrace = append_report(fatal_report_text, message, where);
  if (with_backtrace) fatal_report_text.append("stack backtrace:\n");
  fatal_report_text.write_out();
  if (with_backtrace) {
    void* frames[kBacktraceDepth];
    backtrace_symbols_fd(frames, backtrace(frames, kBacktraceDepth), STDERR_FILENO);
  }
  exit_process(kFailureStatus);
}

}  // namespace suite
