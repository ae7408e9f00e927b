#pragma once
// Early returns for functions that give a std::expected (or an IoResult):
// the error of a failed step becomes the caller's error, as it is.

#include <expected>
#include <utility>

// Evaluates `expression`, an expected value, and returns its error from the
// calling function when it failed.
#define SUITE_TRY(expression)                                      \
  do {                                                             \
    if (auto suite_try_result = (expression); !suite_try_result)   \
      return std::unexpected(std::move(suite_try_result).error()); \
  } while (false)

// Evaluates `expression`, an expected value: returns its error from the
// calling function when it failed, else initialises `declaration` (say
// `const auto file`) with its value.
#define SUITE_TRY_ASSIGN(declaration, expression) \
  SUITE_TRY_ASSIGN_WITH(SUITE_TRY_JOIN(suite_try_value_, __LINE__), declaration, expression)
#define SUITE_TRY_ASSIGN_WITH(result, declaration, expression)   \
  auto result = (expression);                                   \
  if (!result) return std::unexpected(std::move(result).error()); \
  declaration = *std::move(result)
#define SUITE_TRY_JOIN(a, b) SUITE_TRY_JOIN_AGAIN(a, b)
#define SUITE_TRY_JOIN_AGAIN(a, b) a##b
