# suite_add_tests(TARGET [INTEGRATION] [TEST_PREFIX prefix]
#                 [WHOLE_ARCHIVE library...])
#
# Registers every case of the test executable TARGET with CTest, one test per
# case, named by the case and run as `TARGET --exact NAME` with its output
# captured; ignored cases are registered disabled. The cases are read from
# the executable's json listing after each build of it, so cases added or
# removed take effect at the next build without configuring again. Call
# enable_testing() (or include(CTest)) in the project.
#
# TEST_PREFIX: put before the name of every test of TARGET, so that cases of
# one name in two executables make two tests.
#
# INTEGRATION: TARGET's own sources are compiled with SUITE_INTEGRATION_TESTS,
# which times their cases against the integration band of --report-time and
# --ensure-time instead of the unit band.
#
# WHOLE_ARCHIVE: static libraries that hold cases, linked whole. A case
# exists only if its object file is linked, and the linker takes from a
# static library only the members that something references, which no case
# is. Name such libraries here instead of in target_link_libraries.

function(suite_add_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 SUITE "INTEGRATION" "TEST_PREFIX" "WHOLE_ARCHIVE")
  if(SUITE_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "suite_add_tests: unexpected arguments ${SUITE_UNPARSED_ARGUMENTS}")
  endif()
  if(SUITE_INTEGRATION)
    target_compile_definitions(${target} PRIVATE SUITE_INTEGRATION_TESTS)
  endif()
  foreach(library IN LISTS SUITE_WHOLE_ARCHIVE)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  endforeach()

  # The build writes the tests; CTest reads them through a file that stands
  # in until the first build.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suite_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suite_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${target}>"
            "-DTESTS_FILE=${tests_file}" "-DTEST_PREFIX=${SUITE_TEST_PREFIX}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite_discover_tests.cmake"
    COMMENT "Listing the cases of ${target} for CTest"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
