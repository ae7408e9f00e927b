#pragma once
// What judging a case needs to know of its failures.

#include <optional>
#include <string>
#include <string_view>

namespace suite {

// The failures of a case, as far as its outcome depends on them: a case
// fails on any failure, a must-fail case quotes the first one's message
// when no failure held the text that it expects.
struct FailureRecord {
  std::optional<std::string> first_message;  // none while the case has not failed
  bool expected_text_seen = false;           // a failure's message held the expected text

  // Records a failure with `message`; `expected_text` is the text that the
  // case's must-fail mark expects (empty without one).
  void add(std::string_view message, std::string_view expected_text);
};

}  // namespace suite
