/* repeat COUNT PROGRAM [ARGUMENTS...]
 *
 * Starts PROGRAM COUNT times one after the other, in this process's
 * environment, with standard output on the null device, and prints the mean
 * wall time of one run (start to reaped exit) in microseconds. In each
 * argument the first "{}" stands for the run's number, 0 to COUNT - 1, so that
 * every run can be given another case: repeat 200 ./cases --exact 'c::case_{}'.
 * Exits 1 when a run could not be started or did not exit with status 0, or
 * with the status that the variable REPEAT_STATUS names (a run of cases that
 * fail ends with 101). */

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

/* Writes into `arguments` the templates with the first "{}" of each replaced
 * by `run`; `buffers` has room for each template and 20 more characters. */
static void fill_in(char** templates, char** buffers, char** arguments, long run) {
  for (int i = 0; templates[i] != NULL; ++i) {
    const char* mark = strstr(templates[i], "{}");
    if (mark == NULL) {
      arguments[i] = templates[i];
      continue;
    }
    sprintf(buffers[i], "%.*s%ld%s", (int)(mark - templates[i]), templates[i], run, mark + 2);
    arguments[i] = buffers[i];
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: repeat COUNT PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  const long count = strtol(argv[1], NULL, 10);
  if (count <= 0) return 2;
  const char* expected = getenv("REPEAT_STATUS");
  const int expected_status = expected != NULL ? atoi(expected) : 0;
  char** templates = argv + 2;
  const int arity = argc - 2;
  char** buffers = calloc((size_t)arity, sizeof *buffers);
  char** arguments = calloc((size_t)arity + 1, sizeof *arguments);
  if (buffers == NULL || arguments == NULL) return 2;
  for (int i = 0; i < arity; ++i)
    if ((buffers[i] = malloc(strlen(templates[i]) + 21)) == NULL) return 2;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long run = 0; run < count; ++run) {
    fill_in(templates, buffers, arguments, run);
    pid_t child;
    if (posix_spawn(&child, arguments[0], &actions, NULL, arguments, environ) != 0) return 1;
    int status;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != expected_status)
      return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double elapsed =
      (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
  printf("%.1f\n", elapsed / (double)count);
  return 0;
}
