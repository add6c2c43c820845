// The solution time of a transfer-function run: measured on a monotonic clock
// from the start of the modelling to the end of the polynomials, and shown by
// the sub-menu's E command as hours, minutes, seconds and hundredths.
#pragma once

#include <chrono>
#include <cstdint>

namespace zarb {

class Console;

struct ElapsedTime {
  std::int16_t hours = 0;
  std::int16_t minutes = 0;
  std::int16_t seconds = 0;
  std::int16_t hundredths = 0;  // truncated, never rounded up into the next second
};

// Splits a duration into the four fields; a negative duration counts as 0 and
// one beyond 32767 hours shows as 32767:59:59.99.
ElapsedTime splitElapsed(std::chrono::steady_clock::duration d);

// The E page: clears the screen, shows the four values and waits for RETURN.
void showElapsedTime(Console& con, const ElapsedTime& t);

}  // namespace zarb
