#pragma once
// Routing the standard streams to the cases that write to them. A case's
// output is kept apart from every other case's by the thread that writes
// it, so the streams are routed write by write: the C streams through
// unbuffered stream cookies, the C++ streams through an unbuffered stream
// buffer. A thread that works for no case writes where the stream wrote
// before.

namespace suite {

// Routes std::cout, std::cerr, std::clog, stdout and stderr to the captured
// output of the writing thread's case while it lives.
class StreamRouting {
 public:
  StreamRouting();
  ~StreamRouting();
  StreamRouting(const StreamRouting&) = delete;
  StreamRouting& operator=(const StreamRouting&) = delete;
};

// Flushes the C and C++ standard output and error streams.
void flush_standard_streams();

}  // namespace suite
