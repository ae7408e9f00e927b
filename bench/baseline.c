/* The yardstick for suite's start-up: the least a C program can do to write
 * the bytes that suite writes for one invocation. It is built twice by
 * bench/run, dynamically and statically linked.
 *
 *   baseline pretty|list|help|json|junit|color
 *
 * help writes the usage text that bench/run puts in the file named by
 * USAGE_FILE at build time. json reads the monotonic clock around its two
 * lines, as a run does, and writes the elapsed time. color first finds and
 * reads the description of $TERM the way a terminfo lookup does, then writes
 * the run summary with the status word in that terminal's green. */

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifndef USAGE_FILE
#error "USAGE_FILE must name the file with the usage text"
#endif

__asm__(".section .rodata\n"
        ".global usage_text\n"
        "usage_text:\n"
        ".incbin \"" USAGE_FILE "\"\n"
        ".global usage_text_end\n"
        "usage_text_end:\n"
        ".previous\n");
extern const char usage_text[];
extern const char usage_text_end[];

#define TEXT(literal) literal, sizeof literal - 1

static int put(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(1, bytes, size);
    if (written <= 0) return 1;
    bytes += written;
    size -= (size_t)written;
  }
  return 0;
}

static const char kHeader[] = "\nrunning 0 tests\n";
static const char kSummaryStart[] = "\ntest result: ";
static const char kSummaryEnd[] =
    ". 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
    "finished in 0.00s\n\n";

static int pretty(void) {
  static const char text[] =
      "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; "
      "0 measured; 0 filtered out; finished in 0.00s\n\n";
  return put(TEXT(text));
}

static int json(void) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (put(TEXT("{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0 }\n")))
    return 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  long long nanoseconds = (end.tv_sec - start.tv_sec) * 1000000000LL +
                          (end.tv_nsec - start.tv_nsec);
  static const char head[] =
      "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 0, \"failed\": 0, "
      "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 0, \"exec_time\": ";
  char line[sizeof head + 40];
  memcpy(line, head, sizeof head - 1);
  char* out = line + sizeof head - 1;
  /* Seconds with up to nine decimals, no trailing zeros. */
  char digits[20];
  int count = 0;
  long long whole = nanoseconds / 1000000000LL;
  do digits[count++] = (char)('0' + whole % 10); while ((whole /= 10) > 0);
  while (count > 0) *out++ = digits[--count];
  long long fraction = nanoseconds % 1000000000LL;
  if (fraction != 0) {
    *out++ = '.';
    int places = 9;
    while (fraction % 10 == 0) { fraction /= 10; --places; }
    for (int place = places - 1; place >= 0; --place) {
      out[place] = (char)('0' + fraction % 10);
      fraction /= 10;
    }
    out += places;
  }
  *out++ = ' ';
  *out++ = '}';
  *out++ = '\n';
  return put(line, (size_t)(out - line));
}

static int junit(void) {
  return put(TEXT(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testsuites><testsuite "
      "name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"0\" "
      "tests=\"0\" skipped=\"0\" ><system-out/><system-err/></testsuite>"
      "</testsuites>\n"));
}

/* Opens dir/T/TERM, T being TERM's first character. */
static int open_in(const char* directory, size_t directory_size,
                   const char* term, size_t term_size) {
  char path[4096];
  if (directory_size + term_size + 4 > sizeof path) return -1;
  memcpy(path, directory, directory_size);
  path[directory_size] = '/';
  path[directory_size + 1] = term[0];
  path[directory_size + 2] = '/';
  memcpy(path + directory_size + 3, term, term_size + 1);
  return open(path, O_RDONLY | O_CLOEXEC);
}

static int open_description(const char* term) {
  const size_t term_size = strlen(term);
  if (term_size == 0) return -1;
  int descriptor = -1;
  const char* terminfo = getenv("TERMINFO");
  if (terminfo) descriptor = open_in(terminfo, strlen(terminfo), term, term_size);
  const char* home = getenv("HOME");
  if (descriptor < 0 && home && *home) {
    char directory[4096];
    const size_t home_size = strlen(home);
    if (home_size + sizeof "/.terminfo" <= sizeof directory) {
      memcpy(directory, home, home_size);
      memcpy(directory + home_size, "/.terminfo", sizeof "/.terminfo");
      descriptor = open_in(directory, home_size + sizeof "/.terminfo" - 1, term,
                           term_size);
    }
  }
  static const char* const kDirectories[] = {"/etc/terminfo", "/lib/terminfo",
                                             "/usr/share/terminfo"};
  for (size_t i = 0; descriptor < 0 && i < sizeof kDirectories / sizeof *kDirectories; ++i)
    descriptor = open_in(kDirectories[i], strlen(kDirectories[i]), term, term_size);
  return descriptor;
}

static int color(void) {
  const char* term = getenv("TERM");
  int coloured = 0;
  if (term) {
    const int descriptor = open_description(term);
    if (descriptor >= 0) {
      static char description[32768];
      size_t size = 0;
      ssize_t got;
      while (size < sizeof description &&
             (got = read(descriptor, description + size, sizeof description - size)) > 0)
        size += (size_t)got;
      close(descriptor);
      /* A compiled description starts with its magic number. */
      coloured = size >= 2 && ((description[0] == 0x1a && description[1] == 0x01) ||
                               (description[0] == 0x1e && description[1] == 0x02));
    }
  }
  if (put(TEXT(kHeader)) || put(TEXT(kSummaryStart))) return 1;
  if (coloured ? put(TEXT("\033[32mok\033(B\033[m")) : put(TEXT("ok"))) return 1;
  return put(TEXT(kSummaryEnd));
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "pretty";
  if (!strcmp(path, "pretty")) return pretty();
  if (!strcmp(path, "list")) return put(TEXT("0 tests, 0 benchmarks\n"));
  if (!strcmp(path, "help")) return put(usage_text, (size_t)(usage_text_end - usage_text));
  if (!strcmp(path, "json")) return json();
  if (!strcmp(path, "junit")) return junit();
  if (!strcmp(path, "color")) return color();
  return 2;
}
