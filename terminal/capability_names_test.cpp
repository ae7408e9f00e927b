/*
 * Checks capability_position both ways: against positions taken from compiled files, and by
 * looking up every table entry and expecting its own index back.
 */
#include "terminal/capability_names.hpp"

#include <suite/suite.hpp>

namespace capability_names {
using namespace suite;
namespace {

// The last three cases expect nothing: a string name asked for as a number, a name in no table,
// and the empty name.
SUITE_TEST(positions_match_what_the_compiler_writes) {
  struct Case {
    CapabilityKind kind;
    std::string_view name;
    std::optional<std::size_t> position;
  };
  // Positions as found in files that tic wrote.
  const Case cases[] = {
      {CapabilityKind::Boolean, "bw", 0},
      {CapabilityKind::Boolean, "da", 11},
      {CapabilityKind::Boolean, "db", 12},
      {CapabilityKind::Boolean, "OTxr", 43},
      {CapabilityKind::Number, "cols", 0},
      {CapabilityKind::Number, "colors", 13},
      {CapabilityKind::Number, "OTkn", 38},
      {CapabilityKind::String, "cbt", 0},
      {CapabilityKind::String, "sgr0", 39},
      {CapabilityKind::String, "acsc", 146},
      {CapabilityKind::String, "setaf", 359},
      {CapabilityKind::String, "setab", 360},
      {CapabilityKind::String, "box1", 413},
      {CapabilityKind::Number, "setaf", std::nullopt},
      {CapabilityKind::String, "Tc", std::nullopt},
      {CapabilityKind::String, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::size_t> position = capability_position(c.kind, c.name);
    SUITE_CHECK(position == c.position, "\"", c.name, "\" is at ", position, ", expected ",
                c.position);
  }
}

SUITE_TEST(each_name_has_one_position) {
  const std::pair<CapabilityKind, std::size_t> kinds[] = {
      {CapabilityKind::Boolean, kBooleanCount},
      {CapabilityKind::Number, kNumberCount},
      {CapabilityKind::String, kStringCount},
  };
  for (const auto& [kind, count] : kinds) {
    const auto names = suite::capability_names(kind);  // not this namespace of the same name
    // SUITE_ASSERT ends the test here, so a table of the wrong length is reported before its
    // positions are checked.
    SUITE_ASSERT_EQ(names.size(), count);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::optional<std::size_t> position = capability_position(kind, names[i]);
      // A name listed twice fails here at its second index, where the lookup returns the first.
      SUITE_CHECK(position == i, names[i], " is at ", position, ", expected ", i);
    }
  }
}

}  // namespace
}  // namespace capability_names
