// Times whole processes: the plain loop of the end-to-end benchmark.
//
//   process_runs RUNS WARMUP -- INPUT COMMAND ARGS... [-- INPUT COMMAND ARGS...]...
//
// INPUT is the file the command reads as its standard input (- for none); its
// output and errors go to /dev/null. The commands take turns, WARMUP rounds
// first and then RUNS measured ones, so that a change in the machine's load
// touches all of them alike. For each command one line: the median wall time
// in milliseconds from the start of the process to its end, the largest peak
// resident size of its runs in KiB, and the median processor time (user and
// system) in milliseconds. This program is linked as the
// programs are, so its own size adds little to what a started process shows.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string input;
  std::vector<char*> argv;
  std::vector<double> times;     // wall, ms
  std::vector<double> cpuTimes;  // user + system, ms
  long peakKib = 0;
};

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run; false when the process could not be started.
bool runOnce(Command& c, bool measured) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, c.input == "-" ? "/dev/null" : c.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const double start = now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, c.argv[0], &files, nullptr, c.argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    std::fprintf(stderr, "process_runs: cannot start %s: %s\n", c.argv[0], std::strerror(failed));
    return false;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double end = now();
  if (measured) {
    c.times.push_back((end - start) * 1e3);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    c.cpuTimes.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
    c.peakKib = std::max(c.peakKib, usage.ru_maxrss);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: process_runs RUNS WARMUP -- INPUT COMMAND ARGS... [-- INPUT COMMAND ARGS...]...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int warmup = std::atoi(argv[2]);
  if (runs < 1 || warmup < 0) {
    std::fprintf(stderr, "process_runs: RUNS must be at least 1 and WARMUP at least 0\n");
    return 2;
  }
  std::vector<Command> commands;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      if (i + 2 >= argc) {
        std::fprintf(stderr, "process_runs: an INPUT and a COMMAND must follow --\n");
        return 2;
      }
      commands.emplace_back();
      commands.back().input = argv[++i];
      continue;
    }
    commands.back().argv.push_back(argv[i]);
  }
  for (Command& c : commands) c.argv.push_back(nullptr);
  for (int round = 0; round < warmup + runs; ++round)
    for (Command& c : commands)
      if (!runOnce(c, round >= warmup)) return 1;
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  for (Command& c : commands) std::printf("%.4f %ld %.4f\n", median(c.times), c.peakKib, median(c.cpuTimes));
  return 0;
}
