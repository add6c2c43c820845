#include "core/console/console.h"

#include "core/console/keys.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zarb {
namespace {

constexpr std::size_t kMaxLine = 4096;  // longer input lines are cut; nothing needs more
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// The terminal settings to restore. A signal handler can only reach them
// through a file-level variable; the settings are written before raw mode
// starts, the flags by the handlers.
struct TerminalRestore {
  bool saved = false;
  termios original{};
  termios rawMode{};
  volatile std::sig_atomic_t raw = 0;        // the terminal is in raw mode now
  volatile std::sig_atomic_t rawWanted = 0;  // a key is awaited: raw mode again after a stop
  volatile std::sig_atomic_t continued = 0;  // the program came back from a stop
  volatile std::sig_atomic_t resizes = 0;    // the terminal's size changes so far
};
TerminalRestore g_terminal;

void restoreTerminal() {
  if (g_terminal.saved && g_terminal.raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.original);
    g_terminal.raw = 0;
  }
}

extern "C" void restoreAndReraise(int sig) {
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

extern "C" void stopCooked(int sig);

void installStopHandler() {
  struct sigaction a{};
  a.sa_handler = stopCooked;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no restart: the key wait comes back to redraw its screen
  sigaction(SIGTSTP, &a, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it left it, then the program stops.
extern "C" void stopCooked(int sig) {
  const int savedErrno = errno;
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  kill(getpid(), sig);  // stops here until fg
  installStopHandler();
  errno = savedErrno;
}

// fg: a key wait takes raw mode again, and the read it interrupts lets the
// console redraw the screen that the shell wrote over.
extern "C" void continueRaw(int) {
  if (g_terminal.rawWanted && g_terminal.saved && !g_terminal.raw &&
      tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal.rawMode) == 0)
    g_terminal.raw = 1;
  g_terminal.continued = 1;
}

// While the line editor has the terminal in its own mode, a fatal signal
// restores the settings from before.
void markTerminalEdited(int fd, bool editing) {
  if (editing && !g_terminal.saved) {
    if (tcgetattr(fd, &g_terminal.original) != 0) return;
    g_terminal.saved = true;
  }
  if (g_terminal.saved) g_terminal.raw = editing;
}

// A size change is counted; reads go on (SA_RESTART), and a key wait that
// wants to know polls, which the signal wakes.
extern "C" void countResize(int) { g_terminal.resizes = g_terminal.resizes + 1; }

void installRestoreHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction resize{};
  resize.sa_handler = countResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
    std::signal(sig, restoreAndReraise);
  installStopHandler();
  struct sigaction a{};
  a.sa_handler = continueRaw;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no restart: the wait learns of the stop
  sigaction(SIGCONT, &a, nullptr);
  std::atexit(restoreTerminal);
}

// A read interrupted by a signal is no end of input.
bool interrupted(std::FILE* in) {
  if (!std::ferror(in) || errno != EINTR) return false;
  std::clearerr(in);
  return true;
}

}  // namespace

char upcaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void upcase(std::string& text, std::size_t n) {
  for (std::size_t i = 0; i < n && i < text.size(); ++i) text[i] = upcaseChar(text[i]);
}

Console::Console(std::FILE* in, std::FILE* out, ConsoleMode mode, bool echoAnswers, LineEditing editing)
    : in_(in), out_(out), mode_(mode), echoAnswers_(echoAnswers) {
  if (mode_ == ConsoleMode::Terminal) {
    installRestoreHandlers();
    if (editing == LineEditing::AtTerminal) editor_ = openLineEditor(in_, out_);
  }
}

Console::~Console() {
  leaveRawKeys();
  std::fflush(out_);
}

ConsoleMode Console::modeForStdout() {
  return isatty(STDOUT_FILENO) ? ConsoleMode::Terminal : ConsoleMode::Plain;
}

void Console::writeRaw(std::string_view s) {
  if (s.empty()) return;
  std::fwrite(s.data(), 1, s.size(), out_);
  if (mode_ == ConsoleMode::Terminal && !replayLost_) {
    if (replay_.size() + s.size() > kMaxReplay) {
      replayLost_ = true;  // a redraw after a stop shows nothing rather than part of it
      replay_.clear();
    } else {
      replay_ += s;
    }
  }
  if (!editor_) return;
  const std::size_t end = s.find_last_of("\r\n");
  if (end != std::string_view::npos) {
    openText_.clear();
    openTextKnown_ = true;
    s.remove_prefix(end + 1);
  }
  if (s.find('\x1b') != std::string_view::npos) openTextKnown_ = false;
  openText_ += s;
}

