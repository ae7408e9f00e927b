/*
 * Tests expand_capability with tables of capability strings, their parameters, and the exact bytes
 * or error message each should give. Most tables go through expand, which gives every call a fresh
 * StaticVariables. Only the variables test passes one set through several calls, to see that
 * static values carry over while dynamic ones reset. expect_expansions asserts success before it
 * compares, so a failed expansion is reported with its message. The last test expands every
 * four-byte capability built from a chosen byte set and checks each result against the header's
 * output bound.
 */
#include "terminal/parameter_expansion.hpp"

#include <climits>
#include <suite/suite.hpp>
#include <vector>

#include "platform/utf8.hpp"

namespace parameter_expansion {
using namespace suite;
namespace {

// `text` in double quotes, its control characters escaped.
std::string quoted(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

// One expansion: the capability, the parameters it gets (the missing ones read as 0), and the
// exact bytes it must produce.
struct Case {
  std::string_view capability;
  std::vector<std::int32_t> parameters;
  std::string_view expected;
};

// Each call gets a new StaticVariables, so no case can see static variables that an earlier case
// set.
std::expected<std::string, ExpansionError> expand(std::string_view capability,
                                                  std::span<const std::int32_t> parameters) {
  StaticVariables statics;
  return expand_capability(capability, parameters, statics);
}

void expect_expansions(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const auto result = expand(c.capability, c.parameters);
    // Asserting first means *result is only compared after the expansion is known to have
    // succeeded; a failure shows its message instead.
    SUITE_ASSERT(result, quoted(c.capability), " with ", c.parameters, ": ",
                 result.error().message);
    SUITE_CHECK(*result == c.expected, quoted(c.capability), " with ", c.parameters, " gave ",
                quoted(*result), ", expected ", quoted(c.expected));
  }
}

SUITE_TEST(copies_everything_but_operations) {
  // Bytes other than "%" pass through unchanged, delay requests included, and "%%" is the only way
  // to write one "%".
  const Case cases[] = {
      {"", {}, ""},
      {"\x1b[0m", {}, "\x1b[0m"},
      {"\x1b[m$<2>", {}, "\x1b[m$<2>"},
      {"100%%", {}, "100%"},
      // The end of the capability cuts these operations short.
      {"abc%", {}, "abc"},
      {"a%p", {}, "a"},
      {"a%{12", {}, "a"},
      {"a%'", {}, "a"},
      {"a%'x", {}, "a"},
      {"a%g", {}, "a"},
      {"a%P", {}, "a"},
      {"a%{1}%:-5", {}, "a"},
      {"a%{1}%.3", {}, "a"},
  };
  expect_expansions(cases);
}

SUITE_TEST(pushes_parameters_and_constants) {
  // "%p9" is the last parameter that counts: with ten given, it reads 9. "%'\xFF'" gives 255, so
  // character constants are unsigned bytes. "%c" of 0x142 writes only the low byte 0x42, which is
  // "B".
  const Case cases[] = {
      {"%p1%d", {42}, "42"},
      {"%p2%d", {42}, "0"},
      {"%p9%d,%p1%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "9,1"},
      {"%p1%d", {INT32_MIN}, "-2147483648"},
      {"%'A'%d", {}, "65"},
      {"%'\xFF'%d", {}, "255"},
      {"%'%'%c", {}, "%"},
      {"%{0}%d %{00012}%d %{2147483647}%d", {}, "0 12 2147483647"},
      {"%p1%c%p2%c", {65, 0x142}, "AB"},
      // NUL goes out as 0200, as the terminfo libraries send it.
      {"%p1%c", {0}, "\200"},
      // %i adds 1 to the first two parameters only.
      {"%i%p1%d;%p2%d;%p3%d", {0, 4, 7}, "1;5;7"},
  };
  expect_expansions(cases);
}

SUITE_TEST(computes_on_32_bit_numbers) {
  // Traced: -7 / 2 gives -3 and -7 % 2 gives -1, so division truncates toward zero. 2 %A 3 pushes
  // 1, not 2, because %A and %O push only 0 or 1. %i on INT32_MAX wraps to INT32_MIN, because %i
  // follows the same wrapping arithmetic.
  const Case cases[] = {
      {"%p1%p2%+%d", {7, 3}, "10"},
      {"%p1%p2%-%d", {7, 3}, "4"},
      {"%p1%p2%*%d", {7, 3}, "21"},
      {"%p1%p2%/%d", {7, 3}, "2"},
      {"%p1%p2%m%d", {7, 3}, "1"},
      {"%p1%p2%/%d %p1%p2%m%d", {-7, 2}, "-3 -1"},
      {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", {12, 10}, "8 14 6"},
      {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d", {3, 3}, "100"},
      // Comparisons are signed.
      {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d", {-1, 1}, "010"},
      {"%p1%p2%A%d%p1%p2%O%d", {2, 0}, "01"},
      {"%p1%p2%A%d%p1%p2%O%d", {2, 3}, "11"},
      {"%p1%p2%A%d%p1%p2%O%d", {0, 0}, "00"},
      {"%p1%!%d%p1%~%d", {0}, "1-1"},
      {"%p1%!%d%p1%~%d", {5}, "0-6"},
      // Division and modulo by zero give 0.
      {"%p1%{0}%/%d %p1%{0}%m%d", {5}, "0 0"},
      // Overflow wraps, INT_MIN / -1 included.
      {"%{2147483647}%{1}%+%d", {}, "-2147483648"},
      {"%p1%{1}%-%d", {INT32_MIN}, "2147483647"},
      {"%{2147483647}%{2}%*%d", {}, "-2"},
      {"%p1%p2%/%d %p1%p2%m%d", {INT32_MIN, -1}, "-2147483648 0"},
      {"%i%p1%d", {INT32_MAX}, "-2147483648"},
  };
  expect_expansions(cases);
}

SUITE_TEST(formats_as_printf_does) {
  // Each format applied to %p1; the results are what printf(3) prints.
  struct Format {
    std::string_view format;
    std::int32_t value;
    std::string_view expected;
  };
  // Worked cases: "%05.3d" of 7 gives "  007", because a precision makes the 0 flag pad with
  // spaces. "%#.0x" of 0 gives "" but "%#.0o" of 0 gives "0". "%:+x" ignores "+" for an unsigned
  // conversion. "%o" of -5 prints the 32-bit two's complement.
  const Format formats[] = {
      {"%d", 42, "42"},         {"%5d", 42, "   42"},      {"%:-5d", 42, "42   "},
      {"%05d", 42, "00042"},    {"%05d", -5, "-0005"},     {"%:-05d", 5, "5    "},
      {"%:+d", 42, "+42"},      {"%:+d", -42, "-42"},      {"% d", 42, " 42"},
      {"%:+ d", 42, "+42"},     {"%.3d", -5, "-005"},      {"%8.3d", 42, "     042"},
      {"%.0d", 0, ""},          {"%.d", 0, ""},            {"%05.3d", 7, "  007"},
      {"%o", 8, "10"},          {"%#o", 8, "010"},         {"%#o", 0, "0"},
      {"%#.3o", 8, "010"},      {"%#.0o", 0, "0"},         {"%o", -5, "37777777773"},
      {"%x", 255, "ff"},        {"%X", 255, "FF"},         {"%x", -5, "fffffffb"},
      {"%#x", 42, "0x2a"},      {"%#X", 42, "0X2A"},       {"%#x", 0, "0"},
      {"%#.0x", 0, ""},         {"%#06x", 42, "0x002a"},   {"%#5.3x", 5, "0x005"},
      {"%:-#6x|", 42, "0x2a  |"}, {"%:+x", 42, "2a"},      {"%d", INT32_MIN, "-2147483648"},
  };
  for (const Format& f : formats) {
    // Prefixing "%p1" puts the value on the stack for the format to consume.
    const std::string capability = "%p1" + std::string(f.format);
    const std::int32_t parameters[] = {f.value};
    const auto result = expand(capability, parameters);
    SUITE_ASSERT(result, f.format, ": ", result.error().message);
    SUITE_CHECK(*result == f.expected, f.format, " of ", f.value, " gave ", quoted(*result),
                ", expected ", quoted(f.expected));
  }
}

// Pins both sides of kMaxFormatWidth: a width of exactly the limit works, and one above it fails.
// A precision whose digits overflow every integer type still reports precision overflow, not a
// parse error.
SUITE_TEST(width_and_precision_are_bounded) {
  const std::int32_t one[] = {1};
  const std::size_t limit = kMaxFormatWidth;
  const auto wide = expand("%p1%" + std::to_string(limit) + "d", one);
  SUITE_ASSERT(wide, wide.error().message);
  SUITE_CHECK_EQ(*wide, std::string(limit - 1, ' ') + "1");
  const auto precise = expand("%p1%#." + std::to_string(limit) + "x", one);
  SUITE_ASSERT(precise, precise.error().message);
  // "0x" plus 9999 zeros plus "1" makes 10002 bytes, which is kMaxFormatWidth + 2, the largest
  // output the header allows one operation.
  SUITE_CHECK_EQ(*precise, "0x" + std::string(limit - 1, '0') + "1");
  SUITE_CHECK_EQ(expand("%p1%" + std::to_string(limit + 1) + "d", one).error().message,
                 "format width overflow");
  SUITE_CHECK_EQ(expand("%p1%.99999999999999999999999d", one).error().message,
                 "format precision overflow");
}

// In kChain, "%e" followed by another condition acts as an else-if: with 4 every "%t" fails, so
// only the final "other" part runs. In kNested with {0, 1}, the skip counts the inner "%?...%;"
// and stops at the outer "%e", giving "D".
SUITE_TEST(chooses_branches) {
  constexpr std::string_view kChain =
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;.";
  constexpr std::string_view kNested = "%?%p1%t%?%p2%tA%eB%;C%eD%;";
  const Case cases[] = {
      {"%?%p1%tyes%eno%;", {1}, "yes"},
      {"%?%p1%tyes%eno%;", {0}, "no"},
      {"%?%p1%tyes%;!", {-1}, "yes!"},
      {"%?%p1%tyes%;!", {0}, "!"},
      {kChain, {1}, "one."},
      {kChain, {2}, "two."},
      {kChain, {3}, "three."},
      {kChain, {4}, "other."},
      {kNested, {1, 1}, "AC"},
      {kNested, {1, 0}, "BC"},
      {kNested, {0, 1}, "D"},
      // %? and %; are only marks; %t and %e work without them.
      {"%p1%tA%eB", {0}, "B"},
      // A skipped part is passed over by the byte after each "%", so nothing
      // in it fails and "%%;" does not end it.
      {"%?%{0}%t%{99999999999}%p0%Q%s%e%{5}%d%;", {}, "5"},
      {"%?%{0}%t%%;x%;y", {}, "y"},
      {"%?%{0}%tnever", {}, ""},
      // The setaf of xterm-256color, as tput expands it.
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {2}, "\x1b[32m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {10}, "\x1b[92m"},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {100},
       "\x1b[38;5;100m"},
  };
  expect_expansions(cases);

  // The sgr of xterm-256color: with no parameters it turns everything off.
  constexpr std::string_view kSgr =
      "%?%p9%t\x1b(0%e\x1b(B%;\x1b[0%?%p6%t;1%;%?%p5%t;2%;%?%p2%t;4%;%?%p1%p3%|%t;7%;"
      "%?%p4%t;5%;%?%p7%t;8%;m";
  // With no parameters every "%p" reads 0, so each optional attribute is skipped and only the "%e"
  // part of the p9 test and the reset are written.
  SUITE_CHECK_EQ(expand(kSgr, {}), "\x1b(B\x1b[0m");
  // Parameters 1, 3 and 6 are set: p6 adds ";1", and p1 | p3 is true, so ";7" follows. p9 is 0, so
  // the first condition still takes its "%e" part.
  const std::int32_t bold_reverse[] = {1, 0, 1, 0, 0, 1, 0, 0, 0};
  SUITE_CHECK_EQ(expand(kSgr, bold_reverse), "\x1b(B\x1b[0;1;7m");
}

// One set is shared across three calls. The first call stores 7 in a and Z, while b and Y were
// never set, so it gives "7700". In the third call, a is dynamic and back to 0, Z keeps 7, and A
// keeps 2 from the second call, so it gives "072".
SUITE_TEST(keeps_dynamic_variables_for_one_expansion_and_static_ones) {
  StaticVariables statics;
  const std::int32_t seven[] = {7};
  SUITE_CHECK_EQ(expand_capability("%p1%Pa%p1%PZ%ga%d%gZ%d%gb%d%gY%d", seven, statics), "7700");
  // Lower and upper case name different variables.
  SUITE_CHECK_EQ(expand_capability("%{1}%Pa%{2}%PA%ga%d%gA%d", {}, statics), "12");
  // Dynamic variables start at 0 again; static ones keep their values.
  SUITE_CHECK_EQ(expand_capability("%ga%d%gZ%d%gA%d", {}, statics), "072");
  // values[0] holds A and values[25] holds Z, so static variables are indexed from "A".
  SUITE_CHECK_EQ(statics.values[0], 2);
  SUITE_CHECK_EQ(statics.values[25], 7);
}

SUITE_TEST(fails_with_the_message_of_the_fault) {
  struct Failure {
    std::string_view capability;
    std::string_view message;
  };
  // Every case gets parameter 1, so "%p1" pushes a number and "%p1%l" fails on the value's type,
  // not on an empty stack. "%p1%5-d" fails because a flag after the width is not a flag. "%{1}%P1"
  // fails because a digit does not name a variable.
  const Failure failures[] = {
      {"%d", "stack is empty"},
      {"%{1}%+", "stack is empty"},
      {"%!", "stack is empty"},
      {"%t", "stack is empty"},
      {"%c", "stack is empty"},
      {"%l", "stack is empty"},
      {"%s", "stack is empty"},
      {"%:-5d", "stack is empty"},
      {"%Pa", "stack is empty"},
      {"%p1%l", "a non-str was used with %l"},
      {"%{1}%P1", "bad variable name in %P"},
      {"%g!", "bad variable name in %g"},
      {"%'ab'", "malformed character constant"},
      {"%{2147483648}", "int constant too large"},
      {"%{99999999999}", "int constant too large"},
      {"%p1%10001d", "format width overflow"},
      {"%p1%.10001d", "format precision overflow"},
      {"%p1%5q", "invalid format specifier"},
      {"%p1%:q", "invalid format specifier"},
      {"%p1%1.2.3d", "invalid format specifier"},
      {"%p1%5-d", "invalid format specifier"},
      {"%p1%s", "non-number on stack with %s"},
      {"%p1%:-5.2s", "non-number on stack with %s"},
      {"%z", "unrecognized format option z"},
      {"%p0", "unrecognized format option 0"},
      {"%px", "unrecognized format option x"},
      {"%{1a}", "unrecognized format option a"},
      {"%\xE9", "unrecognized format option \xC3\xA9"},
      // Text before the fault is not returned either.
      {"\x1b[%p1%d%z", "unrecognized format option z"},
  };
  for (const Failure& f : failures) {
    const std::int32_t parameters[] = {1};
    const auto result = expand(f.capability, parameters);
    // The message reads *result only when the assertion fails, that is, when the expansion wrongly
    // succeeded.
    SUITE_ASSERT(!result, quoted(f.capability), " gave ", quoted(*result));
    SUITE_CHECK(result.error().message == f.message, quoted(f.capability), " failed with ",
                result.error().message, ", expected ", f.message);
  }
}

// Every capability of four bytes from the bytes that matter expands or fails
// without reading outside it, and within the bound the header states.
SUITE_TEST(survives_every_short_capability) {
  // 27 bytes, so 27^4 = 531441 capabilities, covering every operation letter, flag, digit and
  // bracket that the parser treats specially.
  constexpr std::string_view kBytes = "%p1{}'?te;:.#-+ 09dxcslPgAz";
  // -1 exercises negative values, and 300 does not fit in a byte, so "%c" has to drop its high
  // bits.
  const std::int32_t parameters[] = {-1, 300};
  std::string capability(4, ' ');
  for (const char a : kBytes)
    for (const char b : kBytes)
      for (const char c : kBytes)
        for (const char d : kBytes) {
          capability = {a, b, c, d};
          // A fresh set for each capability, so "%P" writes from one capability cannot change the
          // next.
          StaticVariables statics;
          const auto result = expand_capability(capability, parameters, statics);
          if (result) {
            // Every operation takes at least two bytes, so four bytes hold at most two operations,
            // and each adds at most kMaxFormatWidth + 2 bytes.
            SUITE_CHECK(result->size() <= 2 * (kMaxFormatWidth + 2), quoted(capability),
                        " gave ", result->size(), " bytes");
          }
        }
}

}  // namespace
}  // namespace parameter_expansion
