#include "driver/worker_protocol.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace suite {
namespace {

constexpr FrameMarker kMarker = {'M', 'A', 'R', 'K', 'E', 'R', '-', 'O',
                                 'F', '-', 'R', 'U', 'N', '-', '!', '!'};

// What a listener heard: output bytes joined, and each frame.
struct Heard final : ChannelListener {
  std::string output;
  std::vector<std::pair<FrameKind, std::string>> frames;
  void on_output(std::string_view bytes) override {
    output += bytes;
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
    EXPECT_LE(chunk.size(), kLongestChunk);
    bytes += chunk;
  });
  return bytes;
}

TEST(ChannelReader, SeparatesOutputFromFramesHoweverReadsCutThem) {
  const std::string long_message(10'000, 'x');  // three chunks
  const std::string stream = "before " + frame_bytes(FrameKind::failure, long_message) +
                             "between" + frame_bytes(FrameKind::finished, "") + "MARK after";
  for (const std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{17},
                                std::size_t{4096}, stream.size()}) {
    Heard heard;
    ChannelReader reader(kMarker);
    for (std::size_t at = 0; at < stream.size(); at += cut)
      reader.feed(std::string_view(stream).substr(at, cut), heard);
    reader.finish(heard);
    EXPECT_EQ(heard.output, "before betweenMARK after") << "cut " << cut;
    ASSERT_EQ(heard.frames.size(), 2u) << "cut " << cut;
    EXPECT_EQ(heard.frames[0], std::make_pair(FrameKind::failure, long_message));
    EXPECT_EQ(heard.frames[1], std::make_pair(FrameKind::finished, std::string()));
    // "between" came after the first frame, "MARK after" after the second.
    EXPECT_EQ(heard.frames_after_output.back(), 2u);
  }
}

TEST(ChannelReader, AFrameCutOffByTheEndIsNeitherOutputNorFrame) {
  Heard heard;
  ChannelReader reader(kMarker);
  const std::string frame = frame_bytes(FrameKind::finished, "payload");
  reader.feed("out" + frame.substr(0, frame.size() - 2), heard);
  reader.finish(heard);
  EXPECT_EQ(heard.frames.size(), 0u);
  EXPECT_TRUE(heard.output.starts_with("out"));
}

TEST(CaseEnd, SurvivesItsEncoding) {
  const CaseEnd ends[] = {
      {},
      {.exec_time = {3, 999'999'999}, .worker_ends = true},
      {.worker_ends = true, .nothing_left = true},
      {.exec_time = {0, 5}, .measured = true, .figures = {1'234, 56, 78}},
      {.measured = true, .figures = {9, 0, std::nullopt}},
      {.bench_error = "the benchmark did not call Bencher::iter"},
  };
  for (const CaseEnd& end : ends) EXPECT_EQ(decode_case_end(encode_case_end(end)), end);
  EXPECT_EQ(decode_case_end("short"), std::nullopt);
}

TEST(FrameMarker, IsDrawnAnewForEachRun) {
  EXPECT_NE(random_frame_marker(), random_frame_marker());
}

}  // namespace
}  // namespace suite
