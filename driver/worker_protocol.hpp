#pragma once
// What a worker process and the run that supervises it say to each other.
//
// The run hands a worker the positions of the cases to run, in the run's
// list of cases that both share since the worker was forked, as 32-bit
// numbers on the worker's command pipe. The worker answers on its channel, a
// pipe that is also the case's descriptors 1 and 2 while output is captured:
// what a case writes and what the worker tells of it arrive in the order
// they were written. The worker's own messages are frames that begin with
// the run's marker, sixteen random bytes that no output holds by chance; a
// frame goes out in writes of at most PIPE_BUF bytes, which a pipe keeps
// whole and apart from every other writer's bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "report/case_result.hpp"

namespace suite {

// The bytes that open every frame of a run.
using FrameMarker = std::array<char, 16>;

// A marker that no output is likely to hold: random bytes from the system.
FrameMarker random_frame_marker();

enum class FrameKind : std::uint8_t {
  // A failure of the running case whose message judging needs: the first,
  // and the first that holds the case's expected text.
  failure = 1,
  // The running case has ended (CaseEnd).
  finished = 2,
  // A thread that a case started failed after the case ended: the text
  // to write on standard error.
  late_failure = 3,
};

// The longest write of one frame chunk, which a pipe keeps whole.
inline constexpr std::size_t kLongestChunk = 4096;

// Calls `write(chunk)` for each chunk of the frame of `kind` with `payload`,
// in order.
template <typename Write>
void for_each_chunk(const FrameMarker& marker, FrameKind kind, std::string_view payload,
                    Write&& write);

// How a case ended in its worker, as the run judges it.
struct CaseEnd {
  Duration exec_time{};
  bool measured = false;       // a benchmark's figures were taken
  BenchSummary figures{};      // when measured
  std::string bench_error{};   // why a benchmark could not be measured
  // The worker ends after this case (a failure that could not unwind, or
  // nothing more for it): the cases handed to it after this one never
  // start there.
  bool worker_ends = false;
  // ... and it leaves nothing to wait for: its counts are saved and no
  // process that it started is its child any more (any that live are the
  // run's, which adopts orphans).
  bool nothing_left = false;
  friend bool operator==(const CaseEnd&, const CaseEnd&) = default;
};

std::string encode_case_end(const CaseEnd& end);
// Nothing when `payload` is not a CaseEnd.
std::optional<CaseEnd> decode_case_end(std::string_view payload);

// What a channel carries, as ChannelReader takes it apart.
class ChannelListener {
 public:
  virtual ~ChannelListener() = default;
  // Bytes that a case wrote, in order.
  virtual void on_output(std::string_view bytes) = 0;
  // A whole frame.
  virtual void on_frame(FrameKind kind, std::string_view payload) = 0;
};

// Takes a channel's bytes apart into output and frames, however reads
// happen to cut them.
class ChannelReader {
 public:
  explicit ChannelReader(const FrameMarker& marker) : marker_(marker) {}

  // Takes the next bytes read from the channel.
  void feed(std::string_view bytes, ChannelListener& listener);
  // The channel is done: bytes held back (the start of what might have been
  // a marker) are output after all.
  void finish(ChannelListener& listener);

 private:
  // Hands over the first piece of `pending` that is whole and tells its
  // length; 0 when it needs more bytes.
  std::size_t take_next(std::string_view pending, ChannelListener& listener);

  FrameMarker marker_;
  std::string pending_;  // bytes not yet handed over
  std::string frame_;    // the payload of the chunks of a frame so far
};

// --- Implementation ---------------------------------------------------------

// A chunk: the marker, the kind, a last-chunk flag, the payload's length
// (two bytes, low first), then the payload.
inline constexpr std::size_t kChunkHeader = std::tuple_size_v<FrameMarker> + 4;

template <typename Write>
void for_each_chunk(const FrameMarker& marker, FrameKind kind, std::string_view payload,
                    Write&& write) {
  constexpr std::size_t kLongestPayload = kLongestChunk - kChunkHeader;
  std::array<char, kLongestChunk> chunk;
  do {
    const std::size_t length = std::min(payload.size(), kLongestPayload);
    const bool last = length == payload.size();
    std::copy(marker.begin(), marker.end(), chunk.begin());
    chunk[16] = static_cast<char>(kind);
    chunk[17] = last ? 1 : 0;
    chunk[18] = static_cast<char>(length & 0xff);
    chunk[19] = static_cast<char>(length >> 8);
    std::copy_n(payload.data(), length, chunk.begin() + kChunkHeader);
    write(std::string_view(chunk.data(), kChunkHeader + length));
    payload.remove_prefix(length);
  } while (!payload.empty());
}

}  // namespace suite
