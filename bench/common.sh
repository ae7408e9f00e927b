# Shared by the bench scripts: the release build's libraries, and building
# an executable of cases against them. Source it; it sets `root` and
# `release`.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
release=$root/build/release

# build_release_libraries: builds the release preset's suite and libraries.
build_release_libraries() {
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target suite suite_main >/dev/null)
}

# link_cases OUTPUT OBJECTS...: links objects of cases with suite::main.
link_cases() {
  local output=$1; shift
  "${CXX:-g++}" -O2 "$@" -o "$output" \
    "$release/suite/libsuite_main.a" "$release/suite/libsuite_suite.a" \
    "$release/report/libsuite_report.a" "$release/terminal/libsuite_terminal.a" \
    "$release/command_line/libsuite_command_line.a" "$release/platform/libsuite_platform.a"
}
