// Whole dialogues of one program (ZARB_FUZZ_PROGRAM: dc, ac, tf or tr): the
// input is the program's standard input, run in-process in a scratch working
// folder that holds the example circuits and the load target's seed circuits
// (values at the ends of the 32-bit range among them) afresh for every run,
// with its output to /dev/null in plain mode.
//
// At the end of its input a program ends the process (status 1). Here the
// dialogue runs on a thread of its own instead, and the read that finds the
// input used up ends that thread: the thread's exit unwinds the dialogue, its
// destructors included, and the next input starts afresh.
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.h"
#include "core/console/shell.h"
#include "programs/profiles.h"

using namespace zarb;
namespace fs = std::filesystem;

namespace {

struct Feed {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

ssize_t readFeed(void* cookie, char* buffer, std::size_t wanted) {
  Feed& feed = *static_cast<Feed*>(cookie);
  if (feed.at >= feed.size) pthread_exit(nullptr);  // the end of standard input
  const std::size_t n = std::min(wanted, feed.size - feed.at);
  std::memcpy(buffer, feed.data + feed.at, n);
  feed.at += n;
  return static_cast<ssize_t>(n);
}

const Profile& program() {
  const std::string_view name = ZARB_FUZZ_PROGRAM;
  for (const Profile* p : {&dcProfile(), &acProfile(), &tfProfile(), &trProfile()})
    if (p->binaryName == "zarb" + std::string(name)) return *p;
  std::abort();
}

struct Dialogue {
  Feed feed;
  std::FILE* out;
};

void* runDialogue(void* arg) {
  Dialogue& d = *static_cast<Dialogue*>(arg);
  cookie_io_functions_t io{};
  io.read = readFeed;
  std::FILE* in = fopencookie(&d.feed, "r", io);
  if (!in) std::abort();
  {
    Console console(in, d.out, ConsoleMode::Plain);
    runOnConsole(program(), console);
  }
  std::fclose(in);
  return nullptr;
}

// The example circuits and plot files, written again before every run.
std::vector<std::pair<std::string, std::string>>& examples() {
  static std::vector<std::pair<std::string, std::string>> files;
  return files;
}

// Only a run that wrote in the folder (every save renames a file into it)
// changes its modification time: the others leave it as it was.
void freshFolder() {
  static fs::file_time_type written{};
  std::error_code ec;
  if (written != fs::file_time_type{} && fs::last_write_time(".", ec) == written && !ec) return;
  for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) fs::remove_all(e.path(), ec);
  for (const auto& [name, bytes] : examples()) std::ofstream(name, std::ios::binary) << bytes;
  written = fs::last_write_time(".", ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* folder : {ZARB_FUZZ_EXAMPLES, ZARB_FUZZ_CIRCUITS})
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      examples().emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  std::string folder = (fs::temp_directory_path() / "zarb-fuzz-XXXXXX").string();
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  freshFolder();
  static std::FILE* out = std::fopen("/dev/null", "w");
  Dialogue d{{data, size}, out};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, runDialogue, &d) != 0) std::abort();
  pthread_join(thread, nullptr);
  return 0;
}
