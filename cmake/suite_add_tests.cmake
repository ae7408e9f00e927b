# suite_add_tests(TARGET [INTEGRATION] [TEST_PREFIX prefix]
#                 [WHOLE_ARCHIVE library...] [LABELS label...])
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
# LABELS: CTest labels of every test of TARGET, so that `ctest -L label`
# picks them out (or -LE leaves them out).
#
# WHOLE_ARCHIVE: static libraries that hold cases, linked whole. A case
# exists only if its object file is linked, and the linker takes from a
# static library only the members that something references, which no case
# is. Name such libraries here instead of in target_link_libraries.

function(suite_add_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 SUITE "INTEGRATION" "TEST_PREFIX" "WHOLE_ARCHIVE;LABELS")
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
  # in until the first build. The stand-in carries the labels too, so that a
  # run of the labels finds it and fails.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suite_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suite_include.cmake")
  # A list on the command line of the custom command stays one argument.
  string(REPLACE ";" "$<SEMICOLON>" labels_argument "${SUITE_LABELS}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${target}>"
            "-DTESTS_FILE=${tests_file}" "-DTEST_PREFIX=${SUITE_TEST_PREFIX}"
            "-DTEST_LABELS=${labels_argument}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite_discover_tests.cmake"
    COMMENT "Listing the cases of ${target} for CTest"
    VERBATIM)
  set(stand_in "${target}_NOT_BUILT")
  set(stand_in_labels "")
  if(SUITE_LABELS)
    set(stand_in_labels
      "  set_tests_properties([==[${stand_in}]==] PROPERTIES LABELS [==[${SUITE_LABELS}]==])\n")
  endif()
  file(WRITE "${include_file}"
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test([==[${stand_in}]==] [==[${stand_in}]==])\n"
    "${stand_in_labels}"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
