#include "core/console/keys.h"

namespace zarb {
namespace {

constexpr char kArrowLetters[] = {'U', 'D', 'R', 'L'};

// The final byte of an arrow key's sequence, A to D.
int arrowOf(int finalByte) {
  if (finalByte < 'A' || finalByte > 'D') return -1;
  return arrowLetter(static_cast<Arrow>(finalByte - 'A'));
}

constexpr int kLongestSequence = 16;  // parameter and intermediate bytes of a CSI sequence

}  // namespace

char arrowLetter(Arrow arrow) { return kArrowLetters[static_cast<int>(arrow)]; }

DecodedKey decodeKey(int first, const std::function<int()>& following) {
  if (first != kEscapeKey) return {first, -1};
  const int introducer = following();
  if (introducer < 0) return {kEscapeKey, -1};
  if (introducer == 'O') {  // SS3: one final byte
    const int f = following();
    return {f < 0 ? -1 : arrowOf(f), -1};
  }
  if (introducer != '[') return {kEscapeKey, introducer};
  // CSI: parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, then a
  // final byte 0x40..0x7E. Any other byte ends the sequence with no key and
  // is the beginning of the next one.
  for (int n = 0; n < kLongestSequence; ++n) {
    const int b = following();
    if (b >= 0x40 && b <= 0x7E) return {arrowOf(b), -1};
    if (b < 0x20 || b > 0x3F) return {-1, b};
  }
  return {-1, -1};
}

}  // namespace zarb
