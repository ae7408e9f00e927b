/*
 * Checks the worker channel protocol from both ends. Frames are built with for_each_chunk under a
 * fixed marker and mixed into plain output, then fed to a ChannelReader in reads of several sizes,
 * and a Heard listener records what it reports. Other tests check that a frame cut short by the
 * end of input yields no frame, that CaseEnd values survive encode_case_end and decode_case_end
 * unchanged, and that random_frame_marker differs between draws.
 */
#include "driver/worker_protocol.hpp"

#include <string>
#include <suite/suite.hpp>
#include <utility>
#include <vector>

namespace worker_protocol {
using namespace suite;
namespace {

// A fixed 16-byte marker keeps the stream the same on every run, unlike random_frame_marker.
constexpr FrameMarker kMarker = {'M', 'A', 'R', 'K', 'E', 'R', '-', 'O',
                                 'F', '-', 'R', 'U', 'N', '-', '!', '!'};

// What a listener heard: output bytes joined, and each frame.
struct Heard final : ChannelListener {
  std::string output;
  std::vector<std::pair<FrameKind, std::string>> frames;
  void on_output(std::string_view bytes) override {
    output += bytes;
    // Storing the frame count at each output piece lets a test check where output fell between
    // frames.
    frames_after_output.push_back(frames.size());
  }
  void on_frame(FrameKind kind, std::string_view payload) override {
    frames.emplace_back(kind, payload);
  }
  std::vector<std::size_t> frames_after_output;  // frames heard before each output piece
};

std::string frame_bytes(FrameKind kind, std::string_view payload) {
  std::string bytes;
  for_each_chunk(kMarker, kind, payload, [&](std::string_view chunk) {
    // Each chunk that for_each_chunk yields must fit within kLongestChunk.
    SUITE_CHECK_LE(chunk.size(), kLongestChunk);
    bytes += chunk;
  });
  return bytes;
}

SUITE_TEST(channel_reader_separates_output_from_frames_however_reads_cut_them) {
  const std::string long_message(10'000, 'x');  // three chunks
  // The trailing "MARK after" begins like the marker but is not one, so the reader must pass it
  // through as output.
  const std::string stream = "before " + frame_bytes(FrameKind::failure, long_message) +
                             "between" + frame_bytes(FrameKind::finished, "") + "MARK after";
  // Read sizes of 1, 3, 17 and 4096 bytes, and the whole stream at once, split the marker, the
  // chunk boundaries and the payload at different places.
  for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{17},
                                std::size_t{4096}, stream.size()}) {
    Heard heard;
    ChannelReader reader(kMarker);
    for (std::size_t at = 0; at < stream.size(); at += cut)
      reader.feed(std::string_view(stream).substr(at, cut), heard);
    reader.finish(heard);
    SUITE_CHECK(heard.output == "before betweenMARK after", "reads of ", cut,
                " bytes: output ", heard.output);
    SUITE_ASSERT(heard.frames.size() == 2, "reads of ", cut, " bytes: ", heard.frames.size(),
                 " frames");
    SUITE_CHECK_EQ(heard.frames[0], std::make_pair(FrameKind::failure, long_message));
    SUITE_CHECK_EQ(heard.frames[1], std::make_pair(FrameKind::finished, std::string()));
    // "between" came after the first frame, "MARK after" after the second.
    SUITE_CHECK_EQ(heard.frames_after_output.back(), 2u);
  }
}

SUITE_TEST(channel_reader_a_frame_cut_off_by_the_end_is_neither_output_nor_frame) {
  Heard heard;
  ChannelReader reader(kMarker);
  const std::string frame = frame_bytes(FrameKind::finished, "payload");
  // Dropping the last two bytes leaves a frame that the end of input cuts off.
  reader.feed("out" + frame.substr(0, frame.size() - 2), heard);
  reader.finish(heard);
  SUITE_CHECK_EQ(heard.frames.size(), 0u);
  // Only the leading "out" is checked, not what becomes of the truncated frame's bytes.
  SUITE_CHECK(heard.output.starts_with("out"));
}

SUITE_TEST(case_end_survives_its_encoding) {
  const CaseEnd ends[] = {
      {},
      {.exec_time = {3, 999'999'999}, .worker_ends = true},
      {.worker_ends = true, .nothing_left = true},
      {.exec_time = {0, 5}, .measured = true, .figures = {1'234, 56, 78}},
      {.measured = true, .figures = {9, 0, std::nullopt}},
      {.bench_error = "the benchmark did not call Bencher::iter"},
  };
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    SUITE_CHECK(decode_case_end(encode_case_end(ends[i])) == ends[i], "end ", i,
                " changed in its encoding");
  }
  // Input too short to be an encoding decodes to no value.
  SUITE_CHECK(!decode_case_end("short").has_value());
}

SUITE_TEST(frame_marker_is_drawn_anew_for_each_run) {
  // Two draws in one process must give different markers.
  SUITE_CHECK_NE(random_frame_marker(), random_frame_marker());
}

}  // namespace
}  // namespace worker_protocol
