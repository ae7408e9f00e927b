/*
 * Tests of LineBufferedOutput and write_all against a scripted write call instead of a real
 * descriptor. A ScriptedOutput points the shared `scripted` pointer at its own ScriptedDescriptor
 * for as long as it lives. scripted_write takes its replies from that descriptor and records every
 * chunk it accepts. Each test sets replies, writes, and then compares the recorded calls and what
 * is still buffered. A second live ScriptedOutput would take the pointer over, and its destruction
 * would clear it.
 */
#include "platform/standard_output.hpp"

#include <cerrno>
#include <deque>
#include <string>
#include <suite/suite.hpp>
#include <vector>

namespace standard_output {
using namespace suite;
namespace {

// A scripted descriptor: each write call takes the next reply (a byte count
// to accept, or a negative errno to fail with); with no reply left it takes
// everything. Every accepted chunk is recorded as one system call.
struct ScriptedDescriptor {
  // Taken from the front, one per call; a negative reply is an errno with its sign flipped, so
  // -EINTR fails that call with EINTR.
  std::deque<long> replies;
  std::vector<std::string> calls;
};
// scripted_write dereferences this, so it must be called only while a ScriptedOutput lives.
ScriptedDescriptor* scripted = nullptr;

ssize_t scripted_write(int, const void* bytes, size_t count) {
  long reply = static_cast<long>(count);
  if (!scripted->replies.empty()) {
    reply = scripted->replies.front();
    scripted->replies.pop_front();
  }
  if (reply < 0) {
    errno = static_cast<int>(-reply);
    return -1;
  }
  // A reply larger than the request accepts only the request: a reply of 100 on "fgh\n" accepts 4
  // bytes.
  const size_t accepted = std::min(count, static_cast<size_t>(reply));
  // Zero-byte replies leave no entry, so a call answered with 0 does not show in `calls`.
  if (accepted > 0) scripted->calls.emplace_back(static_cast<const char*>(bytes), accepted);
  return static_cast<ssize_t>(accepted);
}

// An output on the scripted descriptor, which is the one in use while the
// object lives.
struct ScriptedOutput {
  ScriptedDescriptor descriptor;
  // scripted_write ignores the descriptor number, so 99 only has to be passed through.
  LineBufferedOutput output{99, &scripted_write};

  ScriptedOutput() { scripted = &descriptor; }
  ~ScriptedOutput() { scripted = nullptr; }
  ScriptedOutput(const ScriptedOutput&) = delete;
  ScriptedOutput& operator=(const ScriptedOutput&) = delete;
};

SUITE_TEST(text_up_to_the_last_line_feed_goes_out_with_what_was_buffered) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  SUITE_ASSERT(output.write("\nrunning 0 tests\n"));
  SUITE_ASSERT(output.write("half"));
  SUITE_CHECK_EQ(output.buffered(), "half");
  SUITE_ASSERT(output.write(" a line\nand a rest"));
  SUITE_CHECK_EQ(output.buffered(), "and a rest");
  SUITE_ASSERT(output.flush());
  SUITE_ASSERT(output.flush());  // nothing left: no system call
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"\nrunning 0 tests\n",
                                                             "half a line\n", "and a rest"}));
}

SUITE_TEST(text_that_does_not_fit_is_written_around_the_buffer) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  SUITE_ASSERT(output.write("head"));
  // The 1024 bytes do not fit beside "head" (1020 free), so "head" is flushed first; then the text
  // is at least kCapacity and goes out directly.
  const std::string big(LineBufferedOutput::kCapacity, 'x');
  SUITE_ASSERT(output.write(big));
  SUITE_CHECK_EQ(output.buffered(), "");
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"head", big}));
}

SUITE_TEST(repeats_partial_writes_and_retries_interruptions) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  // "abc" is accepted, EINTR is retried, "de" is accepted, EINTR again, and 100 takes the
  // remaining 4 bytes.
  descriptor.replies = {3, -EINTR, 2, -EINTR, 100};
  SUITE_ASSERT(output.write("abcdefgh\n"));
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"abc", "de", "fgh\n"}));
}

SUITE_TEST(a_write_that_accepts_nothing_fails_with_write_zero) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  // "ab" is accepted; then a write of 0 bytes ends the loop as WriteZero.
  descriptor.replies = {2, 0};
  const IoResult<> result = output.write("abcd\n");
  SUITE_ASSERT(!result);
  SUITE_CHECK_EQ(result.error().detailed(),
                 R"(Error { kind: WriteZero, message: "failed to write whole buffer" })");
}

