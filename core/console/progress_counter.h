// The counter of samples done that the plotting programs show during a sweep
// or a time run: a line holding the total, whose first columns are rewritten
// with the count after every sample. A terminal sees it count up in place;
// plain output (a transcript, a pipe) gets the finished line once.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/console/console.h"

namespace zarb {

class ProgressCounter {
 public:
  // record: the formatted line with its carriage-control blank; row: the
  // screen row it stands on, or 0 for the line after the cursor.
  ProgressCounter(Console& con, std::string record, int row = 0);
  void show(int done);    // after each sample
  void finish(int done);  // the count at the end; ends the line (a terminal's fixed row stays open)

 private:
  void placeCount(int done);

  Console& con_;
  std::string text_;
  int row_;
  std::chrono::steady_clock::time_point lastShown_;  // the count last flushed to the terminal
};

}  // namespace zarb
