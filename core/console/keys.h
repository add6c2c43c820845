// The keys a terminal sends as escape sequences. The arrow keys come as
// ESC [ A..D (with any parameters, ESC [ 1 ; 5 D for instance) or ESC O A..D
// and stand for the letters of the plot readout: up U, down D, right R and
// left L (left selects the digit to the left, a step ten times larger). Any
// other sequence of those two forms is read whole and gives no key, so that
// none of its bytes is taken for a letter.
#pragma once

#include <functional>

namespace zarb {

inline constexpr int kEscapeKey = 27;

// The letter an arrow key stands for, by its direction.
enum class Arrow { Up, Down, Right, Left };
char arrowLetter(Arrow arrow);

struct DecodedKey {
  int key = -1;       // the key; -1 for a sequence that means no key here
  int leftOver = -1;  // a byte read after a lone ESC that begins the next key; -1 = none
};

// Decodes one key that begins with the byte first. following() returns each
// byte that follows, or -1 when none comes within a short wait (a lone ESC
// is the Escape key, and a sequence cut short gives no key).
DecodedKey decodeKey(int first, const std::function<int()>& following);

}  // namespace zarb
