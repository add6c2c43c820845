#include "core/console/progress_counter.h"

#include <utility>

#include "core/console/format.h"

namespace zarb {
namespace {

// A terminal sees the count at this pace; flushing after every sample would
// cost a write each, for a count no one can read at that speed.
constexpr std::chrono::milliseconds kShowEvery{100};

std::string countText(int done) {
  return formatRecord("(1X,I3\\)", {static_cast<long long>(done)}).text.substr(1);
}

}  // namespace

ProgressCounter::ProgressCounter(Console& con, std::string record, int row)
    : con_(con), text_(std::move(record)), row_(row) {
  // Only a terminal sees the count as it goes (plain output reads no clock).
  if (con_.mode() != ConsoleMode::Terminal) return;
  lastShown_ = std::chrono::steady_clock::now();
  if (row_ > 0)
    con_.setCursor(row_, 1);
  else
    con_.endLine();
  con_.put(text_.substr(1));
}

void ProgressCounter::placeCount(int done) {
  if (row_ > 0)
    con_.setCursor(row_, 1);
  else
    con_.put("\r");
  con_.put(countText(done));
}

void ProgressCounter::show(int done) {
  if (con_.mode() != ConsoleMode::Terminal) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastShown_ < kShowEvery) return;
  lastShown_ = now;
  placeCount(done);
  con_.flush();
}

void ProgressCounter::finish(int done) {
  if (con_.mode() == ConsoleMode::Terminal) {
    placeCount(done);
    if (row_ > 0) return;  // a line of the screen's own, left as it stands
  } else {
    std::string shown = text_.substr(1);
    const std::string count = countText(done);
    shown.replace(0, count.size(), count);
    if (row_ > 0) con_.setCursor(row_, 1);
    con_.put(shown);
  }
  con_.endLine();
}

}  // namespace zarb
