// The terminal query on a pseudo-terminal: the answer is told from input that
// comes around it, which is kept; a request is sent once; input already
// waiting means no request at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <pty.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/console/console.h"

namespace zarb {
namespace {

constexpr std::string_view kRequest = "\x1b[c";
constexpr std::string_view kAnswerStart = "\x1b[?";

// A console in terminal mode on the slave side of a pseudo-terminal, its
// input not buffered by the stream, as the programs read a terminal. Its
// lines are not edited: the line editor would take the held bytes for keys.
class TerminalPair {
 public:
  TerminalPair() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    std::setvbuf(in_, nullptr, _IONBF, 0);
    console_ = std::make_unique<Console>(in_, out_, ConsoleMode::Terminal, false, LineEditing::Off);
  }
  ~TerminalPair() {
    console_.reset();
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return console_ != nullptr; }
  Console& console() { return *console_; }

  // What the terminal is sent; reads what has come within waitMs.
  std::string sent(int waitMs) {
    std::string text;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0) {
      char buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      waitMs = 20;
    }
    return text;
  }
  void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // The terminal's side: waits for the request, then sends reply.
  std::thread answerWith(std::string reply) {
    return std::thread([this, reply] {
      std::string seen;
      for (int i = 0; i < 200 && seen.find(kRequest) == std::string::npos; ++i) seen += sent(10);
      type(reply);
    });
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<Console> console_;
};

TEST(TerminalQuery, InputAroundTheAnswerIsKeptAndTheRequestIsSentOnce) {
  TerminalPair t;
  ASSERT_TRUE(t.ok());
  // Pasted lines that arrive while the program waits for the answer, an
  // escape sequence among them that is not the answer.
  std::thread terminal = t.answerWith("R\n\x1b[AF\n\x1b[?62;4;6cX\n");
  const std::string answer = t.console().queryTerminal(kRequest, kAnswerStart, 'c', 2000);
  terminal.join();
  EXPECT_EQ(answer, "\x1b[?62;4;6c");
  EXPECT_EQ(t.console().readLine(), "R");
  EXPECT_EQ(t.console().getKey(), 'U');  // the arrow key, whole
  EXPECT_EQ(t.console().readLine(), "F");
  EXPECT_EQ(t.console().readLine(), "X");
  t.sent(20);
  // Asked again: the first answer, and nothing sent.
  EXPECT_EQ(t.console().queryTerminal(kRequest, kAnswerStart, 'c', 2000), "\x1b[?62;4;6c");
  EXPECT_EQ(t.sent(50).find(kRequest), std::string::npos);
}

TEST(TerminalQuery, NoAnswerKeepsWhatCameAndIsNotAskedAgain) {
  TerminalPair t;
  ASSERT_TRUE(t.ok());
  std::thread terminal = t.answerWith("ab\x1b[?1\n");  // an answer's start, cut short
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.console().queryTerminal(kRequest, kAnswerStart, 'c', 100), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  terminal.join();
  for (int key : {'a', 'b'}) EXPECT_EQ(t.console().getKey(), key);
  EXPECT_EQ(t.console().readLine(), "\x1b[?1");
  t.sent(20);
  EXPECT_EQ(t.console().queryTerminal(kRequest, kAnswerStart, 'c', 100), "");
  EXPECT_EQ(t.sent(50).find(kRequest), std::string::npos);
}

TEST(TerminalQuery, InputAlreadyWaitingSendsNoRequest) {
  TerminalPair t;
  ASSERT_TRUE(t.ok());
  t.type("L\nRCLOW\n");
  EXPECT_EQ(t.console().queryTerminal(kRequest, kAnswerStart, 'c', 2000), "");
  EXPECT_EQ(t.sent(50).find(kRequest), std::string::npos);
  EXPECT_EQ(t.console().readLine(), "L");
  EXPECT_EQ(t.console().readLine(), "RCLOW");
}

TEST(TerminalQuery, PlainModeSendsNothing) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  {
    Console con(in, out, ConsoleMode::Plain);
    EXPECT_EQ(con.queryTerminal(kRequest, kAnswerStart, 'c', 100), "");
  }
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
}  // namespace zarb
