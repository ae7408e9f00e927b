/* repeat COUNT PROGRAM [ARGUMENTS...]
 *
 * Starts PROGRAM COUNT times one after the other, in this process's
 * environment, with standard output on the null device, and prints the mean
 * wall time of one run (start to reaped exit) in microseconds. Exits 1 when a
 * run could not be started or did not exit with status 0. */

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: repeat COUNT PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  const long count = strtol(argv[1], NULL, 10);
  if (count <= 0) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (long run = 0; run < count; ++run) {
    pid_t child;
    if (posix_spawn(&child, argv[2], &actions, NULL, argv + 2, environ) != 0) return 1;
    int status;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      return 1;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double elapsed =
      (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
  printf("%.1f\n", elapsed / (double)count);
  return 0;
}
