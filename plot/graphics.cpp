#include "plot/graphics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/console/format.h"

namespace zarb {
namespace {

// Holds the value where a bare cast would wrap: 40000 becomes 32767.
std::int16_t dot16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

int nearInt(double v) {
  // Far off the raster every value acts alike, so the result is held within
  // the 16-bit range of the dot coordinates; a value that is no number (a
  // window of zero height) gives 0.
  if (std::isnan(v)) return 0;
  const double w = std::clamp(v + 0.5, -40000.0, 40000.0);
  const int t = static_cast<int>(std::trunc(w));
  // Truncation goes towards zero, so results at or below 0 are moved down one: -0.7 gives w =
  // -0.2, then 0, then -1.
  return w > 0 ? t : t - 1;
}

void Graphics::beginPlot() {
  screen_.clear();
  state_.justification = kJustifyLeft;
  state_.direction = 0;
}

void Graphics::setWindow(double xl, double xr, double yb, double yt) {
  state_.xLeft = xl;
  state_.xRight = xr;
  state_.yBottom = yb;
  state_.yTop = yt;
}

// Dot rows count downwards, so y is measured from the top of the window. In a window from 0 to 10,
// x = 5 gives 319.5, rounded to 320.
DotPoint Graphics::toDots(double x, double y) const {
  const double w = state_.xRight - state_.xLeft;
  const double v = state_.yTop - state_.yBottom;
  const int h = screen_.plotHeight();
  return {nearInt((x - state_.xLeft) * 639.0 / w), nearInt((state_.yTop - y) * (h - 1) / v)};
}

void Graphics::moveTo(double x, double y) {
  DotPoint p = toDots(x, y);
  state_.penX = dot16(p.x);
  state_.penY = dot16(p.y);
}

void Graphics::lineTo(double x, double y) {
  DotPoint p = toDots(x, y);
  lineDots({state_.penX, state_.penY}, p);
  state_.penX = dot16(p.x);
  state_.penY = dot16(p.y);
}

void Graphics::lineDots(DotPoint from, DotPoint to) {
  screen_.raster().drawLine(from.x, from.y, to.x, to.y, 7, 0);
  screen_.addStroke(from.x, from.y, to.x, to.y);
}

// Leaves the pen alone. A value beyond the limits puts the box on the nearer edge; NaN gives the
// dashed line without a box.
void Graphics::markPoint(double x, double y, double yLow, double yHigh) {
  screen_.beginMark();
  const DotPoint low = toDots(x, yLow), high = toDots(x, yHigh);
  const int column = low.x;
  const int top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
  // A box of 9 x 5 dots (dot rows show twice as tall: about square).
  constexpr int kHalfWidth = 4, kHalfHeight = 2;
  std::optional<int> at;
  if (!std::isnan(y)) {
    at = toDots(x, std::clamp(y, std::min(yLow, yHigh), std::max(yLow, yHigh))).y;
    const int left = column - kHalfWidth, right = column + kHalfWidth;
    const int upper = *at - kHalfHeight, lower = *at + kHalfHeight;
    lineDots({left, upper}, {right, upper});
    lineDots({right, upper}, {right, lower});
    lineDots({right, lower}, {left, lower});
    lineDots({left, lower}, {left, upper});
  }
  // The dashed line: two dot rows drawn, two left out (a braille dot apart),
  // inside the frame and clear of the box.
  for (int r = top + 1; r + 1 < bottom; ++r) {
    // With the box centred on row 50, dashes starting on rows 46 to 53 are left out, so those at
    // 48 and 52 go while 44 and 56 stay.
    const bool nearBox = at && r + 1 >= *at - kHalfHeight - 1 && r <= *at + kHalfHeight + 1;
    if (r % 4 == 0 && !nearBox) lineDots({column, r}, {column, r + 1});
  }
}

TextCell Graphics::labelCell(int n) const {
  TextCell cell;
  cell.row = (state_.penY * kTextRows) / screen_.plotHeight() + 1;
  cell.column = (state_.penX * kTextColumns) / kRasterWidth + 1;
  if (state_.justification == kJustifyCentre) cell.column -= n / 2;
  if (state_.justification == kJustifyRight) cell.column -= n;
  cell.column = std::clamp(cell.column, 1, kTextColumns);
  cell.row = std::clamp(cell.row, 1, kTextRows + 1);
  return cell;
}

void Graphics::drawLabel(std::string_view text, int n) {
  const bool vertical = state_.direction != 0;
  // Vertical text passes a length of 0, so justification does not shift it sideways.
  TextCell cell = labelCell(vertical ? 0 : n);
  for (int i = 0; i < n; ++i) {
    screen_.setCursor(cell.row, cell.column);
    screen_.putChar(static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ');
    if (vertical)
      ++cell.row;
    else
      ++cell.column;
  }
}

void Graphics::drawNumber(double value, std::string_view layout) {
  TextCell cell = labelCell(9);
  screen_.setCursor(cell.row, cell.column);
  screen_.put(formatRecord(layout, {value}).text);
}

NiceScale niceScale(double low, double high, int m) {
  // The bounds are the geometric means of neighbouring steps: the roots of 2, 10 and 50.
  static constexpr double kBounds[] = {1.414214, 3.162278, 7.071068};
  static constexpr double kSteps[] = {1.0, 2.0, 5.0, 10.0};
  double range = high - low;
  if (!(range > 0.0)) range = 0.01;
  const double a = range / m;
  // Held within the range of doubles, so that limits which are no numbers
  // cannot make the conversion undefined.
  double exponent = std::trunc(std::log10(a));
  if (!(exponent > -330.0)) exponent = -330.0;
  if (!(exponent < 310.0)) exponent = 310.0;
  int k = static_cast<int>(exponent);
  // Truncation rounds a negative logarithm up: 0.03 gives -1.52, then -1, and needs -2 so that b
  // is 3.
  if (a < 1.0) k -= 1;
  const double power = std::pow(10.0, k);
  const double b = a / power;
  std::size_t i = 0;
  while (i < 3 && !(b < kBounds[i])) ++i;
  NiceScale s;
  s.step = kSteps[i] * power;

  const double f = low / s.step;
  double j = std::trunc(f);
  if (f < 0) j -= 1;
  // Snaps to a multiple within a hundredth of a step. It also undoes the decrement for a whole
  // negative f: -2 became -3 and returns to -2.
  if (std::fabs(j + 1 - f) < 0.01) j += 1;
  s.low = s.step * j;

  const double g = high / s.step;
  double k2 = std::trunc(g + 1);
  if (g < -1) k2 -= 1;
  if (std::fabs(g + 1 - k2) < 0.01) k2 -= 1;
  s.high = s.step * k2;

  // Snapping can leave a limit slightly inside the data; the exact value then replaces it.
  if (s.low > low) s.low = low;
  if (s.high < high) s.high = high;
  return s;
}

}  // namespace zarb
