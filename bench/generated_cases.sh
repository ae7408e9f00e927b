# shellcheck shell=bash disable=SC2034,SC2154
# The programs of generated cases that bench/many_cases and bench/processes
# measure: FILES source files (10) of 1,000 trivial passing cases, one
# assertion each, written for suite and, as peers, GoogleTest and doctest.
# Each framework gets a directory under $work with the sources, their
# objects and two programs, built alike (-O2, -std=$STD, c++23 by default;
# the frameworks' own code linked from static archives, the C and C++
# runtimes dynamically): cases-1000 of the first file alone, and cases-N of
# all files. Every program has a case generated_0::case_5 (GoogleTest:
# Generated0.case_5). Source it after common.sh, with `work` and `files` set.

frameworks=(suite gtest doctest)
per_file=1000
cxx=${CXX:-g++}
std=${STD:-c++23}

# program FRAMEWORK COUNT: the path of the framework's program of COUNT cases.
program() {
  echo "$work/$1/cases-$2"
}

# largest_count: the number of cases in the largest program.
largest_count() {
  echo $((files * per_file))
}

# header_include FRAMEWORK: the line that includes the framework's header.
header_include() {
  case $1 in
    suite) echo "#include <suite/suite.hpp>" ;;
    gtest) echo "#include <gtest/gtest.h>" ;;
    doctest) echo "#include <doctest/doctest.h>" ;;
  esac
}

# case_source FRAMEWORK FILE: the source of one file of cases. The
# assertions end their case when they fail, as suite's do.
case_source() {
  local framework=$1 file=$2 i
  header_include "$framework"
  echo "namespace generated_$file {"
  for ((i = 0; i < per_file; ++i)); do
    case $framework in
      suite) echo "SUITE_TEST(case_$i) { SUITE_ASSERT_EQ($i + 1, $((i + 1))); }" ;;
      gtest) echo "TEST(Generated$file, case_$i) { ASSERT_EQ($i + 1, $((i + 1))); }" ;;
      doctest) echo "TEST_CASE(\"generated_$file::case_$i\") { REQUIRE($i + 1 == $((i + 1))); }" ;;
    esac
  done
  echo "}"
}

# compile_flags FRAMEWORK: the flags of the framework's case sources.
compile_flags() {
  echo "-std=$std -O2"
  [ "$1" = suite ] && echo "-I$root/include"
}

# generate_sources FRAMEWORK: writes the framework's case sources.
generate_sources() {
  local framework=$1 file
  rm -rf "${work:?}/$framework"
  mkdir -p "$work/$framework"
  for ((file = 0; file < files; ++file)); do
    case_source "$framework" "$file" >"$work/$framework/cases_$file.cpp"
  done
}

# compile_sources FRAMEWORK: compiles the framework's case sources one after
# the other and prints the seconds it took: wall time, then processor time
# (user and system) of the compiler's processes.
compile_sources() {
  local framework=$1 file times=$work/$1/compile-times
  for ((file = 0; file < files; ++file)); do
    # shellcheck disable=SC2046
    /usr/bin/time -a -o "$times" -f "%e %U %S" \
      "$cxx" $(compile_flags "$framework") -c "$work/$framework/cases_$file.cpp" \
      -o "$work/$framework/cases_$file.o"
  done
  awk '{ wall += $1; processor += $2 + $3 } END { printf "%.2f %.2f", wall, processor }' "$times"
}

# link_program FRAMEWORK OUTPUT OBJECTS...: links objects of cases with the
# framework's main function. doctest's comes from one more source file,
# compiled here.
link_program() {
  local framework=$1 output=$2; shift 2
  case $framework in
    suite) link_cases "$output" "$@" ;;
    gtest) "$cxx" -O2 "$@" -o "$output" -lgtest_main -lgtest -pthread ;;
    doctest)
      local main=$work/doctest/main.o
      if [ ! -f "$main" ]; then
        printf '#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n' |
          "$cxx" "-std=$std" -O2 -x c++ -c - -o "$main"
      fi
      "$cxx" -O2 "$main" "$@" -o "$output"
      ;;
  esac
}

# link_programs FRAMEWORK: links the framework's two programs.
link_programs() {
  local framework=$1
  link_program "$framework" "$(program "$framework" "$per_file")" "$work/$framework/cases_0.o"
  link_program "$framework" "$(program "$framework" "$(largest_count)")" \
    "$work/$framework"/cases_*.o
}

# list_arguments FRAMEWORK: the arguments that list every case.
list_arguments() {
  case $1 in
    suite) echo --list ;;
    gtest) echo --gtest_list_tests ;;
    doctest) echo --list-test-cases ;;
  esac
}

# filter_arguments FRAMEWORK NUMBER: the arguments that run case NUMBER of
# the first file alone.
filter_arguments() {
  case $1 in
    suite) echo "--exact generated_0::case_$2" ;;
    gtest) echo "--gtest_filter=Generated0.case_$2" ;;
    doctest) echo "--test-case=generated_0::case_$2" ;;
  esac
}

# run_arguments FRAMEWORK THREADS: the arguments that run every case on
# THREADS threads; GoogleTest and doctest run cases on one thread only.
run_arguments() {
  [ "$1" = suite ] && echo "--test-threads $2"
  return 0
}

# object_bytes FRAMEWORK: the size of the framework's case objects together.
object_bytes() {
  cat "$work/$1"/cases_*.o | wc -c
}
