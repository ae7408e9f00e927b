#pragma once
// Threads that a case starts, whose failures are the case's.
//
//   #include <suite/thread.hpp>
//
//   SUITE_TEST(serves_two_clients) {
//     std::thread server = suite::start_thread(serve, port);
//     ...
//     server.join();
//   }
//
// <suite/suite.hpp> leaves this out, as <thread> costs a file more to
// compile than the rest of the framework's header.

#include <thread>
#include <utility>

#include "detail/thread_inheritance.hpp"

namespace suite {

// Starts a std::thread running `callable(arguments...)` that shares the
// starting case's captured output: a failure in it, or an exception that
// leaves it, fails that case.
template <typename Callable, typename... Arguments>
std::thread start_thread(Callable&& callable, Arguments&&... arguments) {
  return std::thread(
      [inheritance = detail::ThreadInheritance::from_current_thread()](
          auto&& code, auto&&... values) {
        inheritance.adopt();
#if defined(__cpp_exceptions)
        try {
          static_cast<decltype(code)>(code)(static_cast<decltype(values)>(values)...);
        } catch (...) {
          detail::fail_with_current_exception();
        }
#else
        static_cast<decltype(code)>(code)(static_cast<decltype(values)>(values)...);
#endif
      },
      std::forward<Callable>(callable), std::forward<Arguments>(arguments)...);
}

}  // namespace suite
