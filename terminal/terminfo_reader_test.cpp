/*
 * Checks the terminfo reader against compiled fixtures, the system's xterm-256color and byte
 * images built by Image, a struct whose parts a case can change one at a time. Tests through
 * read_terminfo_file cover reading only the description's bytes and refusing paths that are not
 * regular files. Tests through parse_terminfo cover header limits, the markers for absent and
 * cancelled values, and truncated or corrupted input. Image::bytes lays its parts out in the
 * reader's order and with its pad rule, so a changed part leaves the others consistent unless the
 * case also overrides a header length.
 */
#include "terminal/terminfo_reader.hpp"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sstream>
#include <suite/suite.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/test_files.hpp"

namespace terminfo_reader {
using namespace suite;
namespace {

// Each line of the fixture's source holds one capability: "name," for a
// boolean, "name#value," for a number and "name=value," for a string whose
// value has no escapes.
SUITE_TEST(reads_every_standard_capability_at_its_position) {
  const auto description = read_terminfo_file(TERMINAL_TESTDATA "/a/all-capabilities");
  SUITE_ASSERT(description);
  std::istringstream source(read_file(TERMINAL_TESTDATA "/all-capabilities.src"));
  std::set<std::string> seen;
  for (std::string line; std::getline(source, line);) {
    if (!line.starts_with('\t')) continue;
    // Drops the leading tab and the trailing comma, so "\tcols#80," gives "cols#80", whose mark at
    // 4 splits off the name "cols" and the number 80; lines without a tab, such as the line of
    // names, are skipped.
    const std::string entry = line.substr(1, line.size() - 2);
    const std::size_t mark = entry.find_first_of("#=");
    const std::string name = entry.substr(0, mark);
    seen.insert(name);
    if (mark == std::string::npos) {
      SUITE_CHECK(description->flag(name), name, " is not set");
    } else if (entry[mark] == '#') {
      const unsigned long expected = std::stoul(entry.substr(mark + 1));
      SUITE_CHECK(description->number(name) == expected, name, " is ",
                  description->number(name), ", expected ", expected);
    } else {
      const std::string expected = entry.substr(mark + 1);
      SUITE_CHECK(description->string(name) == expected, name, " is ",
                  description->string(name), ", expected \"", expected, "\"");
    }
  }
  // The source leaves out only box1, which tic cannot store.
  for (const CapabilityKind kind :
       {CapabilityKind::Boolean, CapabilityKind::Number,
        CapabilityKind::String})
    for (const std::string_view name : capability_names(kind))
      SUITE_CHECK(seen.contains(std::string(name)) == (name != "box1"), name,
                  seen.contains(std::string(name)) ? " is in the source" : " is missing");
}

SUITE_TEST(reads_compiled_samples) {
  struct Case {
    const char* path;
    std::vector<std::string_view> names;
    std::vector<std::string_view> flags;
    std::vector<std::pair<std::string_view, std::optional<std::uint32_t>>>
        numbers;
    std::vector<std::pair<std::string_view, std::optional<std::string_view>>>
        strings;
  };
  const Case cases[] = {
      // A cancelled number keeps its marker as a value; a cancelled string
      // is present and empty.
      {TERMINAL_TESTDATA "/c/cancelling",
       {"cancelling", "cancelling-too", "a third name"},
       {"am"},
       {{"colors", 65534}, {"cols", std::nullopt}},
       {{"smso", ""}, {"bold", "\x1b[1m"}, {"setaf", std::nullopt}}},
      {TERMINAL_TESTDATA "/w/wide",
       {"wide", "numbers in 32 bits"},
       {},
       {{"cols", 80}, {"colors", 0x1000000}, {"pairs", 0x10000},
        {"lines", std::nullopt}},
       {{"sgr0", "\x1b[m"}}},
      {TERMINAL_TESTDATA "/e/extended",
       {"extended", "user-defined capabilities after the standard ones"},
       {"km"},
       {{"colors", 256}},
       {{"setaf", "\x1b[38;5;%p1%dm"}, {"XM", std::nullopt}}},
  };
  for (const Case& c : cases) {
    const auto description = read_terminfo_file(c.path);
    SUITE_ASSERT(description, "cannot read ", c.path);
    SUITE_CHECK(description->names() == c.names, c.path, " names ", description->names(),
                ", expected ", c.names);
    // Every standard boolean is checked both ways, so a flag that is set but not listed fails as
    // surely as a listed flag left unset.
    for (const std::string_view name : capability_names(CapabilityKind::Boolean))
      SUITE_CHECK(description->flag(name) == (std::ranges::count(c.flags, name) == 1), c.path,
                  " ", name, description->flag(name) ? " is set" : " is not set");
    for (const auto& [name, value] : c.numbers)
      SUITE_CHECK(description->number(name) == value, c.path, " ", name, " is ",
                  description->number(name), ", expected ", value);
    for (const auto& [name, value] : c.strings)
      SUITE_CHECK(description->string(name) == value, c.path, " ", name, " is ",
                  description->string(name), ", expected ", value);
  }
}

SUITE_TEST(reads_the_system_xterm_256color) {
  const char* const paths[] = {"/usr/share/terminfo/x/xterm-256color",
                               "/lib/terminfo/x/xterm-256color"};
  // The first readable path is used, and the test fails rather than passes when neither exists.
  const auto found = std::ranges::find_if(
      paths, [](const char* path) { return ::access(path, R_OK) == 0; });
  SUITE_ASSERT(found != std::end(paths),
               "no xterm-256color in /usr/share/terminfo or /lib/terminfo: install the "
               "system's terminal descriptions (ncurses-base)");
  const auto description = read_terminfo_file(*found);
  SUITE_ASSERT(description, "cannot read ", *found);
  // The values infocmp shows for the same file.
  SUITE_CHECK_EQ(description->names().front(), "xterm-256color");
  SUITE_CHECK(description->flag("am"));
  SUITE_CHECK(description->flag("xenl"));
  SUITE_CHECK(!description->flag("bw"));
  SUITE_CHECK_EQ(description->number("colors"), 256u);
  SUITE_CHECK_EQ(description->number("pairs"), 0x10000u);
  SUITE_CHECK_EQ(description->number("cols"), 80u);
  SUITE_CHECK_EQ(description->string("setaf"),
                 "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m");
  SUITE_CHECK_EQ(description->string("sgr0"), "\x1b(B\x1b[m");
  SUITE_CHECK_EQ(description->string("op"), "\x1b[39;49m");
}

// Appends the low `width` bytes of `value`, least significant first; the cast to char keeps only
// the low byte of each shift.
void append_little_endian(std::string& out, std::uint32_t value,
                          std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out += static_cast<char>(value >> 8 * i);
}

// The parts of a compiled file, written out as given, so that a test can
// make any one of them wrong. Header lengths default to the true ones.
struct Image {
  std::uint16_t magic = 0432;
  std::string names{"t|test\0", 7};
  std::string booleans{"\1\0\1", 3};
  // 80, then the narrow absent marker, then 0xFFFE, which the reader keeps as the number 65534.
  std::vector<std::uint32_t> numbers{80, 0xFFFF, 0xFFFE};
  // Offsets 0 and 4 point at "abc" and "\x1b[m" in the table; 0xFFFF and 0xFFFE mark an absent and
  // a cancelled string.
  std::vector<std::uint16_t> offsets{0, 0xFFFF, 0xFFFE, 4};
  std::string table{"abc\0\x1b[m\0", 8};
  std::string trailer;
  std::optional<std::int16_t> names_size, boolean_count, number_count,
      string_count, table_size;