void Console::beginFrame() {
  if (mode_ != ConsoleMode::Terminal) return;
  endLine();
  replay_ = kClearScreen;
  replayLost_ = false;
  std::fwrite("\x1b[H", 1, 3, out_);
}

void Console::redrawScreen() {
  if (replayLost_) return;
  std::fwrite(replay_.data(), 1, replay_.size(), out_);
  std::fflush(out_);
}

void Console::endLine() {
  if (lineOpen_) writeRaw("\n");
  lineOpen_ = false;
}

void Console::record(std::string_view rec) {
  endLine();
  if (rec.size() > 1) writeRaw(rec.substr(1));
  writeRaw("\n");
}

void Console::prompt(std::string_view rec) {
  endLine();
  if (rec.size() > 1) writeRaw(rec.substr(1));
  lineOpen_ = true;
}

void Console::show(const Record& rec) {
  if (rec.open)
    prompt(rec.text);
  else
    record(rec.text);
}

void Console::print(std::string_view format, std::initializer_list<FormatItem> items) {
  show(formatRecord(format, items));
}

void Console::line(std::string_view text) {
  std::string rec = " ";
  rec += text;
  record(rec);
}

void Console::put(std::string_view chars) {
  writeRaw(chars);
  if (!chars.empty()) lineOpen_ = chars.back() != '\n';
}

void Console::putChar(int code) {
  char c = static_cast<char>(code);
  put(std::string_view(&c, 1));
}

void Console::setTextMode() {
  endLine();
  if (mode_ == ConsoleMode::Terminal) {
    replay_.clear();
    replayLost_ = false;
    writeRaw(kClearScreen);
  } else
    writeRaw("\f\n");
  openText_.clear();
  openTextKnown_ = true;
}

void Console::setGraphicsMode() { setTextMode(); }

void Console::setCursor(int row, int column) {
  endLine();
  if (mode_ == ConsoleMode::Terminal) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
    writeRaw(buf);
    openText_.clear();
    openTextKnown_ = column == 1;
  }
}

void Console::endOfInput() {
  leaveRawKeys();
  endLine();
  std::fflush(out_);
  std::exit(1);
}

void Console::flush() { std::fflush(out_); }

void Console::pauseToRead() {
  if (mode_ != ConsoleMode::Terminal || !isatty(fileno(in_))) return;
  line("Hit <RETURN> to continue.");
  readLine();
}

int Console::readByte() {
  if (held_.empty()) return std::getc(in_);
  const unsigned char c = static_cast<unsigned char>(held_.front());
  held_.erase(0, 1);
  return c;
}

std::string Console::readEditedLine() {
  // The editor draws the line from its first column again, prompt and all;
  // a line it cannot draw again it edits from where the cursor stands.
  constexpr std::size_t kDrawnWidth = 79;
  std::string promptText;
  if (openTextKnown_ && openText_.size() < kDrawnWidth) {
    promptText = openText_;
    if (!promptText.empty()) writeRaw("\r");
  }
  std::fflush(out_);
  markTerminalEdited(fileno(in_), true);
  // Keys that came while the terminal was asked something are typed first.
  std::optional<std::string> line = editor_->readLine(promptText, held_);
  markTerminalEdited(fileno(in_), false);
  if (!line) endOfInput();
  if (line->size() > kMaxLine) line->resize(kMaxLine);
  openText_.clear();
  openTextKnown_ = true;
  lineOpen_ = false;  // the editor has ended the line on the screen
  return *line;
}

