#pragma once
// Descriptors that the framework opens for itself. They are close-on-exec,
// so that programs a case starts do not inherit them, and they sit above the
// numbers that a program's own opens take, so that test code which opens a
// file still gets the number it expects.

#include <sys/types.h>
#include <utility>

#include "platform/io_error.hpp"

namespace suite {

// The lowest number a private descriptor takes, when the descriptor limit
// allows it.
inline constexpr int kPrivateDescriptorFloor = 100;

// A descriptor, closed when the object goes away.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(number_, other.number_);
    return *this;
  }
  ~Descriptor() { close(); }

  int number() const { return number_; }
  bool is_open() const { return number_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(number_, -1); }
  void close();

 private:
  int number_ = -1;
};

// `descriptor` moved to a private number, close-on-exec; the original
// number is closed either way.
IoResult<Descriptor> make_private(int descriptor);

// Whether descriptors `first` and `second` of the process `process` (this
// one) refer to one open file, as dup makes them; false when either is
// closed or the system cannot tell.
bool same_open_file(pid_t process, int first, int second);

// A pipe whose ends are private descriptors.
struct Pipe {
  Descriptor read;
  Descriptor write;
};
IoResult<Pipe> make_private_pipe();

}  // namespace suite
