# Run by the test canary_fails_every_case:
#   cmake -DCANARY=path -P fails_every_case.cmake
# Runs the canary (canary.cpp) and fails unless the run ended with status
# 101 and its report says that each of the canary's cases failed. The
# framework is what the canary watches, so this script, not the framework,
# judges the run.

set(cases fails_a_check fails_an_assertion throws_an_exception crashes exits_with_status_0)
list(LENGTH cases count)

# The lines below are those of a run whose output is captured, whatever
# the environment of the test says.
set(ENV{SUITE_NOCAPTURE} 0)
execute_process(COMMAND "${CANARY}"
                OUTPUT_VARIABLE report
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)

set(problems "")
if(NOT status STREQUAL "101")
  string(APPEND problems "\n  the run ended with ${status}, not 101")
endif()
# Notes a problem unless the report holds `text`.
function(expect_in_report text)
  string(FIND "${report}" "${text}" at)
  if(at EQUAL -1)
    string(STRIP "${text}" line)
    set(problems "${problems}\n  the report lacks `${line}`" PARENT_SCOPE)
  endif()
endfunction()
expect_in_report("\nrunning ${count} tests\n")
foreach(case IN LISTS cases)
  expect_in_report("\ntest canary::${case} ... FAILED\n")
endforeach()
expect_in_report("\ntest result: FAILED. 0 passed; ${count} failed; ")

if(problems)
  message(FATAL_ERROR "The canary's run hid a failure:${problems}\n"
                      "Standard output:\n${report}\nStandard error:\n${errors}")
endif()
