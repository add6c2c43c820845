#include "plot/time_plot.h"

#include <algorithm>
#include <string>

#include "core/console/format.h"
#include "core/console/printable.h"

#include "plot/graphics.h"
#include "plot/plot_csv.h"
#include "plot/plot_display.h"

namespace zarb {
namespace {

constexpr double kLeastTimeSpan = 0.01;  // seconds, for a run whose samples all lie at t = 0

struct CodeLabel {
  std::string_view code;
  std::string_view text;
};

constexpr CodeLabel kUnitLabels[] = {{"V ", "Volts"}, {"C ", "Amps "}};
constexpr CodeLabel kTitles[] = {
    {"I ", "Zero input response"}, {"S ", "Zero state response"}, {"C ", "Complete   response"}};

template <std::size_t N>
void chooseLabel(const CodeLabel (&table)[N], const Code2& code, std::string_view& label) {
  for (const CodeLabel& c : table)
    if (sameCode(code, c.code)) label = c.text;
}

struct Frame {
  double t0, t1, y0, y1, ux, uy;
};

// The impulse in the response cannot be drawn as a value: an arrow at t = 0
// from the zero line (or the nearer edge) to the edge its weight points to,
// and its weight written beside the tip.
void drawImpulseMark(Graphics& g, double weight, int exponent, int derivatives, const Frame& f) {
  const double tip = weight >= 0 ? f.y1 : f.y0;
  double base = std::clamp(0.0, f.y0, f.y1);
  if (base == tip) base = weight >= 0 ? f.y0 : f.y1;  // no room from the zero line: the whole height
  const double head = weight >= 0 ? -3 * f.uy : 3 * f.uy;
  // Two strokes side by side, so the arrow stands out from the frame at t = 0.
  const double beside = f.t1 > 0.0 ? 0.4 * f.ux : -0.4 * f.ux;
  for (double t : {0.0, beside}) {
    g.moveTo(t, base);
    g.lineTo(t, tip);
  }
  for (double side : {-1.5, 1.5}) {
    g.moveTo(0.0, tip);
    g.lineTo(side * f.ux, tip + head);
  }
  // Beside the arrow, inside the frame: right of it unless t = 0 is the right end.
  const bool right = f.t1 > 0.0;
  g.setJustification(right ? kJustifyLeft : kJustifyRight);
  g.moveTo(right ? 2.5 * f.ux : -2.5 * f.ux, tip + 2 * head);
  // Derivatives of the impulse are named, not drawn (the printed terms give their weights).
  const std::string order = std::to_string(derivatives);
  std::string text = formatRecord("(A,1P,E9.2)", {"Impulse of weight", printable(weight, exponent)}).text;
  if (derivatives > 0 && weight == 0.0)
    text = derivatives == 1 ? "The derivative of an impulse" : "Derivatives of an impulse to order " + order;
  else if (derivatives > 0)
    text += derivatives == 1 ? ", and its derivative" : ", and its derivatives to order " + order;
  g.drawLabel(text, static_cast<int>(text.size()));
}

}  // namespace

void drawTimeResponse(PlotDisplay& display, const TimePlotData& d, TimePlotLabels& labels) {
  chooseLabel(kUnitLabels, d.quantityCode, labels.unit);
  chooseLabel(kTitles, d.responseCode, labels.title);
  labels.time = "Seconds";

  const NiceScale value = niceScale(d.yMin, d.yMax, 6);
  const double y0 = value.low, y1 = value.high, dy = value.step;
  // The time axis runs from the earlier to the later of tStart and tEnd and ends
  // exactly there. A run with end time 0 has all its samples at t = 0: its
  // axis gets the least span, as the value axis does.
  const double tFirst = std::min<double>(d.tStart, d.tEnd), tLast = std::max<double>(d.tStart, d.tEnd);
  const double t0 = tFirst, t1 = tLast > tFirst ? tLast : tFirst + kLeastTimeSpan;
  const double dt = niceScale(t0, t1, 4).step;
  const double ux = (t1 - t0) / 121, uy = (y1 - y0) / 85;
  const int n = plottedIntervals(d.pointCount);

  Graphics& g = display.graphics();
  display.beginPlot();
  // Bands: x 24 to 145 of 150 units, y 9 to 94 of 100.
  g.setWindow(t0 - (t1 - t0) * 24 / 121, t0 + (t1 - t0) * 126 / 121, y0 - (y1 - y0) * 9 / 85,
              y0 + (y1 - y0) * 91 / 85);

  // Sample i is at time tStart + (tEnd - tStart) (i - 1) / n, backwards for a negative end time.
  const double ts = d.tStart, span = static_cast<double>(d.tEnd) - d.tStart;
  g.moveTo(ts, d.plotSamples[0]);
  for (int i = 1; i <= n + 1; ++i) g.lineTo(ts + span * (i - 1) / n, d.plotSamples[static_cast<std::size_t>(i - 1)]);

  g.moveTo(t0, y0);
  g.lineTo(t1, y0);
  g.lineTo(t1, y1);
  g.lineTo(t0, y1);
  g.lineTo(t0, y0);

  g.setJustification(kJustifyCentre);
  for (int k = nearInt(t0 / dt); k <= nearInt(t1 / dt); ++k) {
    const double t = k * dt;
    // tEnd is a 32-bit real: a tick that rounds to it lies on the axis.
    const auto tRounded = static_cast<float>(t);
    if (!(tRounded >= static_cast<float>(t0) && tRounded <= static_cast<float>(t1))) continue;
    g.moveTo(t, y1);
    g.lineTo(t, y0 - 0.8 * uy);
    g.moveTo(t - 0.7 * ux, y0 - 3 * uy);
    g.drawNumber(t, "(E8.2\\)");
  }

  g.setJustification(kJustifyRight);
  for (int k = nearInt(y0 / dy); k <= nearInt(y1 / dy); ++k) {
    const double y = k * dy;
    if (!(y >= y0 && y <= y1)) continue;
    g.moveTo(t1, y);
    g.lineTo(t0 - 0.5 * ux, y);
    g.moveTo(t0 - 0.55 * ux, y);
    g.drawNumber(y, "(E9.3\\)");
  }

  g.setJustification(kJustifyCentre);
  g.moveTo((t1 + t0) / 2, y1 + 5 * uy);
  g.drawLabel(labels.title, 19);
  g.moveTo((t1 + t0) / 2, y0 - 8 * uy);
  g.drawLabel(labels.time, 7);

  g.setTextDirection(90);
  g.moveTo(t0 - 30 * ux, 0.625 * y1 + 0.375 * y0);
  g.drawLabel(labels.unit, 5);
  g.setTextDirection(0);

  if (d.impulseWeight)
    drawImpulseMark(g, *d.impulseWeight, d.impulseWeightExponent, d.impulseDerivatives, {t0, t1, y0, y1, ux, uy});
}

void drawTimePlot(PlotDisplay& display, const TimePlotData& data, TimePlotLabels& labels) {
  drawTimeResponse(display, data, labels);
  if (display.writesCsv()) display.writeCsv(csvName(data), {{"", timeCsv(data)}});
  // The keys of the plot, on the last row beside the time label.
  display.screen().putHint(24, 1, kTimePlotKeys);
  display.screen().setCursor(1, 1);
  display.present();
  display.waitForReturn();
  display.endPlot();
}

}  // namespace zarb
