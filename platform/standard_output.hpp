#pragma once
// The process's standard output: line-buffered, written without stdio.

#include <cstddef>
#include <pthread.h>
#include <string_view>
#include <unistd.h>

#include "platform/io_error.hpp"
#include "platform/write_all.hpp"

namespace suite {

// A descriptor behind a line buffer of 1024 bytes. What a write brings up to
// its last line feed goes out at once, together with what was buffered
// before it; the rest waits for a later line feed, a full buffer or flush().
class LineBufferedOutput {
 public:
  // The size of the buffer.
  static constexpr std::size_t kCapacity = 1024;

  // An output on `descriptor`, writing through `call`.
  constexpr explicit LineBufferedOutput(int descriptor,
                                        WriteCall call = &::write)
      : descriptor_(descriptor), call_(call) {}

  LineBufferedOutput(const LineBufferedOutput&) = delete;
  LineBufferedOutput& operator=(const LineBufferedOutput&) = delete;

  // Writes all of `text`, as far as line buffering lets it go out.
  IoResult<> write(std::string_view text);
  // Keeps `text` in the buffer, line feeds and all, writing out only what
  // no longer fits.
  IoResult<> buffer(std::string_view text) { return write_buffered(text); }
  // Writes out whatever is buffered.
  IoResult<> flush();
  // Writes all of `text` and flushes, with the same system calls as write()
  // and flush(), but straight from `text` when it can: a report writes most
  // of its pieces so.
  IoResult<> write_and_flush(std::string_view text);
  // The bytes waiting in the buffer.
  std::string_view buffered() const { return {buffer_, size_}; }
  // Forgets the bytes waiting in the buffer, unwritten.
  void drop_buffered() { size_ = 0; }

 private:
  IoResult<> write_buffered(std::string_view text);
  IoResult<> write_direct(std::string_view text);

  int descriptor_;
  WriteCall call_;
  std::size_t size_ = 0;
  char buffer_[kCapacity] = {};
};

// Holds the lock of a standard stream for its lifetime. The lock is
// recursive, so a holder may write through the stream's own locking calls.
class [[nodiscard]] StreamLock {
 public:
  // Takes `mutex`, waiting for other threads to release it.
  explicit StreamLock(pthread_mutex_t& mutex);
  ~StreamLock();
  // Moves the hold; the moved-from lock releases nothing.
  StreamLock(StreamLock&& other) noexcept;
  StreamLock& operator=(StreamLock&&) = delete;

 private:
  pthread_mutex_t* mutex_;
};

// Standard output (descriptor 1): each call takes the stream's lock.
// Writes and flushes wait while a FlushDeferral lives.
class StandardOutput {
 public:
  // Writes all of `text` through the line buffer.
  IoResult<> write(std::string_view text);
  // Writes out whatever is buffered.
  IoResult<> flush();
  // Writes all of `text` and flushes, under one hold of the lock.
  IoResult<> write_and_flush(std::string_view text);
  // Holds the lock across several calls, e.g. for a whole listing.
  StreamLock lock();
  // Forgets what is buffered, unwritten: a process forked from the one
  // that writes the report must not write its parent's pieces again.
  void drop_buffered();
};

// While it lives, what is written to standard output waits in its buffer,
// line feeds and all, until the buffer is full or the first flush after
// it. For reports of many cases that finished at once, whose separate
// writes would show a person nothing more.
class [[nodiscard]] FlushDeferral {
 public:
  FlushDeferral();
  ~FlushDeferral();
  FlushDeferral(const FlushDeferral&) = delete;
  FlushDeferral& operator=(const FlushDeferral&) = delete;
};

// The process's standard output. Inline, since every console write asks for
// it and a start writes a dozen pieces.
inline StandardOutput& standard_output() {
  static constinit StandardOutput output;
  return output;
}

// The lock of standard error, which is written unbuffered.
pthread_mutex_t& standard_error_mutex();

// Writes `text` to standard error at once, under its lock.
IoResult<> write_standard_error(std::string_view text);

}  // namespace suite
