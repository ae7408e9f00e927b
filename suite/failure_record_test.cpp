/*
 * Checks that a failure record keeps only the first message, and that once a message has held the
 * expected text, the record keeps saying so.
 */
#include "suite/failure_record.hpp"

#include <gtest/gtest.h>

namespace suite {
namespace {

TEST(FailureRecord, KeepsTheFirstMessageAndWhetherAnyHeldTheExpectedText) {
  FailureRecord record;
  EXPECT_FALSE(record.first_message.has_value());
  EXPECT_FALSE(record.expected_text_seen);

  record.add("first", "needle");
  EXPECT_EQ(record.first_message, "first");
  EXPECT_FALSE(record.expected_text_seen);

  record.add("hay needle hay", "needle");
  record.add("third", "needle");
  EXPECT_EQ(record.first_message, "first");
  EXPECT_TRUE(record.expected_text_seen);
}

TEST(FailureRecord, AnyFailureHoldsAnEmptyExpectedText) {
  FailureRecord record;
  // An empty expected text matches even an empty message, and an empty first message still marks
  // the case as failed.
  record.add("", "");
  EXPECT_EQ(record.first_message, "");
  EXPECT_TRUE(record.expected_text_seen);
}

}  // namespace
}  // namespace suite
