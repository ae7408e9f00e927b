#include "platform/standard_output.hpp"

#include <cstring>

namespace suite {
namespace {

// The position of the last line feed in `text`, or npos: rfind compares
// byte by byte, and every piece of a report is searched so.
std::size_t last_line_feed_in(std::string_view text) {
  if (text.empty()) return std::string_view::npos;  // its data may be null
  const void* found = memrchr(text.data(), '\n', text.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace

IoResult<> LineBufferedOutput::write(std::string_view text) {
  const std::size_t last_line_feed = last_line_feed_in(text);
  if (last_line_feed == std::string_view::npos) {
    // A completed line left behind by a failed flush goes out before more
    // text is added behind it.
    if (size_ > 0 && buffer_[size_ - 1] == '\n') SUITE_TRY(flush());
    return write_buffered(text);
  }

  const std::string_view lines = text.substr(0, last_line_feed + 1);
  const std::string_view rest = text.substr(last_line_feed + 1);
  if (size_ == 0) {
    SUITE_TRY(write_direct(lines));
  } else {
    SUITE_TRY(write_buffered(lines));
    SUITE_TRY(flush());
  }
  return write_buffered(rest);
}

IoResult<> LineBufferedOutput::flush() {
  std::size_t written = 0;
  IoResult<> result = write_all(descriptor_, buffered(), call_, written);
  // Whatever went out leaves the buffer, even when the rest failed.
  std::memmove(buffer_, buffer_ + written, size_ - written);
  size_ -= written;
  return result;
}

IoResult<> LineBufferedOutput::write_and_flush(std::string_view text) {
  // Text with a line feed before its end goes out in two writes, the lines
  // and the rest, as write() and flush() send it.
  const std::size_t last_line_feed = last_line_feed_in(text);
  const bool in_one_write =
      last_line_feed == std::string_view::npos || last_line_feed + 1 == text.size();
  if (size_ > 0 || !in_one_write) {
    SUITE_TRY(write(text));
    return flush();
  }
  std::size_t written = 0;
  IoResult<> result = write_all(descriptor_, text, call_, written);
  // What did not go out waits in the buffer, as after a failed flush.
  const std::string_view rest = text.substr(written);
  if (!result && rest.size() < kCapacity) {
    std::memcpy(buffer_, rest.data(), rest.size());
    size_ = rest.size();
  }
  return result;
}

IoResult<> LineBufferedOutput::write_buffered(std::string_view text) {
  if (text.size() > kCapacity - size_) SUITE_TRY(flush());
  if (text.size() >= kCapacity) return write_direct(text);
  std::memcpy(buffer_ + size_, text.data(), text.size());
  size_ += text.size();
  return {};
}

IoResult<> LineBufferedOutput::write_direct(std::string_view text) {
  std::size_t written = 0;
  return write_all(descriptor_, text, call_, written);
}

StreamLock::StreamLock(pthread_mutex_t& mutex) : mutex_(&mutex) {
  pthread_mutex_lock(mutex_);
}

StreamLock::StreamLock(StreamLock&& other) noexcept : mutex_(other.mutex_) {
  other.mutex_ = nullptr;
}

StreamLock::~StreamLock() {
  if (mutex_ != nullptr) pthread_mutex_unlock(mutex_);
}

namespace {

constinit LineBufferedOutput standard_output_buffer(STDOUT_FILENO);
constinit pthread_mutex_t standard_output_mutex =
    PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
constinit pthread_mutex_t standard_error_lock =
    PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// How many FlushDeferrals live; read and written under the output's lock.
constinit int flush_deferrals = 0;

}  // namespace

IoResult<> StandardOutput::write(std::string_view text) {
  const StreamLock held(standard_output_mutex);
  if (flush_deferrals > 0) return standard_output_buffer.buffer(text);
  return standard_output_buffer.write(text);
}

IoResult<> StandardOutput::flush() {
  const StreamLock held(standard_output_mutex);
  if (flush_deferrals > 0) return {};
  return standard_output_buffer.flush();
}

IoResult<> StandardOutput::write_and_flush(std::string_view text) {
  const StreamLock held(standard_output_mutex);
  if (flush_deferrals > 0) return standard_output_buffer.buffer(text);
  return standard_output_buffer.write_and_flush(text);
}

FlushDeferral::FlushDeferral() {
  const StreamLock held(standard_output_mutex);
  ++flush_deferrals;
}

FlushDeferral::~FlushDeferral() {
  const StreamLock held(standard_output_mutex);
  --flush_deferrals;
}

StreamLock StandardOutput::lock() { return StreamLock(standard_output_mutex); }

void StandardOutput::drop_buffered() {
  const StreamLock held(standard_output_mutex);
  standard_output_buffer.drop_buffered();
}

pthread_mutex_t& standard_error_mutex() { return standard_error_lock; }

IoResult<> write_standard_error(std::string_view text) {
  const StreamLock held(standard_error_lock);
  std::size_t written = 0;
  return write_all(STDERR_FILENO, text, &::write, written);
}

}  // namespace suite