std::string Console::readLine() {
  if (editor_) return readEditedLine();
  std::fflush(out_);
  // Bytes held back from a terminal query came while the terminal did not
  // echo: they are shown here, as typed.
  const bool echoHeld = mode_ == ConsoleMode::Terminal && !echoAnswers_;
  bool heldNewline = false;
  std::string text;
  for (bool first = true;;) {
    const bool fromHeld = !held_.empty();
    const int c = readByte();
    if (c == EOF && interrupted(in_)) continue;
    if (c == EOF) {
      if (first) endOfInput();
      break;
    }
    first = false;
    if (fromHeld && echoHeld) {
      // Printable bytes only: an escape sequence typed ahead would move the cursor.
      if (c == '\n')
        heldNewline = true;
      else if (const char ch = static_cast<char>(c); c >= ' ' && c != 0x7f)
        writeRaw(std::string_view(&ch, 1));
      if (held_.empty()) std::fflush(out_);
    }
    if (c == '\n') break;
    if (text.size() < kMaxLine) text.push_back(static_cast<char>(c));
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // A terminal fed from a pipe shows the answer as if it had been typed.
  endAnswer(text, echoAnswers_);
  if (heldNewline) writeRaw("\n");
  return text;
}

void Console::endAnswer(std::string_view text, bool show) {
  if (show) {
    writeRaw(text);
    writeRaw("\n");
  } else if (mode_ == ConsoleMode::Plain && lineOpen_) {
    writeRaw("\n");  // the echo of RETURN
  }
  lineOpen_ = false;
}

std::string Console::readText(int width) {
  return readTextColumns(readLine(), width);
}

void Console::enterRawKeys() {
  if (mode_ != ConsoleMode::Terminal || !isatty(fileno(in_))) return;
  if (!g_terminal.saved) {
    if (tcgetattr(fileno(in_), &g_terminal.original) != 0) return;
    g_terminal.saved = true;
  }
  termios raw = g_terminal.original;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_terminal.rawMode = raw;
  if (tcsetattr(fileno(in_), TCSANOW, &raw) == 0) {
    g_terminal.raw = 1;
    g_terminal.rawWanted = 1;
  }
}

void Console::leaveRawKeys() {
  g_terminal.rawWanted = 0;
  restoreTerminal();
}

int Console::followingKeyByte() {
  // In raw mode the wait is short: the bytes of a sequence come together,
  // and a lone ESC is the Escape key. What is held or the stream holds
  // already comes first, without a wait.
  if (!held_.empty()) return readByte();
  const int fd = fileno(in_);
  termios shortWait{};
  const bool timed = g_terminal.raw && tcgetattr(fd, &shortWait) == 0;
  if (timed) {
    shortWait.c_cc[VMIN] = 0;
    shortWait.c_cc[VTIME] = 1;  // tenths of a second
    tcsetattr(fd, TCSANOW, &shortWait);
  }
  const int c = std::getc(in_);
  if (timed) {
    shortWait.c_cc[VMIN] = 1;
    shortWait.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &shortWait);
  }
  if (c != EOF) return static_cast<unsigned char>(c);
  std::clearerr(in_);  // a wait that ran out is no end of input; a real end shows at the next key
  return -1;
}

unsigned Console::resizeCount() const { return static_cast<unsigned>(g_terminal.resizes); }

int Console::getKey() { return getKeyOrResize(std::nullopt); }

int Console::getKeyOrResize(std::optional<unsigned> since) {
  std::fflush(out_);
  enterRawKeys();
  int key = -1;
  g_terminal.continued = 0;
  // Until a key comes, a size change since `since` ends the wait.
  if (since && mode_ == ConsoleMode::Terminal) {
    for (;;) {
      if (resizeCount() != *since) {
        leaveRawKeys();
        return kTerminalResized;
      }
      if (inputReady()) break;
      pollfd p{fileno(in_), POLLIN, 0};
      if (poll(&p, 1, -1) < 0 && errno == EINTR && g_terminal.continued) {
        g_terminal.continued = 0;
        redrawScreen();
      }
    }
  }
  while (key < 0) {
    const int c = readByte();
    if (c == EOF && interrupted(in_)) {
      if (g_terminal.continued) {
        g_terminal.continued = 0;
        redrawScreen();
      }
      continue;
    }
    if (c == EOF) endOfInput();
    // Plain mode reads the bytes as they stand.
    if (mode_ == ConsoleMode::Plain) {
      key = static_cast<unsigned char>(c);
      break;
    }
    const DecodedKey d = decodeKey(static_cast<unsigned char>(c), [this] { return followingKeyByte(); });
    if (d.leftOver >= 0) held_.insert(held_.begin(), static_cast<char>(d.leftOver));
    key = d.key;
  }
  leaveRawKeys();
  return key == '\n' ? 13 : key;
}

