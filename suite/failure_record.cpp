/*
 * Records one failure in a case's failure record.
 */
#include "suite/failure_record.hpp"

namespace suite {

void FailureRecord::add(std::string_view message, std::string_view expected_text) {
  if (!first_message) first_message = std::string(message);
  // An empty expected text is found in every message.
  expected_text_seen = expected_text_seen || message.find(expected_text) != std::string_view::npos;
}

}  // namespace suite