SUITE_TEST(a_failed_flush_keeps_the_bytes_that_did_not_go_out) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  SUITE_ASSERT(output.write("abcdef"));
  // The flush sends "ab" and fails on EPIPE; the two sent bytes leave the buffer and "cdef" stays.
  descriptor.replies = {2, -EPIPE};
  const IoResult<> result = output.flush();
  SUITE_ASSERT(!result);
  SUITE_CHECK_EQ(result.error().kind(), ErrorKind::BrokenPipe);
  SUITE_CHECK_EQ(output.buffered(), "cdef");
  SUITE_ASSERT(output.flush());
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"ab", "cdef"}));
}

// write_and_flush must leave the buffer and the descriptor as write() and
// flush() would, whether it writes from the buffer or straight from its text.
SUITE_TEST(write_and_flush_behaves_as_a_write_and_a_flush) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  SUITE_ASSERT(output.write_and_flush("test a ... "));
  SUITE_ASSERT(output.write("held"));
  SUITE_ASSERT(output.write_and_flush(" back"));
  descriptor.replies = {3, -EPIPE};
  // With nothing buffered and no line feed, "okay" goes out straight from the text: 3 bytes, then
  // EPIPE, and the unsent "y" moves into the buffer.
  const IoResult<> result = output.write_and_flush("okay");
  SUITE_ASSERT(!result);
  SUITE_CHECK_EQ(result.error().kind(), ErrorKind::BrokenPipe);
  SUITE_CHECK_EQ(output.buffered(), "y");
  // With "y" buffered, this goes through write() and flush(), so one call sends "y\n".
  SUITE_ASSERT(output.write_and_flush("\n"));
  // A line feed before the end splits the text into two writes: the line and then "rest".
  SUITE_ASSERT(output.write_and_flush("\nrest"));
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"test a ... ", "held back", "oka",
                                                             "y\n", "\n", "rest"}));
}

SUITE_TEST(a_line_left_behind_by_a_failed_flush_goes_out_before_more_text) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  // "a" only fills the buffer. "b\n" makes the flush fail, which leaves "ab\n" buffered. "c" has
  // no line feed but finds a completed line, so that line is flushed first.
  descriptor.replies = {-ENOSPC};
  SUITE_ASSERT(output.write("a"));
  SUITE_ASSERT(!output.write("b\n"));
  SUITE_CHECK_EQ(output.buffered(), "ab\n");
  SUITE_ASSERT(output.write("c"));
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"ab\n"}));
  SUITE_CHECK_EQ(output.buffered(), "c");
}

SUITE_TEST(write_all_counts_the_bytes_that_went_out_before_a_failure) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  // 3 + 2 bytes go out before the zero reply, so `written` is 5.
  descriptor.replies = {3, -EINTR, 2, 0};
  std::size_t written = 0;
  const IoResult<> zero = write_all(99, "abcdefgh", &scripted_write, written);
  SUITE_ASSERT(!zero);
  SUITE_CHECK_EQ(zero.error().kind(), ErrorKind::WriteZero);
  SUITE_CHECK_EQ(written, 5u);

  descriptor.replies = {1, -EPIPE};
  const IoResult<> broken = write_all(99, "xyz", &scripted_write, written);
  SUITE_ASSERT(!broken);
  SUITE_CHECK_EQ(broken.error().kind(), ErrorKind::BrokenPipe);
  SUITE_CHECK_EQ(written, 1u);
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{"abc", "de", "x"}));
}

SUITE_TEST(empty_text_makes_no_system_call) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  descriptor.replies = {0};  // a call would fail with WriteZero
  std::size_t written = 1;
  SUITE_ASSERT(write_all(99, "", &scripted_write, written));
  SUITE_CHECK_EQ(written, 0u);
  SUITE_ASSERT(output.write(""));
  SUITE_ASSERT(output.flush());
  // The reply is still unconsumed, which shows that no call was made.
  SUITE_CHECK_EQ(descriptor.replies.size(), 1u);
}

SUITE_TEST(text_written_around_the_buffer_repeats_partial_writes_too) {
  ScriptedOutput scripted_output;
  auto& [descriptor, output] = scripted_output;
  const std::string big(2 * LineBufferedOutput::kCapacity, 'y');
  // With an empty buffer, the 2049 bytes up to the line feed go out directly: 1000, then 1, then
  // the remaining 1048 with no reply left.
  descriptor.replies = {-EINTR, 1000, -EINTR, 1};
  SUITE_ASSERT(output.write(big + "\n"));
  SUITE_CHECK_EQ(descriptor.calls, (std::vector<std::string>{big.substr(0, 1000), "y",
                                                             big.substr(1001) + "\n"}));
  SUITE_CHECK_EQ(output.buffered(), "");
}

}  // namespace
}  // namespace standard_output
