#include "platform/resource_exhaustion.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

#include "test_support/test_files.hpp"
#include "platform/write_all.hpp"

namespace suite {
namespace {

TEST(ResourceExhaustionDeathTest, AFailedAllocationIsAFatalError) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators report a failed allocation themselves";
#endif
  EXPECT_EXIT(
      {
        report_resource_exhaustion();
        // More than the address space holds; volatile, so that the
        // allocation cannot be left out.
        volatile std::size_t impossible = std::size_t{1} << 62;
        ::operator delete(::operator new(impossible));
      },
      ::testing::ExitedWithCode(101),
      "^\nthread 'main' \\([0-9]+\\) failed at platform/resource_exhaustion.cpp:[0-9]+:[0-9]+:\n"
      "memory allocation failed\n"
      "note: run with SUITE_BACKTRACE=1 to display a backtrace\n$");
}

// Writes eight bytes to a new file at `path` under a file-size limit of
// four, tells on standard error how that ended, and ends the process.
[[noreturn]] void write_past_a_limit_of_four_bytes(const std::string& path) {
  report_resource_exhaustion();
  rlimit limit{4, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limit);
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::size_t written = 0;
  const IoResult<> result = write_all(descriptor, "abcdefgh", &::write, written);
  // The test reads standard error from a file, which the limit would cut.
  limit.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::fprintf(stderr, "%s after %zu bytes",
               result ? "no error" : result.error().detailed().c_str(), written);
  std::_Exit(0);
}

TEST(ResourceExhaustionDeathTest, AWritePastTheFileSizeLimitFailsAndKeepsWhatFits) {
  const TemporaryDirectory directory;
  const std::string path = directory.path("limited");
  EXPECT_EXIT(write_past_a_limit_of_four_bytes(path), ::testing::ExitedWithCode(0),
              "^Os \\{ code: 27, kind: FileTooLarge, message: \"File too large\" \\} "
              "after 4 bytes$");
  EXPECT_EQ(read_file(path), "abcd");
}

}  // namespace
}  // namespace suite
