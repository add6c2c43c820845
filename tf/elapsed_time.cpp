/*
 * Cuts a clock duration into hour, minute, second and hundredth fields, then lists them on a
 * console page that holds until input is read.
 */
#include "tf/elapsed_time.h"

#include <string>

#include "core/console/console.h"
#include "core/console/format.h"

namespace zarb {

ElapsedTime splitElapsed(std::chrono::steady_clock::duration d) {
  using namespace std::chrono;
  constexpr long long kMaxHours = 32767;
  long long cs = duration_cast<duration<long long, std::centi>>(d).count();
  if (cs < 0) cs = 0;
  // The cap keeps the hours within 16 bits. Below it, 366123 hundredths split into 1 h, 1 min, 1 s
  // and 23 hundredths.
  if (cs >= (kMaxHours + 1) * 360000) cs = (kMaxHours + 1) * 360000 - 1;
  ElapsedTime t;
  t.hundredths = static_cast<std::int16_t>(cs % 100);
  t.seconds = static_cast<std::int16_t>(cs / 100 % 60);
  t.minutes = static_cast<std::int16_t>(cs / 6000 % 60);
  t.hours = static_cast<std::int16_t>(cs / 360000);
  return t;
}

void showElapsedTime(Console& con, const ElapsedTime& t) {
  const std::string blanks(24, ' ');
  con.setTextMode();
  con.line("The elapsed time is:");
  con.line(blanks);
  const ListItem values[] = {t.hours, t.minutes, t.seconds, t.hundredths};
  con.record(listDirected(values));
  con.line(blanks);
  con.line("Hit <RETURN> to continue.");
  con.readText(1);
}

}  // namespace zarb
