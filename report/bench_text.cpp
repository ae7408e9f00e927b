/*
 * Formats a benchmark's figures. grouped writes a number with commas between thousands, and
 * append_bench_text pads the median to a fixed column before adding the deviation and the optional
 * throughput.
 */
#include "report/bench_text.hpp"

#include "platform/number_format.hpp"

namespace suite {
namespace {

constexpr std::size_t kMedianWidth = 11;

// `value` in decimal with "," between groups of three digits.
std::string grouped(std::uint64_t value) {
  std::string digits;
  append_decimal(digits, value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three. For
    // 1234567 that is before the 2 (6 left) and before the 5 (3 left), giving 1,234,567.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace

void append_bench_text(std::string& out, const BenchSummary& bench) {
  const std::string median = grouped(bench.median);
  // A median longer than the column is not cut; it only pushes the rest of the line to the right.
  if (median.size() < kMedianWidth) out.append(kMedianWidth - median.size(), ' ');
  out += median;
  out += " ns/iter (+/- ";
  out += grouped(bench.deviation);
  out += ')';
  if (bench.megabytes_per_second) {
    out += " = ";
    append_decimal(out, *bench.megabytes_per_second);
    out += " MB/s";
  }
}

}  // namespace suite
