/*
 * Forks a child that runs the computation, and reads its result in the parent until the pipe
 * closes or the deadline passes. In the child, runChild turns the result into bytes with encode
 * and writes them; in the parent, computeWithinBudget gathers the bytes, reaps the child and hands
 * them to decode. encode and decode must name the same fields in the same order, since the bytes
 * carry no field names.
 */
#include "symbolic/bounded_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace zarb {
namespace {

// The result as bytes: the status, then length-prefixed strings.
void putString(std::string& out, std::string_view s) {
  // The length goes out in the machine's own byte order, which is enough because the reader is the
  // same program after a fork.
  const auto n = static_cast<std::uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out.append(s);
}

std::string encode(const SheetResult& r) {
  std::string out(1, static_cast<char>(r.status));
  putString(out, r.sheet.title);
  // Counts travel as decimal strings: 12 notes become a length of 2 and then "12", which
  // Reader::count parses.
  putString(out, std::to_string(r.sheet.notes.size()));
  for (const std::string& note : r.sheet.notes) putString(out, note);
  putString(out, std::to_string(r.sheet.formulas.size()));
  for (const FormulaSheet::Formula& f : r.sheet.formulas) {
    putString(out, f.label);
    putString(out, f.latexLabel);
    putString(out, f.text);
    putString(out, f.latex);
    putString(out, f.gap ? "1" : "0");
  }
  return out;
}

// Takes the strings back off the front of the bytes. The first failure empties rest_, so every
// later next() fails too and callers can read on and test ok() once at the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool ok() const { return ok_; }
  std::string next() {
    std::uint32_t n = 0;
    if (rest_.size() < sizeof n) return fail();
    std::memcpy(&n, rest_.data(), sizeof n);
    rest_.remove_prefix(sizeof n);
    if (rest_.size() < n) return fail();
    std::string s(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return s;
  }
  std::size_t count() {
    const std::string s = next();
    // At most six digits pass, so stoul cannot throw and a count stays below 1000000.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return fail(), 0;
    return std::stoul(s);
  }

 private:
  std::string fail() {
    ok_ = false;
    rest_ = {};
    return {};
  }
  std::string_view rest_;
  bool ok_ = true;
};

SheetResult decode(std::string_view bytes) {
  SheetResult r;
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > static_cast<unsigned char>(SymbolicStatus::Failed))
    return {SymbolicStatus::Failed, {}};
  r.status = static_cast<SymbolicStatus>(bytes[0]);
  Reader in(bytes.substr(1));
  r.sheet.title = in.next();
  // If the bytes end after 2 of 5 notes, the third next() fails, ok() stops the loop, and the last
  // line of decode discards the partial sheet.
  for (std::size_t i = 0, n = in.count(); i < n && in.ok(); ++i) r.sheet.notes.push_back(in.next());
  for (std::size_t i = 0, n = in.count(); i < n && in.ok(); ++i) {
    FormulaSheet::Formula f;
    f.label = in.next();
    f.latexLabel = in.next();
    f.text = in.next();
    f.latex = in.next();
    f.gap = in.next() == "1";
    r.sheet.formulas.push_back(std::move(f));
  }
  return in.ok() ? r : SheetResult{SymbolicStatus::Failed, {}};
}

// Leaves through _exit, so the child neither runs the parent's exit handlers nor flushes stdio
// buffers copied by the fork.
[[noreturn]] void runChild(int out, const std::function<SheetResult(SymbolicBudget&)>& compute,
                           const SymbolicLimits& limits) {
  // The parent deals with the terminal and its signals.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) ::signal(sig, SIG_DFL);
  SheetResult result;
  try {
    SymbolicLimits own = limits;
    // With a limit of 20 s the child's budget is 18 s, which leaves 2 s to stop by itself and send
    // the result.
    own.seconds = limits.seconds * 0.9;
    SymbolicBudget budget(own);
    result = compute(budget);
  } catch (const std::exception&) {
    result = {SymbolicStatus::Failed, {}};
  }
  const std::string bytes = encode(result);
  // A write may take only part of the bytes, so done marks where the next one starts. Exit code 1
  // makes the parent answer Failed.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    done += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

}  // namespace

SheetResult computeWithinBudget(const std::function<SheetResult(SymbolicBudget&)>& compute,
                                const SymbolicLimits& limits) {
  int ends[2];
  if (::pipe(ends) != 0) return {SymbolicStatus::Failed, {}};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return {SymbolicStatus::Failed, {}};
  }
  // Each process closes the end it does not use. If the parent kept its write end open, its read
  // would never report the end of the data.
  if (child == 0) {
    ::close(ends[0]);
    runChild(ends[1], compute, limits);
  }
  ::close(ends[1]);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
  std::string bytes;
  bool ended = false, late = false;
  while (!ended) {
    // Milliseconds are truncated, so 0.7 ms left counts as 0 and ends the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p{ends[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the time is checked at the top
    char chunk[65536];
    const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // 0 means that the child has closed its end. A read error also ends the loop, and the exit
    // status and decode then settle the result.
    if (n <= 0) ended = true;
    else bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  // The kill has to come before waitpid, which would otherwise wait for as long as the child
  // computes.
  if (late) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the exit status, because a killed child would otherwise count as Failed.
  if (late) return {SymbolicStatus::OverBudget, {}};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {SymbolicStatus::Failed, {}};
  return decode(bytes);
}

}  // namespace zarb
