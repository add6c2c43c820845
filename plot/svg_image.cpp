#include "plot/svg_image.h"

#include <string_view>

namespace zarb {
namespace {

constexpr int kWidth = kRasterWidth;
constexpr int kHeight = kTextRows * kCellDots * 2;
constexpr int kCellWidth = kCellDots;
constexpr int kCellHeight = kCellDots * 2;

// A dot's centre, in the dot units of the scaled group.
std::string point(int x, int y) { return std::to_string(x) + ".5 " + std::to_string(y) + ".5"; }

void appendEscaped(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += (c >= 0x20 && c < 0x7F) ? c : '?';  // labels are the program's own ASCII texts
  }
}

// The lines, joined into one path: a stroke that starts where the last one
// ended continues it. The group shows each dot row twice, so a line is one
// dot wide across and two pixels high, as the dots of the screen are, and
// square caps end it on its last dot. A stroke of no length (a grid point)
// is the square of its dot.
std::string strokes(const PlotScreen& screen) {
  std::string d, dots;
  bool open = false;
  int lastX = 0, lastY = 0;
  for (const PlotScreen::Stroke& s : screen.strokes()) {
    if (s.x1 == s.x2 && s.y1 == s.y2) {
      dots += "<rect x=\"" + std::to_string(s.x1) + "\" y=\"" + std::to_string(s.y1) + "\" width=\"1\" height=\"1\"/>";
      continue;
    }
    if (!open || s.x1 != lastX || s.y1 != lastY) d += (d.empty() ? "M" : " M") + point(s.x1, s.y1);
    d += " L" + point(s.x2, s.y2);
    open = true;
    lastX = s.x2;
    lastY = s.y2;
  }
  if (d.empty() && dots.empty()) return {};
  std::string out = "<g transform=\"scale(1,2)\" clip-path=\"url(#raster)\">";
  if (!d.empty())
    out += "<path d=\"" + d +
           "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"miter\"/>";
  if (!dots.empty()) out += "<g fill=\"black\">" + dots + "</g>";
  return out + "</g>\n";
}

// Each run of labelled cells in a row: a white box over its cells, then its
// text stretched to the cells' width in a monospace face.
std::string labels(const PlotScreen& screen) {
  std::string boxes, texts;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns;) {
      if (screen.plotLabel(row, column) == 0) {
        ++column;
        continue;
      }
      const int first = column;
      std::string text;
      bool ink = false;
      for (; column <= kTextColumns && screen.plotLabel(row, column) != 0; ++column) {
        const char c = screen.plotLabel(row, column);
        ink = ink || c != ' ';
        appendEscaped(text, c);
      }
      const int x = (first - 1) * kCellWidth, y = (row - 1) * kCellHeight, width = (column - first) * kCellWidth;
      boxes += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(width) + "\" height=\"" + std::to_string(kCellHeight) + "\"/>\n";
      if (ink)
        texts += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + 12) + "\" textLength=\"" +
                 std::to_string(width) + "\" lengthAdjust=\"spacingAndGlyphs\">" + text + "</text>\n";
    }
  }
  std::string out;
  if (!boxes.empty()) out += "<g fill=\"white\">\n" + boxes + "</g>\n";
  if (!texts.empty())
    out += "<g fill=\"black\" font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\" font-size=\"13\" "
           "xml:space=\"preserve\">\n" +
           texts + "</g>\n";
  return out;
}

}  // namespace

std::string svgImage(const PlotScreen& screen) {
  const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">\n";
  out += "<defs><clipPath id=\"raster\"><rect width=\"" + w + "\" height=\"" +
         std::to_string(kTextRows * kCellDots) + "\"/></clipPath></defs>\n";
  out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"white\"/>\n";
  out += strokes(screen);
  out += labels(screen);
  out += "</svg>\n";
  return out;
}

}  // namespace zarb
