# Shared by the bench scripts: the release build's libraries, building an
# executable of cases against them, and helpers for timings and tables.
# Source it; it sets `root` and `release`.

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
    "$release/runtime/libsuite_main.a" "$release/runtime/libsuite_runtime.a" \
    "$release/driver/libsuite_driver.a" \
    "$release/report/libsuite_report.a" "$release/terminal/libsuite_terminal.a" \
    "$release/command_line/libsuite_command_line.a" "$release/platform/libsuite_platform.a"
}

# build_repeat OUTPUT: compiles bench/repeat.c, which times a program's runs.
build_repeat() {
  "${CC:-cc}" -O2 "$root/bench/repeat.c" -o "$1"
}

# profile [VARIABLE=VALUE...] PROGRAM ARGUMENTS...: runs the program once
# under callgrind with the variables as its whole environment, its standard
# output read through a pipe, and leaves a profile of each of its processes,
# the run's and the worker processes it forks, in $work/callgrind.out.*. A
# forked process starts with its parent's counts, which a worker drops where
# it begins to serve (serve_as_worker). A worker whose last case is run
# writes its counts out where it saves its coverage counts
# (save_coverage_counts), before it says that it is done: the run then kills
# it at once, and a profile that callgrind writes only at the end of the
# process would be lost.
profile() {
  local variables=()
  while [[ $1 == *=* ]]; do variables+=("$1"); shift; done
  rm -f "$work"/callgrind.out.*
  env -i "${variables[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out.%p" \
    --zero-before='*serve_as_worker*' --dump-before='*save_coverage_counts*' "$@" 2>/dev/null |
    cat >/dev/null
}

# instructions [VARIABLE=VALUE...] PROGRAM ARGUMENTS...: total instructions
# (callgrind's Ir) of one run, added up over its processes (see profile).
instructions() {
  profile "$@"
  cat "$work"/callgrind.out.* | sed -n 's/^summary: \([0-9]*\).*/\1/p' |
    awk '{ total += $1 } END { print total }'
}

# allocations [VARIABLE=VALUE...] PROGRAM ARGUMENTS...: heap allocations of
# one run, the calls of malloc, calloc, realloc and their aligned kin (which
# operator new calls), added up over its processes (see profile). A
# profile names a function at its first mention, "cfn=(7) malloc", and by
# its number alone after that.
allocations() {
  profile "$@"
  awk '
    FNR == 1 { delete name }
    /^c?fn=\(/ {
      rest = $0; sub(/^c?fn=/, "", rest)
      key = rest; sub(/\).*/, ")", key)
      label = rest; sub(/^\([0-9]+\) ?/, "", label)
      if (label != "") name[key] = label
      if ($0 ~ /^cfn=/) callee = key
    }
    /^calls=/ {
      count = $0; sub(/^calls=/, "", count); sub(/ .*/, "", count)
      if (name[callee] ~ /^(malloc|calloc|realloc|aligned_alloc|posix_memalign|memalign)$/)
        total += count
    }
    END { print total + 0 }' "$work"/callgrind.out.*
}

# median: the median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# thousands NUMBER: the number with commas between groups of three digits.
thousands() {
  sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"
}

# busy_percent: how busy the processors were, all together, over a quarter
# of a second (per cent).
busy_percent() {
  local before after
  before=$(head -n 1 /proc/stat)
  sleep 0.25
  after=$(head -n 1 /proc/stat)
  awk -v a="$before" -v b="$after" 'BEGIN {
    split(a, x); split(b, y)
    for (i = 2; i <= 9; ++i) { d = y[i] - x[i]; total += d; if (i == 5 || i == 6) idle += d }
    printf "%d", (total > 0 ? 100 * (total - idle) / total : 0)
  }'
}

# wait_until_idle: waits, up to QUIET_WAIT seconds (600), until the
# processors are at most QUIET_BUSY per cent busy (10), so that a timing
# measures the bench and not other work on the machine. Warns on standard
# error when they never were.
wait_until_idle() {
  local start=$SECONDS busy
  while busy=$(busy_percent); ((busy > ${QUIET_BUSY:-10})); do
    if ((SECONDS - start >= ${QUIET_WAIT:-600})); then
      echo "bench: the processors are still $busy% busy; timing anyway" >&2
      return
    fi
  done
}
