# Run by the build after each link of a test executable (suite_add_tests):
#   cmake -DEXECUTABLE=path -DTESTS_FILE=path [-DTEST_PREFIX=prefix]
#         [-DTEST_LABELS=label;...] -P suite_discover_tests.cmake
# Lists the cases of EXECUTABLE and writes TESTS_FILE, which adds one CTest
# test per case, named by TEST_PREFIX and the case's name, with the labels
# TEST_LABELS.

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env SUITE_BOOTSTRAP=1
          "${EXECUTABLE}" -Zunstable-options --list --format json
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${EXECUTABLE} failed (${status}):\n${errors}")
endif()

# A case's name holds no quote, backslash or semicolon, so neither the json
# escapes nor CMake's lists touch it.
string(REGEX MATCHALL
  "\"event\": \"discovered\", \"name\": \"[^\"]+\", \"ignore\": (true|false)"
  cases "${listing}")
set(tests "")
foreach(case IN LISTS cases)
  string(REGEX REPLACE "^.*\"name\": \"([^\"]+)\".*$" "\\1" name "${case}")
  # SUITE_NOCAPTURE=0 keeps the output captured whatever the environment says.
  set(properties "ENVIRONMENT SUITE_NOCAPTURE=0")
  if(TEST_LABELS)
    string(APPEND properties " LABELS [==[${TEST_LABELS}]==]")
  endif()
  if(case MATCHES "true$")
    string(APPEND properties " DISABLED TRUE")
  endif()
  string(APPEND tests
    "add_test([==[${TEST_PREFIX}${name}]==] [==[${EXECUTABLE}]==] --exact [==[${name}]==])\n"
    "set_tests_properties([==[${TEST_PREFIX}${name}]==] PROPERTIES ${properties})\n")
endforeach()
file(WRITE "${TESTS_FILE}" "${tests}")
