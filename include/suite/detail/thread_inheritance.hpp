#pragma once
// What a thread that a case starts with suite::start_thread takes over from
// the case.

#include <utility>

namespace suite::detail {

// What a thread started by a case takes over from the starting thread: the
// case it works for and that case's captured output.
class ThreadInheritance {
 public:
  // What the calling thread hands down.
  static ThreadInheritance from_current_thread();
  ThreadInheritance(ThreadInheritance&& other) noexcept
      : parts_(std::exchange(other.parts_, nullptr)) {}
  ThreadInheritance& operator=(ThreadInheritance&&) = delete;
  ~ThreadInheritance();

  // Takes it over in the calling (new) thread.
  void adopt() const;

 private:
  explicit ThreadInheritance(void* parts) noexcept : parts_(parts) {}
  void* parts_;
};

// Fails the case that the calling thread works for with the exception being
// handled; called from a catch block of a thread started by a case.
void fail_with_current_exception() noexcept;

}  // namespace suite::detail
