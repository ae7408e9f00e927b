#include <cstdio>
#include <iostream>
#include <streambuf>
#include <utility>

#include "runtime/stream_capture.hpp"

#include "runtime/running_case.hpp"

namespace suite {
namespace {

// Adds `bytes` to the captured output of the calling thread's case; false
// when the thread works for no case that captures.
bool write_to_running_case(std::string_view bytes) {
  const std::shared_ptr<RunningCase>& running = current_case();
  if (!running || !running->captured()) return false;
  running->write_output(bytes);
  return true;
}

// A C stream routed to the cases, in place of `*variable` (stdout or stderr).
class RoutedFile {
 public:
  constexpr explicit RoutedFile(FILE** variable) : variable_(variable) {}

  void route() {
    const cookie_io_functions_t functions{.read = nullptr, .write = &write, .seek = nullptr,
                                          .close = nullptr};
    FILE* routed = fopencookie(this, "w", functions);
    if (routed == nullptr) return;  // without memory the stream stays as it is
    setvbuf(routed, nullptr, _IONBF, 0);
    original_ = *variable_;
    *variable_ = routed;
  }

  void restore() {
    if (original_ == nullptr) return;
    FILE* routed = std::exchange(*variable_, original_);
    original_ = nullptr;
    std::fclose(routed);
  }

 private:
  static ssize_t write(void* cookie, const char* bytes, std::size_t size) {
    const auto* self = static_cast<const RoutedFile*>(cookie);
    if (!write_to_running_case({bytes, size})) {
      std::fwrite(bytes, 1, size, self->original_);
      std::fflush(self->original_);
    }
    return static_cast<ssize_t>(size);
  }

  FILE** variable_;
  FILE* original_ = nullptr;
};

// A C++ stream routed to the cases, in place of its own stream buffer.
class RoutedStream final : public std::streambuf {
 public:
  explicit RoutedStream(std::ostream& stream) : stream_(stream) {}

  void route() { original_ = stream_.rdbuf(this); }

  void restore() {
    if (original_ != nullptr) stream_.rdbuf(std::exchange(original_, nullptr));
  }

 protected:
  int_type overflow(int_type character) override {
    if (traits_type::eq_int_type(character, traits_type::eof()))
      return traits_type::not_eof(character);
    const char byte = traits_type::to_char_type(character);
    return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (write_to_running_case({bytes, static_cast<std::size_t>(count)})) return count;
    return original_->sputn(bytes, count);
  }

  int sync() override { return original_->pubsync(); }

 private:
  std::ostream& stream_;
  std::streambuf* original_ = nullptr;
};

// The routes, made when a run first needs them and never destroyed: a
// failure that ends the process mid-run leaves the streams pointing to them
// until the C++ runtime's last flush.
struct Routes {
  RoutedFile out{&stdout};
  RoutedFile err{&stderr};
  RoutedStream cout{std::cout};
  RoutedStream cerr{std::cerr};
  RoutedStream clog{std::clog};
};

Routes& routes() {
  static Routes* const made = new Routes;
  return *made;
}

void route_standard_streams() {
  flush_standard_streams();
  Routes& all = routes();
  all.out.route();
  all.err.route();
  all.cout.route();
  all.cerr.route();
  all.clog.route();
}

void restore_standard_streams() {
  Routes& all = routes();
  all.clog.restore();
  all.cerr.restore();
  all.cout.restore();
  all.err.restore();
  all.out.restore();
}

}  // namespace

void flush_standard_streams() {
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

StreamRouting::StreamRouting() { route_standard_streams(); }

StreamRouting::~StreamRouting() { restore_standard_streams(); }

}  // namespace suite
