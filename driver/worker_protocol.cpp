/*
 * Encodes how a case ended as fixed-width numbers, lowest byte first, followed by the benchmark
 * error text, and splits a channel's bytes into case output and frames. ChannelReader keeps
 * unhandled bytes in pending_ across feed calls. take_next hands over one piece at a time: either
 * output before a marker, or a chunk whose payload joins frame_ until the last-chunk flag delivers
 * the whole frame. finish flushes whatever was held back.
 */
#include "driver/worker_protocol.hpp"

#include <algorithm>
#include <cstring>
#include <sys/random.h>

namespace suite {
namespace {

// Appends the low `bytes` bytes of value, lowest first: 0x0102 with 2 bytes gives 0x02 then 0x01;
// `bytes` must be at most 8.
void append_number(std::string& out, std::uint64_t value, std::size_t bytes) {
  char digits[8];
  for (std::size_t i = 0; i < bytes; ++i) digits[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  out.append(digits, bytes);
}

// Reads numbers back in the order append_number wrote them.
class NumberReader {
 public:
  explicit NumberReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t next(std::size_t bytes) {
    // A short read marks the reader failed and yields 0, so decoding goes on and only the final
    // failed() check rejects the payload.
    if (bytes_.size() < bytes) {
      failed_ = true;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      value |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
    bytes_.remove_prefix(bytes);
    return value;
  }
  std::string_view rest() const { return bytes_; }
  bool failed() const { return failed_; }

 private:
  std::string_view bytes_;
  bool failed_ = false;
};

}  // namespace

FrameMarker random_frame_marker() {
  FrameMarker marker{};
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked, or none, so this repeats until all 16 are set.
  while (filled < marker.size()) {
    const ssize_t got = getrandom(marker.data() + filled, marker.size() - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  return marker;
}

// The flags of an encoded CaseEnd: which parts follow its time.
enum EndFlags : std::uint8_t {
  kMeasured = 1,
  kThroughput = 2,
  kWorkerEnds = 4,
  kNothingLeft = 8,
};

std::string encode_case_end(const CaseEnd& end) {
  std::string payload;
  append_number(payload, end.exec_time.seconds, 8);
  append_number(payload, end.exec_time.nanoseconds, 4);
  const bool throughput = end.figures.megabytes_per_second.has_value();
  append_number(payload,
                (end.measured ? kMeasured : 0) | (throughput ? kThroughput : 0) |
                    (end.worker_ends ? kWorkerEnds : 0) | (end.nothing_left ? kNothingLeft : 0),
                1);
  if (end.measured) {
    append_number(payload, end.figures.median, 8);
    append_number(payload, end.figures.deviation, 8);
    if (throughput) append_number(payload, *end.figures.megabytes_per_second, 8);
  }
  payload += end.bench_error;
  return payload;
}

std::optional<CaseEnd> decode_case_end(std::string_view payload) {
  NumberReader reader(payload);
  CaseEnd end;
  end.exec_time.seconds = reader.next(8);
  end.exec_time.nanoseconds = static_cast<std::uint32_t>(reader.next(4));
  // Throughput is read only inside measured, just as encode_case_end writes it only there.
  const std::uint64_t flags = reader.next(1);
  end.measured = (flags & kMeasured) != 0;
  end.worker_ends = (flags & kWorkerEnds) != 0;
  end.nothing_left = (flags & kNothingLeft) != 0;
  if (end.measured) {
    end.figures.median = reader.next(8);
    end.figures.deviation = reader.next(8);
    if ((flags & kThroughput) != 0) end.figures.megabytes_per_second = reader.next(8);
  }
  if (reader.failed()) return std::nullopt;
  // Everything after the numbers is the benchmark error, which may be empty.
  end.bench_error = reader.rest();
  return end;
}

void ChannelReader::feed(std::string_view bytes, ChannelListener& listener) {
  pending_ += bytes;
  std::size_t taken = 0;
  // A return of 0 means a piece needs more bytes, which ends the loop.
  while (const std::size_t length = take_next(std::string_view(pending_).substr(taken), listener))
    taken += length;
  // The front goes once per read, not once per piece.
  pending_.erase(0, taken);
}

void ChannelReader::finish(ChannelListener& listener) {
  if (!pending_.empty()) listener.on_output(pending_);
  pending_.clear();
  frame_.clear();
}

std::size_t ChannelReader::take_next(std::string_view pending, ChannelListener& listener) {
  const std::size_t at = pending.find(std::string_view(marker_.data(), marker_.size()));
  if (at == std::string_view::npos) {
    // The tail may be the start of a marker that the next read completes.
    const std::size_t held = std::min(pending.size(), marker_.size() - 1);
    if (pending.size() > held) listener.on_output(pending.substr(0, pending.size() - held));
    return pending.size() - held;
  }
  if (at > 0) {
    listener.on_output(pending.substr(0, at));
    return at;
  }
  // The header is the marker, the kind at 16, the last flag at 17 and the length at 18 and 19;
  // bytes 0x10, 0x01 give 272.
  if (pending.size() < kChunkHeader) return 0;
  const auto kind = static_cast<FrameKind>(pending[16]);
  const bool last = pending[17] != 0;
  const std::size_t length = static_cast<unsigned char>(pending[18]) |
                             std::size_t{static_cast<unsigned char>(pending[19])} << 8;
  if (pending.size() < kChunkHeader + length) return 0;
  frame_ += pending.substr(kChunkHeader, length);
  if (last) {
    listener.on_frame(kind, frame_);
    frame_.clear();
  }
  return kChunkHeader + length;
}

}  // namespace suite
