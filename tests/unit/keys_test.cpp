/*
 * Checks how raw terminal bytes turn into key codes, first at the decoder and then through a
 * console. decodeAll drives decodeKey over a string and collects the keys, while keysRead runs the
 * same kind of bytes through Console::getKey on in-memory input, where the mode decides whether
 * sequences are decoded.
 */
#include "core/console/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/console/console.h"

namespace zarb {
namespace {

// The keys the bytes decode to, one after another as a console reads them;
// the end of the bytes is a wait that ran out.
std::vector<int> decodeAll(const std::string& bytes) {
  std::vector<int> keys;
  std::size_t at = 0;
  int pending = -1;
  auto next = [&]() -> int {
    // A byte handed back by the decoder comes out before further input, and the exchange empties
    // the slot so it is read once.
    if (pending >= 0) return std::exchange(pending, -1);
    // Without the cast, a byte of 0x80 or more could be negative where char is signed and pass for
    // the end of input.
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
  };
  for (int first = next(); first >= 0; first = next()) {
    const DecodedKey d = decodeKey(first, next);
    // For "\x1b\x1b[D" the second escape comes back here after the first gave kEscapeKey, then
    // starts the sequence that gives 'L'.
    if (d.leftOver >= 0) pending = d.leftOver;
    if (d.key >= 0) keys.push_back(d.key);
  }
  return keys;
}

TEST(Keys, ArrowSequencesBecomeTheReadoutLetters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  };
  const std::vector<Case> cases = {
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {'U', 'D', 'R', 'L'}},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {'U', 'D', 'R', 'L'}},
      {"arrow with modifiers", "\x1b[1;5D", {'L'}},
      {"letters as they stand", "uDl\n", {'u', 'D', 'l', '\n'}},
      {"other sequences give no key", "\x1b[3~\x1b[15~\x1bOP\x1b[H" "u", {'u'}},
      {"lone escape", "\x1b", {kEscapeKey}},
      {"escape before a letter", "\x1bu", {kEscapeKey, 'u'}},
      {"escape before an arrow", "\x1b\x1b[D", {kEscapeKey, 'L'}},
      {"sequence cut short", "\x1b[1;", {}},
      {"a control byte ends a sequence and stays a key", "\x1b[1\n", {'\n'}},
      {"SS3 cut short", "\x1bO", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
}

// getKey as a console reads it: terminal mode decodes, plain mode takes the
// bytes as they stand.
std::vector<int> keysRead(const std::string& input, ConsoleMode mode, int count) {
  std::string buffer = input;
  std::FILE* in = fmemopen(buffer.data(), buffer.size(), "r");
  std::FILE* out = std::tmpfile();
  std::vector<int> keys;
  {
    // The inner block destroys the console before its streams are closed.
    Console con(in, out, mode);
    for (int i = 0; i < count; ++i) keys.push_back(con.getKey());
  }
  std::fclose(in);
  std::fclose(out);
  return keys;
}

TEST(Keys, TerminalModeDecodesAndPlainModeDoesNot) {
  // The sequence "\x1b[5~" gives no key, so the fourth getKey reads on to the newline, which
  // arrives as 13.
  EXPECT_EQ(keysRead("\x1b[Du\x1bOA\x1b[5~\n", ConsoleMode::Terminal, 4), (std::vector<int>{'L', 'u', 'U', 13}));
  EXPECT_EQ(keysRead("\x1bx\n", ConsoleMode::Terminal, 3), (std::vector<int>{kEscapeKey, 'x', 13}));
  EXPECT_EQ(keysRead("\x1b[D\n", ConsoleMode::Plain, 4), (std::vector<int>{kEscapeKey, '[', 'D', 13}));
}

}  // namespace
}  // namespace zarb