  std::string bytes() const {
    const std::size_t width = magic == 01036 ? 4 : 2;
    std::string out;
    append_little_endian(out, magic, 2);
    // Header order is names size, boolean count, number count, string count, table size; an
    // override's int16 goes out as its uint16 bit pattern, so -1 is written as 0xFFFF.
    for (const auto& [given, actual] :
         {std::pair{names_size, names.size()},
          {boolean_count, booleans.size()},
          {number_count, numbers.size()},
          {string_count, offsets.size()},
          {table_size, table.size()}})
      append_little_endian(out, static_cast<std::uint16_t>(given.value_or(
                                    static_cast<std::int16_t>(actual))),
                           2);
    out += names;
    out += booleans;
    // Mirrors the reader's even-offset rule: with the defaults, 12 + 7 + 3 = 22 bytes precede the
    // numbers, so no pad byte is added.
    if (out.size() % 2 != 0) out += '\0';
    for (const std::uint32_t number : numbers)
      append_little_endian(out, number, width);
    for (const std::uint16_t offset : offsets)
      append_little_endian(out, offset, 2);
    // The trailer lies past the end that table_size gives, so the reader never looks at it.
    return out + table + trailer;
  }
};

SUITE_TEST(reads_each_part_of_a_hand_written_file) {
  // The default image puts the names at 12, booleans at 19, numbers at 22, offsets at 28 and the
  // table at 36, 44 bytes in all.
  const auto description = parse_terminfo(Image{}.bytes());
  SUITE_ASSERT(description);
  SUITE_CHECK_EQ(description->names(), (std::vector<std::string_view>{"t", "test"}));
  // Only the byte 1 sets a boolean.
  SUITE_CHECK(description->flag("bw"));
  SUITE_CHECK(!description->flag("am"));
  SUITE_CHECK(description->flag("xsb"));
  SUITE_CHECK_EQ(description->number("cols"), 80u);
  SUITE_CHECK_EQ(description->number("it"), std::nullopt);
  // 0xFFFE is not the narrow absent marker, so the cancelled number reads back as 65534.
  SUITE_CHECK_EQ(description->number("lines"), 65534u);
  SUITE_CHECK_EQ(description->string("cbt"), "abc");
  SUITE_CHECK_EQ(description->string("bel"), std::nullopt);
  // The cancelled offset 0xFFFE gives a present, empty string, unlike bel's absent 0xFFFF.
  SUITE_CHECK_EQ(description->string("cr"), "");
  SUITE_CHECK_EQ(description->string("csr"), "\x1b[m");
}

SUITE_TEST(accepts_or_rejects_variations) {
  struct Case {
    const char* what;
    std::function<void(Image&)> change;
    bool accepted;
  };
  // Each case starts from the default image and changes one part; the cases fix the largest
  // accepted counts at 44 booleans, 39 numbers and 414 strings, with one more rejected.
  const Case cases[] = {
      {"32-bit numbers", [](Image& i) { i.magic = 01036; }, true},
      {"unknown magic", [](Image& i) { i.magic = 0433; }, false},
      {"byte-swapped magic", [](Image& i) { i.magic = 0x1A01; }, false},
      {"even names and booleans, no pad byte",
       [](Image& i) { i.booleans += '\0'; }, true},
      {"no booleans", [](Image& i) { i.booleans.clear(); }, true},
      {"-1 booleans counts as none",
       [](Image& i) { i.booleans.clear(), i.boolean_count = -1; }, true},
      {"-1 numbers counts as none",
       [](Image& i) { i.numbers.clear(), i.number_count = -1; }, true},
      {"-1 strings and table count as none",
       [](Image& i) {
         // With both counts -1, the layout ends right after the numbers, at 28 bytes, which is
         // where the image ends.
         i.offsets.clear(), i.table.clear();
         i.string_count = -1, i.table_size = -1;
       },
       true},
      {"a length below -1", [](Image& i) { i.number_count = -2; }, false},
      {"names length -2", [](Image& i) { i.names_size = -2; }, false},
      {"empty names", [](Image& i) { i.names.clear(); }, false},
      {"names length -1 is empty",
       [](Image& i) { i.names.clear(), i.names_size = -1; }, false},
      {"names without NUL", [](Image& i) { i.names = "t|test"; }, false},
      {"names not UTF-8",
       [](Image& i) { i.names = std::string("t\xFF\0", 3); }, false},
      {"names in UTF-8",
       [](Image& i) { i.names = std::string("t\xC3\xA9\0", 4); }, true},
      {"44 booleans", [](Image& i) { i.booleans.resize(44); }, true},
      {"45 booleans", [](Image& i) { i.booleans.resize(45); }, false},
      {"39 numbers", [](Image& i) { i.numbers.resize(39); }, true},
      {"40 numbers", [](Image& i) { i.numbers.resize(40); }, false},
      {"414 strings", [](Image& i) { i.offsets.resize(414, 0xFFFF); }, true},
      {"415 strings", [](Image& i) { i.offsets.resize(415, 0xFFFF); }, false},
      {"string without NUL in the table",
       [](Image& i) { i.table.pop_back(); }, false},
      {"NUL only past the table",
       [](Image& i) { i.table.pop_back(), i.trailer = std::string(1, '\0'); },
       false},
      {"offset at the table's end", [](Image& i) { i.offsets[0] = 8; }, false},
      {"offset beyond the table", [](Image& i) { i.offsets[0] = 9; }, false},
      {"negative offset", [](Image& i) { i.offsets[0] = 0x8000; }, false},
      {"table beyond the file's end",
       [](Image& i) { i.table_size = 9; }, false},
      {"file ends before the table",
       [](Image& i) { i.table.clear(), i.offsets = {0xFFFF}, i.table_size = 0,
                      i.string_count = 5; },
       false},
      {"extended part after the table",
       [](Image& i) { i.trailer = std::string("\x01\x00\xff\xff garbage", 13); }, true},
  };
  // 8 and 9 are not below the 8-byte table's size, nor is 0x8000, read unsigned. "table beyond"
  // needs 45 bytes of a 44-byte image. "file ends before" declares 5 offsets but writes 1, so the
  // layout ends at 38 while the image has 30 bytes. A NUL only in the trailer lies outside the
  // table view that the search is limited to.
  for (const Case& c : cases) {
    // A fresh image for each case, so no change carries over to the next.
    Image image;
    c.change(image);
    SUITE_CHECK(parse_terminfo(image.bytes()).has_value() == c.accepted, c.what,
                c.accepted ? ": rejected" : ": accepted");
  }
}

SUITE_TEST(absent_number_marker_depends_on_the_width) {
  Image image;
  // With 32-bit numbers only 0xFFFFFFFF is absent: 0xFFFF is an ordinary value for cols, and
  // 0xFFFFFFFE stays a value for lines.
  image.magic = 01036;
  image.numbers = {0xFFFF, 0xFFFFFFFF, 0xFFFFFFFE};
  const auto description = parse_terminfo(image.bytes());
  SUITE_ASSERT(description);
  SUITE_CHECK_EQ(description->number("cols"), 0xFFFFu);
  SUITE_CHECK_EQ(description->number("it"), std::nullopt);
  SUITE_CHECK_EQ(description->number("lines"), 0xFFFFFFFEu);
}

// Every prefix and every single-byte change of a valid file decodes or is
// rejected without reading outside the bytes (checked under sanitizers).
SUITE_TEST(survives_truncation_and_corruption) {
  const std::string valid = read_file(TERMINAL_TESTDATA "/e/extended");
  SUITE_ASSERT(parse_terminfo(valid));
  // Header, names, booleans (80 is even: no pad byte), 14 numbers, 360
  // string offsets and the string table; extended capabilities follow.
  const std::size_t table_end = 12 + 59 + 9 + 14 * 2 + 360 * 2 + 14;
  // table_end is 842: every shorter prefix must be rejected and every longer one accepted, since
  // no byte past the string table is needed.
  for (std::size_t size = 0; size < valid.size(); ++size)
    SUITE_CHECK(parse_terminfo(valid.substr(0, size)).has_value() == (size >= table_end),
                "the first ", size, " bytes are ", size >= table_end ? "rejected" : "accepted");
  // Only bytes before table_end are changed, to six values each, and the results are ignored: the
  // test passes when no call crashes.
  for (std::size_t at = 0; at < table_end; ++at)
    for (const unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
      std::string changed = valid;
      changed[at] = static_cast<char>(value);
      (void)parse_terminfo(std::move(changed));
    }
}

SUITE_TEST(reads_only_the_description_whatever_follows_it) {
  // The extended capabilities after the string table are not read.
  const auto extended = read_terminfo_file(TERMINAL_TESTDATA "/e/extended");
  SUITE_ASSERT(extended);
  // 842 bytes: the storage ends at the string table, not at the end of the file.
  SUITE_CHECK_EQ(extended->storage().size(), 12u + 59 + 9 + 14 * 2 + 360 * 2 + 14);

  TemporaryDirectory directory;
  const std::string wide = read_file(TERMINAL_TESTDATA "/w/wide");
  const std::string padded = directory.file("padded", wide);
  // truncate extends the copy with zero bytes to just over 4 MiB and then to 4 GiB; a storage size
  // equal to the unpadded file shows that none of the added bytes were kept.
  for (const off_t size : {off_t{4 << 20} + 1, off_t{4} << 30}) {
    SUITE_ASSERT(::truncate(padded.c_str(), size) == 0, "cannot make the file ", size,
                 " bytes long");
    const auto description = read_terminfo_file(padded.c_str());
    SUITE_ASSERT(description, "a file of ", size, " bytes is rejected");
    SUITE_CHECK_EQ(description->names(),
                   (std::vector<std::string_view>{"wide", "numbers in 32 bits"}));
    SUITE_CHECK_EQ(description->string("sgr0"), "\x1b[m");
    SUITE_CHECK_EQ(description->storage().size(), wide.size());
  }
}

SUITE_TEST(refuses_what_is_not_a_regular_file) {
  TemporaryDirectory directory;
  const std::string fifo = directory.path("fifo");
  // The FIFO has no writer: the reader's nonblocking open returns at once, and fstat then shows it
  // is not regular, as it does for the two devices.
  SUITE_ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Neither waits for a writer nor reads a device without end.
  for (const std::string& path : {directory.path("missing"), directory.path(""), fifo,
                                  std::string("/dev/zero"), std::string("/dev/null")})
    SUITE_CHECK(!read_terminfo_file(path.c_str()), path, " is read");
}

}  // namespace
}  // namespace terminfo_reader
