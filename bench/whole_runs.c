/* Times whole runs of commands, with no shell or interpreter between them,
 * so that a run's start-up is measured as a user's shell would pay it.
 *
 * usage: whole_runs [-n COUNT] [-a WIDTH] [-s] [-r FILE]... [-d DIR]
 *                   COMMAND [ARG...] [::: COMMAND [ARG...]]...
 *
 * Each command is run COUNT times (100 unless -n says), the commands taking
 * turns run by run (A B A B ...), so that a machine slowing down slows all
 * of them alike. Every run is forked and exec'd straight from here, in a
 * session of its own (no controlling terminal), in DIR (the current
 * directory unless -d says), with standard input, output and error on
 * /dev/null. Prints one line a run: the command's number (from 0, in the
 * order given) and the run's wall time in microseconds, from the fork to
 * the wait's return.
 *
 * With -a WIDTH, each turn is a go of WIDTH runs of the command started at
 * once, and the line gives the go's wall time, from the first fork to the
 * last wait. In a go, "{}" in an argument is replaced by the run's number
 * in the go (0 to WIDTH - 1), so that each run can have a file of its own.
 *
 * -r FILE removes FILE (if there) before each run or go, outside the time
 * measured, so that every run writes its output anew rather than
 * truncating the last one's; in a go, "{}" in FILE is replaced as in the
 * arguments, and each run's FILE is removed. -s calls sync() before each
 * run or go, after the removals and outside the time measured, so that
 * the last one's output still on its way to the disk does not slow the
 * next.
 *
 * A run that cannot be started, or that ends with a status other than 0,
 * stops the whole: the times of failing runs mean nothing. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier): for its pipe2 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MAX_COMMANDS = 16, MAX_WIDTH = 256, MAX_REMOVED = 8 };

struct command {
  char **argv; /* as given, NULL-terminated */
  int argc;
};

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void usage(void) {
  fprintf(stderr,
          "usage: whole_runs [-n COUNT] [-a WIDTH] [-s] [-r FILE]... [-d DIR] "
          "COMMAND [ARG...] [::: COMMAND [ARG...]]...\n");
  exit(2);
}

/* ARG with every "{}" replaced by NUMBER, in a new string. */
static char *with_number(const char *arg, int number) {
  char digits[16];
  snprintf(digits, sizeof digits, "%d", number);
  size_t length = strlen(arg) + 1;
  for (const char *p = strstr(arg, "{}"); p; p = strstr(p + 2, "{}"))
    length += strlen(digits);
  char *out = malloc(length);
  if (!out) {
    perror("whole_runs: malloc");
    exit(1);
  }
  char *o = out;
  for (const char *p = arg; *p;) {
    if (p[0] == '{' && p[1] == '}') {
      o = stpcpy(o, digits);
      p += 2;
    } else {
      *o++ = *p++;
    }
  }
  *o = '\0';
  return out;
}

/* The WIDTH numbered copies (0 to WIDTH - 1) of the COUNT strings in
 * ARGS, each copy NULL-terminated, made once before any run so that their
 * making is not timed. */
static char ***numbered_copies(char **args, int count, int width) {
  char ***copies = calloc((size_t)width, sizeof *copies);
  for (int i = 0; copies && i < width; i++) {
    copies[i] = calloc((size_t)count + 1, sizeof **copies);
    if (!copies[i]) break;
    for (int j = 0; j < count; j++) copies[i][j] = with_number(args[j], i);
  }
  if (!copies || !copies[width - 1]) {
    perror("whole_runs: calloc");
    exit(1);
  }
  return copies;
}

static pid_t start(char **argv, int null_fd) {
  pid_t pid = fork();
  if (pid < 0) {
    perror("whole_runs: fork");
    exit(1);
  }
  if (pid == 0) {
    setsid();
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    if (null_fd > STDERR_FILENO) close(null_fd);
    execvp(argv[0], argv);
    _exit(127);
  }
  return pid;
}

/* Waits for PID; a run that failed stops everything. */
static void finish(pid_t pid, const char *name) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      perror("whole_runs: waitpid");
      exit(1);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "whole_runs: %s failed (status 0x%x)\n", name, status);
    exit(1);
  }
}

int main(int argc, char **argv) {
  int count = 100, width = 0, sync_first = 0, removed_count = 0, option;
  const char *dir = NULL;
  char *removed[MAX_REMOVED];
  while ((option = getopt(argc, argv, "+n:a:sr:d:")) != -1) {
    switch (option) {
      case 'n':
        count = atoi(optarg);
        break;
      case 'a':
        width = atoi(optarg);
        break;
      case 's':
        sync_first = 1;
        break;
      case 'r':
        if (removed_count == MAX_REMOVED) usage();
        removed[removed_count++] = optarg;
        break;
      case 'd':
        dir = optarg;
        break;
      default:
        usage();
    }
  }
  if (optind >= argc || count < 1 || width < 0 || width > MAX_WIDTH) usage();

  struct command commands[MAX_COMMANDS];
  int command_count = 0;
  for (int i = optind; i <= argc; i++) {
    if (i < argc && strcmp(argv[i], ":::") != 0) continue;
    if (command_count == MAX_COMMANDS || i == optind) usage();
    commands[command_count].argv = &argv[optind];
    commands[command_count].argc = i - optind;
    command_count++;
    if (i < argc) argv[i] = NULL;
    optind = i + 1;
  }
  if (dir && chdir(dir) != 0) {
    perror(dir);
    return 1;
  }
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    perror("/dev/null");
    return 1;
  }

  int copies = width > 0 ? width : 1;
  char ***go_argvs[MAX_COMMANDS];
  for (int c = 0; width > 0 && c < command_count; c++)
    go_argvs[c] = numbered_copies(commands[c].argv, commands[c].argc, width);
  char ***removed_files = numbered_copies(removed, removed_count, copies);

  pid_t pids[MAX_WIDTH];
  for (int round = 0; round < count; round++) {
    for (int c = 0; c < command_count; c++) {
      for (int i = 0; i < copies; i++) {
        for (int j = 0; j < removed_count; j++) {
          const char *file = removed_files[i][j];
          if (unlink(file) != 0 && errno != ENOENT) {
            perror(file);
            return 1;
          }
        }
      }
      if (sync_first) sync();
      long long begin = now_ns();
      if (width == 0) {
        finish(start(commands[c].argv, null_fd), commands[c].argv[0]);
      } else {
        for (int i = 0; i < width; i++)
          pids[i] = start(go_argvs[c][i], null_fd);
        for (int i = 0; i < width; i++) finish(pids[i], commands[c].argv[0]);
      }
      long long end = now_ns();
      printf("%d %lld\n", c, (end - begin) / 1000);
    }
  }
  return 0;
}