std::optional<Console::TerminalSize> Console::terminalSize() const {
  if (mode_ != ConsoleMode::Terminal || !isatty(fileno(out_))) return std::nullopt;
  winsize w{};
  if (ioctl(fileno(out_), TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return std::nullopt;
  return TerminalSize{w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel};
}

bool Console::inputReady() {
  if (inputWaiting()) return true;
#ifdef __GLIBC__
  // Bytes already in the stream's buffer are not on the descriptor any more.
  if (in_->_IO_read_ptr < in_->_IO_read_end) return true;
#endif
  pollfd p{fileno(in_), POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

int Console::inputDescriptor() const { return fileno(in_); }

bool Console::inputWaiting() {
  if (!held_.empty()) return true;
  pollfd p{fileno(in_), POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

std::string Console::queryTerminal(std::string_view request, std::string_view answerStart, char terminator,
                                   int timeoutMs) {
  if (mode_ != ConsoleMode::Terminal || !isatty(fileno(in_)) || !isatty(fileno(out_))) return {};
  for (const TerminalAnswer& a : answers_)
    if (a.request == request) return a.answer;
  if (inputWaiting()) return {};
  writeRaw(request);
  std::fflush(out_);
  enterRawKeys();
  // Read from the descriptor itself, byte by byte, so that nothing after the
  // answer is taken into the stream's buffer. Bytes that cannot be part of
  // the answer are input that came first: they are held for the next read.
  const int fd = fileno(in_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  constexpr std::size_t kMaxAnswer = 256;
  std::string candidate;
  std::string answer;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (candidate.size() < answerStart.size()) {
      if (c == answerStart[candidate.size()]) {
        candidate += c;
        continue;
      }
      held_ += candidate;
      candidate.clear();
      if (c == answerStart.front())
        candidate += c;
      else
        held_ += c;
      continue;
    }
    candidate += c;
    if (c == terminator) {
      answer = std::move(candidate);
      candidate.clear();
      break;
    }
    if (!((c >= '0' && c <= '9') || c == ';') || candidate.size() > kMaxAnswer) {
      held_ += candidate;
      candidate.clear();
    }
  }
  held_ += candidate;
  leaveRawKeys();
  answers_.push_back({std::string(request), answer});
  return answer;
}

void Console::readNumbers(std::string_view promptRecord, std::span<const NumberTarget> targets,
                          std::string* carried, std::string_view expectation) {
  for (;;) {
    prompt(promptRecord);
    FreeFormRead read(targets, ValueNotation::Prefixed);
    FreeFormRead::Status status;
    std::string line;
    bool fromCarried = false;
    bool more = false;  // a line before gave some of the numbers
    do {
      fromCarried = carried && carried->find_first_not_of(" \t") != std::string::npos;
      // At a terminal the cursor would wait on an empty line: a prompt says
      // what is still to come.
      if (more && !fromCarried && mode_ == ConsoleMode::Terminal)
        prompt(continuationPrompt(promptRecord, targets.size(), read.given()));
      more = true;
      line = fromCarried ? std::move(*carried) : readLine();
      if (carried) carried->clear();
      status = read.feed(line);
      if (fromCarried) {
        // Nobody typed it here: show what this prompt takes of it.
        std::string_view taken = line;
        if (status == FreeFormRead::Status::Done) {
          taken = taken.substr(0, read.unread());
          taken = taken.substr(0, taken.find_last_not_of(" \t,") + 1);
        }
        endAnswer(taken, true);
      }
    } while (status == FreeFormRead::Status::NeedMore);
    if (status == FreeFormRead::Status::Done) {
      if (fromCarried) *carried = line.substr(read.unread());
      return;
    }
    if (expectation.empty())
      this->line(expectationLine(promptRecord, targets.size(), &read));
    else
      this->line(expectation);
    // A number that was read but cannot be stored says why, or the user
    // would look for a typing mistake.
    if (read.beyondSingleRange()) this->line(kBeyondSingleRange);
    if (read.beyondDoubleRange()) this->line(kBeyondDoubleRange);
  }
}

int Console::readIntegerField(std::string_view promptRecord, int width) {
  for (;;) {
    prompt(promptRecord);
    if (std::optional<int> v = readIntegerColumns(readLine(), width)) return *v;
    this->line(expectationLine(promptRecord, 1));
  }
}

int Console::readIntegerInRange(std::string_view promptRecord, int low, int high) {
  const std::string expectation =
      "Expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  std::int16_t value = 0;
  const NumberTarget target[] = {&value};
  for (;;) {
    readNumbers(promptRecord, target, nullptr, expectation);
    if (value >= low && value <= high) return value;
    this->line(expectation);
  }
}

}  // namespace zarb
