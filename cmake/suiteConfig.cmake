# find_package(suite CONFIG) gives the targets suite::suite (the framework)
# and suite::main (the framework with a main function that runs the cases),
# and the function suite_add_tests.

if(NOT TARGET suite::suite)
  include("${CMAKE_CURRENT_LIST_DIR}/suiteTargets.cmake")
  # Case positions relative to this project's top-level source directory, as
  # they are when suite is added with add_subdirectory.
  set_property(TARGET suite::suite APPEND PROPERTY
    INTERFACE_COMPILE_OPTIONS "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/suite_add_tests.cmake")
