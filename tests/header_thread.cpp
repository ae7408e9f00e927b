// <suite/thread.hpp> on its own: it brings in <thread> and everything that
// suite::start_thread needs.

#include <suite/thread.hpp>

namespace header_thread {

int received = 0;

void starts_a_thread() {
  std::thread thread = suite::start_thread([](int value) { received = value; }, 42);
  thread.join();
}

}  // namespace header_thread
