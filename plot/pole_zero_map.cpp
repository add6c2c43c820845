#include "plot/pole_zero_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/console/csv_table.h"
#include "core/console/format.h"
#include "core/console/console.h"
#include "plot/plot_display.h"

namespace zarb {
namespace {

// The frame in dots: columns 96 to 615 (text columns 13 to 77), dot rows 12
// to 163 (text rows 2 to 21). A shown pixel is one dot wide and half a dot
// row high, so the scale in world units per pixel is the same both ways.
constexpr int kLeft = 96, kRight = 615, kTop = 12, kBottom = 163;
constexpr double kFrameWidth = kRight - kLeft;              // pixels
constexpr double kFrameHeight = 2.0 * (kBottom - kTop);     // pixels
constexpr double kCentreX = (kLeft + kRight) / 2.0;         // dots
constexpr double kCentreRow = (kTop + kBottom) / 2.0;       // dot rows
constexpr double kMargin = 1.3;  // room around the outermost marks

// Mark sizes in dots: a cross 12 x 12 pixels, a ring of radius 6 pixels.
constexpr int kMarkX = 6, kMarkRows = 3;

constexpr std::string_view kRealLabel = "sigma (1/sec)";
constexpr std::string_view kImaginaryLabel = "jw (rad/sec)";

double magnitudeOf(const MapPoint& p) { return std::hypot(p.re, p.im); }

// Where a view puts the plane: world (u, v) at the frame centre, world units
// per pixel, and for log-polar the decade at the centre.
struct Plane {
  double cu = 0.0, cv = 0.0, unit = 1.0;
  bool polar = false;
  int decadeLow = 0, decades = 1;
};

// The plane coordinates of a root: (re, im), or in log-polar form the angle
// kept and the distance the decades above the centre's (0 at the centre,
// where s = 0 and every smaller magnitude is drawn).
std::pair<double, double> planeOf(const Plane& plane, const MapPoint& p) {
  if (!plane.polar) return {p.re, p.im};
  const double m = magnitudeOf(p);
  if (m == 0.0) return {0.0, 0.0};
  const double r = std::max(0.0, std::log10(m) - plane.decadeLow);
  return {r * p.re / m, r * p.im / m};
}

Plane planeFor(const PoleZeroMap& map, const MapView& view) {
  Plane plane;
  if (view.scale == MapScale::LogPolar) {
    plane.polar = true;
    double low = 0.0, high = 0.0;
    bool any = false;
    for (const MapPoint& p : map.points) {
      const double m = magnitudeOf(p);
      if (m == 0.0) continue;
      low = any ? std::min(low, m) : m;
      high = any ? std::max(high, m) : m;
      any = true;
    }
    plane.decadeLow = any ? static_cast<int>(std::floor(std::log10(low))) : 0;
    const int top = any ? static_cast<int>(std::ceil(std::log10(high))) : 1;
    plane.decades = std::max(1, top - plane.decadeLow);
    plane.unit = 2.0 * plane.decades * kMargin / std::min(kFrameWidth, kFrameHeight);
    return plane;
  }
  // Every root and the origin, with the conjugate half as tall as the other.
  double reLow = 0.0, reHigh = 0.0, imHigh = 0.0;
  for (const MapPoint& p : map.points) {
    reLow = std::min(reLow, p.re);
    reHigh = std::max(reHigh, p.re);
    imHigh = std::max(imHigh, std::fabs(p.im));
  }
  double unit = std::max((reHigh - reLow) / kFrameWidth, 2.0 * imHigh / kFrameHeight) * kMargin;
  if (!(unit > 0.0)) unit = 2.0 / kFrameHeight;  // only roots at the origin, or none
  const double zoom = std::pow(10.0, view.zoom);
  // Zooming keeps the origin where it is on the screen.
  plane.cu = (reLow + reHigh) / 2.0 / zoom;
  plane.unit = unit / zoom;
  return plane;
}

// The world window that maps the plane onto the raster by the plot layer's rule.
void setPlaneWindow(Graphics& g, const Plane& plane) {
  const double xl = plane.cu - kCentreX * plane.unit;
  const double yt = plane.cv + 2.0 * kCentreRow * plane.unit;
  g.setWindow(xl, xl + 639.0 * plane.unit, yt - 2.0 * 191.0 * plane.unit, yt);
}

struct Extent {
  double uLeft, uRight, vBottom, vTop;
};

Extent frameExtent(const Plane& plane) {
  return {plane.cu + (kLeft - kCentreX) * plane.unit, plane.cu + (kRight - kCentreX) * plane.unit,
          plane.cv - 2.0 * (kBottom - kCentreRow) * plane.unit, plane.cv + 2.0 * (kCentreRow - kTop) * plane.unit};
}

bool inFrame(DotPoint d) { return d.x >= kLeft && d.x <= kRight && d.y >= kTop && d.y <= kBottom; }

DotPoint markDots(const Graphics& g, const Plane& plane, const MapPoint& p) {
  const auto [u, v] = planeOf(plane, p);
  return g.toDots(u, v);
}

DotPoint offset(DotPoint d, int dx, int dy) { return {d.x + dx, d.y + dy}; }

void drawCross(Graphics& g, DotPoint c) {
  g.lineDots(offset(c, -kMarkX, -kMarkRows), offset(c, kMarkX, kMarkRows));
  g.lineDots(offset(c, -kMarkX, kMarkRows), offset(c, kMarkX, -kMarkRows));
}

// A ring of dots, or a dashed one: every other of its segments.
void drawRing(Graphics& g, DotPoint c, double rx, double ry, int segments, bool dashed) {
  auto at = [&](int i) {
    const double a = 2.0 * std::numbers::pi * i / segments;
    return DotPoint{c.x + nearInt(rx * std::cos(a)), c.y + nearInt(ry * std::sin(a))};
  };
  for (int i = 0; i < segments; ++i)
    if (!dashed || i % 2 == 0) g.lineDots(at(i), at(i + 1));
}

void drawBox(Graphics& g, DotPoint a, DotPoint b) {
  g.lineDots(a, {b.x, a.y});
  g.lineDots({b.x, a.y}, b);
  g.lineDots(b, {a.x, b.y});
  g.lineDots({a.x, b.y}, a);
}

void putText(PlotScreen& screen, int row, int column, std::string_view text) {
  screen.setCursor(row, column);
  screen.put(text);
}

void centreText(PlotScreen& screen, int row, std::string_view text) {
  putText(screen, row, std::max(1, 41 - static_cast<int>(text.size()) / 2), text);
}

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Ticks at rounded values along both edges, with the labels outside the
// frame and a dot of the grid where two ticks meet.
void drawLinearScale(Graphics& g, const Extent& e) {
  // Each axis its own step: the frame is wider than it is tall at the same
  // scale, so the step across may be more than half the height (the jw axis
  // would be labelled at 0 alone).
  const double du = niceScale(e.uLeft, e.uRight, 4).step, dv = niceScale(e.vBottom, e.vTop, 3).step;
  std::vector<double> us, vs;
  // A few ticks each way (niceScale steps); 0 written as 0, not -0.
  for (double k = std::ceil(e.uLeft / du); k * du <= e.uRight && us.size() < 12; ++k) us.push_back(k * du + 0.0);
  for (double k = std::ceil(e.vBottom / dv); k * dv <= e.vTop && vs.size() < 12; ++k) vs.push_back(k * dv + 0.0);
  for (double u : us) {
    const int x = g.toDots(u, 0.0).x;
    g.lineDots({x, kBottom}, {x, kBottom - 3});
    g.lineDots({x, kTop}, {x, kTop + 3});
    const TextCell cell{22, x * kTextColumns / kRasterWidth + 1};
    const std::string text = trimmed(formatRecord("(1P,E9.2)", {u}).text);
    putText(g.screen(), cell.row, std::clamp(cell.column - static_cast<int>(text.size()) / 2, 1, 80), text);
  }
  for (double v : vs) {
    const int y = g.toDots(0.0, v).y;
    g.lineDots({kLeft, y}, {kLeft + 3, y});
    g.lineDots({kRight, y}, {kRight - 3, y});
    const TextCell cell{y * kTextRows / 192 + 1, kLeft / kCellDots};
    const std::string text = trimmed(formatRecord("(1P,E9.2)", {v}).text);
    putText(g.screen(), cell.row, std::max(1, cell.column - static_cast<int>(text.size()) + 1), text);
  }
  for (double u : us)
    for (double v : vs) {
      const DotPoint d = g.toDots(u, v);
      g.lineDots(d, d);
    }
}

// Dashed rings at every decade, each named by its magnitude on the positive
// real axis (as many as have room for their label).
void drawPolarScale(Graphics& g, const Plane& plane) {
  const DotPoint centre = g.toDots(0.0, 0.0);
  const double ringPixels = 1.0 / plane.unit;
  const int every = std::max(1, static_cast<int>(std::ceil(72.0 / ringPixels)));
  for (int k = 1; k <= plane.decades; ++k) {
    drawRing(g, centre, k * ringPixels, k * ringPixels / 2.0, 96, true);
    if (k % every != 0) continue;
    const int x = centre.x + nearInt(k * ringPixels);
    const std::string text = trimmed(formatRecord("(1P,E8.1)", {std::pow(10.0, plane.decadeLow + k)}).text);
    const int row = centre.y / kCellDots + 2;
    putText(g.screen(), row, std::clamp(x / kCellDots + 1 - static_cast<int>(text.size()) / 2, 1, 80), text);
  }
}

std::string readoutLine(const MapPoint& p) {
  // As the list of roots prints them.
  std::string line =
      formatRecord("(A,G10.4,'    +    j * ',G10.4)", {p.pole ? " Nearest pole :  " : " Nearest zero :  ", p.re, p.im}).text;
  if (p.multiplicity > 1) line += "  multiplicity " + std::to_string(p.multiplicity);
  return line;
}

}  // namespace

void addRoots(PoleZeroMap& map, std::span<const double> re, std::span<const double> im, bool pole) {
  for (std::size_t i = 0; i < re.size() && i < im.size(); ++i) {
    auto same = [&](const MapPoint& p) { return p.pole == pole && p.re == re[i] && p.im == im[i]; };
    if (auto found = std::find_if(map.points.begin(), map.points.end(), same); found != map.points.end())
      ++found->multiplicity;
    else
      map.points.push_back({re[i], im[i], 1, pole});
  }
}

int decadeSpread(const PoleZeroMap& map) {
  double low = 0.0, high = 0.0;
  int count = 0;
  for (const MapPoint& p : map.points) {
    const double m = magnitudeOf(p);
    if (m == 0.0) continue;
    low = count ? std::min(low, m) : m;
    high = count ? std::max(high, m) : m;
    ++count;
  }
  // From the logarithms, as the ratio of roots near both ends of the doubles
  // would overflow.
  return count < 2 ? 0 : static_cast<int>(std::ceil(std::log10(high) - std::log10(low)));
}

int pointsBeyond(const PoleZeroMap& map, const MapView& view) {
  const Plane plane = planeFor(map, view);
  PlotScreen scratch;
  Graphics g(scratch);
  setPlaneWindow(g, plane);
  int beyond = 0;
  for (const MapPoint& p : map.points)
    if (!inFrame(markDots(g, plane, p))) beyond += p.multiplicity;
  return beyond;
}

std::optional<std::size_t> nearestPoint(const PoleZeroMap& map, const MapView& view, DotPoint at) {
  const Plane plane = planeFor(map, view);
  PlotScreen scratch;
  Graphics g(scratch);
  setPlaneWindow(g, plane);
  std::optional<std::size_t> best;
  double distance = 0.0;
  for (std::size_t i = 0; i < map.points.size(); ++i) {
    const DotPoint d = markDots(g, plane, map.points[i]);
    if (!inFrame(d)) continue;
    const double dx = d.x - at.x, dy = 2.0 * (d.y - at.y);  // in pixels
    const double dd = dx * dx + dy * dy;
    if (!best || dd < distance) {
      best = i;
      distance = dd;
    }
  }
  return best;
}

void drawPoleZeroMap(PlotDisplay& display, const PoleZeroMap& map, const MapView& view) {
  Graphics& g = display.graphics();
  PlotScreen& screen = display.screen();
  g.beginPlot();
  const Plane plane = planeFor(map, view);
  setPlaneWindow(g, plane);
  const Extent e = frameExtent(plane);

  drawBox(g, {kLeft, kTop}, {kRight, kBottom});
  if (plane.polar)
    drawPolarScale(g, plane);
  else
    drawLinearScale(g, e);

  // The axes through the origin: the real axis a single line, the jw axis a
  // double one (its two lines four dots apart, so that the braille text
  // shows them in two columns of dots), so the two cannot be taken for each
  // other.
  const DotPoint origin = g.toDots(0.0, 0.0);
  if (origin.y > kTop && origin.y < kBottom) g.lineDots({kLeft, origin.y}, {kRight, origin.y});
  if (origin.x > kLeft && origin.x < kRight) {
    for (int dx : {-2, 2}) g.lineDots({origin.x + dx, kTop}, {origin.x + dx, kBottom});
    putText(screen, 3, origin.x / kCellDots + 2, "jw");
  }
  if (origin.y > kTop && origin.y < kBottom) {  // above the axis, or below it at the top of the frame
    const int row = origin.y / kCellDots >= 2 ? origin.y / kCellDots : origin.y / kCellDots + 2;
    putText(screen, row, kRight / kCellDots - 4, "sigma");
  }

  for (const MapPoint& p : map.points) {
    const DotPoint d = markDots(g, plane, p);
    if (!inFrame(d)) continue;
    if (p.pole)
      drawCross(g, d);
    else
      drawRing(g, d, kMarkX, kMarkRows, 16, false);
    if (p.multiplicity > 1)
      putText(screen, (d.y - kMarkRows - 2) / kCellDots + 1, (d.x + kMarkX + 2) / kCellDots + 1,
              std::to_string(p.multiplicity));
  }

  const std::optional<std::size_t> nearest = view.cursor ? nearestPoint(map, view, *view.cursor) : std::nullopt;
  if (view.cursor) {
    const DotPoint c = *view.cursor;
    g.lineDots(offset(c, -4, 0), offset(c, 4, 0));
    g.lineDots(offset(c, 0, -2), offset(c, 0, 2));
    if (nearest) {
      const DotPoint d = markDots(g, plane, map.points[*nearest]);
      drawBox(g, offset(d, -kMarkX - 3, -kMarkRows - 2), offset(d, kMarkX + 3, kMarkRows + 2));
    }
  }

  // Labels: the title (or the readout), the axis names, what the view leaves
  // out, and the keys.
  if (view.cursor)
    putText(screen, 1, 1, nearest ? readoutLine(map.points[*nearest]) : " No mark within the frame");
  else
    centreText(screen, 1, map.title);
  centreText(screen, 23, plane.polar ? "log-polar: |s| in decades, angle as in the s-plane" : kRealLabel);
  for (std::size_t i = 0; i < kImaginaryLabel.size(); ++i)  // written downwards
    putText(screen, 6 + static_cast<int>(i), 1, kImaginaryLabel.substr(i, 1));
  std::string status;
  std::string_view keys = plane.polar ? kMapKeysPolar : kMapKeysLinear;
  if (const int beyond = pointsBeyond(map, view); beyond > 0) {
    status = std::to_string(beyond) + (beyond == 1 ? " root beyond the frame" : " roots beyond the frame");
  } else if (!plane.polar && view.zoom == 0 && decadeSpread(map) >= 3) {
    // It names Z and P itself (O does nothing before a zoom), so the keys before it fit the row.
    status = "Roots span " + std::to_string(decadeSpread(map)) + " decades: Z zooms, P log-polar";
    keys = kMapKeysMoving;
  }
  // The keys are for the screen only; a copy of the map keeps what it leaves out.
  putText(screen, 24, 1, status);
  screen.putHint(24, 1, status.empty() ? std::string(keys) : std::string(keys) + "; " + status);
}

void showPoleZeroMap(PlotDisplay& display, const PoleZeroMap& map, std::string_view csvName) {
  display.writeCsv(csvName, {{"", poleZeroCsv(map)}});
  MapView view;
  display.beginPlot();
  drawPoleZeroMap(display, map, view);
  display.present();
  for (;;) {
    const char key = upcaseChar(static_cast<char>(display.getKey()));
    if (key == 13) break;
    DotPoint c = view.cursor.value_or(DotPoint{nearInt(kCentreX), nearInt(kCentreRow)});
    switch (key) {
      // A step of one text column across, and as many pixels up or down.
      case 'L': c.x = std::max(kLeft, c.x - kCellDots); break;
      case 'R': c.x = std::min(kRight, c.x + kCellDots); break;
      case 'U': c.y = std::max(kTop, c.y - kCellDots / 2); break;
      case 'D': c.y = std::min(kBottom, c.y + kCellDots / 2); break;
      case 'Z': {
        // As far in as the scale stays a normal double.
        MapView closer = view;
        ++closer.zoom;
        if (view.scale != MapScale::Linear || !std::isnormal(planeFor(map, closer).unit)) continue;
        view.zoom = closer.zoom;
        break;
      }
      case 'O':
        if (view.scale != MapScale::Linear || view.zoom <= 0) continue;
        --view.zoom;
        break;
      case 'P': view.scale = view.scale == MapScale::Linear ? MapScale::LogPolar : MapScale::Linear; break;
      default: continue;
    }
    if (key == 'L' || key == 'R' || key == 'U' || key == 'D') view.cursor = c;
    drawPoleZeroMap(display, map, view);
    display.present();
  }
  display.endPlot();
}

std::string poleZeroCsv(const PoleZeroMap& map) {
  CsvTable table({"kind", "real part (1/sec)", "imaginary part (rad/sec)", "multiplicity"});
  for (const MapPoint& p : map.points)
    table.addRow({std::string(p.pole ? "pole" : "zero"), p.re, p.im, static_cast<long long>(p.multiplicity)});
  return table.text();
}

}  // namespace zarb
