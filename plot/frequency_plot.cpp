/*
 * Runs the frequency-response plot from the measured-points questions to the readout.
 * drawFrequencyPlot asks for the points in text mode, widens the value axis to take them in, draws
 * the curve with its frame and labels, and waits for a key; RETURN ends the plot, another key
 * starts the readout. Drawing and readout work from the same widened data, so frameOf gives both
 * the same frame, with the log10 of the frequency across. The sample lookup serves plots without a
 * transfer function and also tells the readout which phase branch was drawn.
 */
#include "plot/frequency_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/circuit/disk_file.h"
#include "core/circuit/file_names.h"
#include "core/console/console.h"
#include "core/console/free_input.h"
#include "plot/plot_csv.h"
#include "plot/plot_display.h"

namespace zarb {
namespace {

// The lengths of these texts, 18 and 7, are repeated as numbers in the drawLabel calls. A longer
// text would be cut there, a shorter one padded with blanks.
constexpr std::string_view kTitle = "Frequency Response";
constexpr std::string_view kFrequencyLabel = "rad/sec";

// Unreadable lines are named one by one up to this many, then counted.
constexpr std::size_t kNamedUnreadableLines = 10;

// Reads the format of the measured points, asking until it is 0 to 3.
std::int16_t askFormat(Console& con) {
  for (;;) {
    con.line("1 - Frequency, Magnitude, Phase");
    con.line("2 - Frequency, Magnitude");
    con.line("3 - Frequency, Phase");
    con.prompt(" Select data file format (1,2,3) :");
    // Starts outside 0 to 3, so a reply that stores nothing cannot pass the range test.
    std::int16_t format = -1;
    const NumberTarget target[] = {&format};
    FreeFormRead read(target);
    // An empty reply is no number either.
    if (read.feed(con.readLine()) == FreeFormRead::Status::Done && format >= 0 && format <= 3) return format;
    con.line("Invalid entry");
    // The way back is not among the choices listed.
    con.line("(0 = plot without experimental data)");
  }
}

// With 13 unreadable lines the first 10 are named, then one line says that 3 more were skipped.
void reportUnreadable(Console& con, const std::vector<int>& lines) {
  for (std::size_t i = 0; i < lines.size() && i < kNamedUnreadableLines; ++i)
    con.print("(1X,A,I5,A)", {"Line", static_cast<long long>(lines[i]), " cannot be read as numbers; skipped."});
  if (lines.size() > kNamedUnreadableLines)
    con.print("(1X,A,I5,A)", {"and", static_cast<long long>(lines.size() - kNamedUnreadableLines),
                              " more lines that cannot be read; skipped."});
}

// lo and hi are log10 of the frequency. ux and uy are one drawing unit across and up, in the
// coordinates of the window, and size the margins, crosses and label offsets.
struct PlotFrame {
  double lo, hi, yMin, yMax, ux, uy;
};

// The frame is 121.1 units wide and 84 high, the same figures that setWindow is given in
// drawFrequencyResponse; they must change together. An axis from 0 to 2 (1 to 100 rad/sec) gives
// ux = 2 / 121.1, about 0.0165.
PlotFrame frameOf(const FrequencyPlotData& d) {
  PlotFrame f{d.logFreqLow, d.logFreqHigh, d.yMin, d.yMax, 0, 0};
  f.ux = (f.hi - f.lo) / 121.1;
  f.uy = (f.yMax - f.yMin) / 84;
  return f;
}

// n intervals mean n + 1 samples, at indices 0 to n of plotSamples.
int sampleIntervals(const FrequencyPlotData& d) { return plottedIntervals(d.pointCount); }

void putAt(PlotScreen& screen, int row, int column, std::string_view text) {
  screen.setCursor(row, column);
  screen.put(text);
}

void showStep(PlotScreen& screen, double step) {
  screen.putHint(1, 65, " Change=" + formatRecord("(1P,E6.0E2)", {step}).text);
}

// The mark at the frequency read and its value, inside the frame.
void markReading(PlotDisplay& display, const PlotFrame& f, double omega, double value) {
  display.graphics().markPoint(std::log10(omega), value, f.yMin - f.uy, f.yMax + f.uy);
}

// The samples on either side of omega and where it lies between them (0 to 1).
struct Between {
  double a, b, f;
};

// Finds the place on the logarithmic axis, in intervals. With an axis from 0 to 2 and n = 100,
// omega = 10 gives at = 50, so samples 50 and 51 with f = 0. A frequency off the axis is held at
// its end. At the right end i stops at n - 1 and f becomes 1, which keeps i + 1 on the last
// sample. Needs at least one interval and an axis of nonzero length.
Between samplesAround(const FrequencyPlotData& d, double omega) {
  const int n = sampleIntervals(d);
  const double span = static_cast<double>(d.logFreqHigh) - d.logFreqLow;
  const double at = std::clamp((std::log10(omega) - d.logFreqLow) / span * n, 0.0, static_cast<double>(n));
  const int i = std::min(static_cast<int>(at), n - 1);
  return {d.plotSamples[static_cast<std::size_t>(i)], d.plotSamples[static_cast<std::size_t>(i + 1)], at - i};
}

// The unnamed gain flag is ignored, since a plot holds samples of one kind. Exactly on a sample
// its own value is returned, whatever the next one is.
double interpolatedSample(const void* context, double omega, bool) {
  const auto [a, b, f] = samplesAround(*static_cast<const FrequencyPlotData*>(context), omega);
  if (f == 0.0) return a;
  // Towards a sample off the frame the curve runs off with it; next to one
  // without a value there is none.
  if (std::isfinite(a) && std::isfinite(b)) return a + (b - a) * f;
  if (std::isnan(a) || std::isnan(b)) return std::nan("");
  // At least one of the two is infinite here, and that one is returned: 20 and -infinity give
  // -infinity.
  return std::isfinite(a) ? b : a;
}

bool onFrequencyAxis(const FrequencyPlotData& d, float frequency) {
  const double x = std::log10(static_cast<double>(frequency));
  return x >= d.logFreqLow && x <= d.logFreqHigh;  // false for a frequency of 0 or less
}

}  // namespace

// Keeps the address of data, not a copy. The interpolated flag makes the readout show its hint and
// leave the phase unshifted, as the samples already lie on the drawn branch.
GainPhaseSource sampleSource(const FrequencyPlotData& data) {
  return GainPhaseSource{interpolatedSample, &data, true};
}

FrequencyPlotData withMeasuredPoints(const FrequencyPlotData& data, const ExperimentalData& points, int& outside) {
  FrequencyPlotData d = data;
  outside = 0;
  if (points.expFormat == 0) return d;
  const bool gain = sameCode(d.plotKind, kGainPlot);
  for (int i = 0; i < points.expCount && i < kMaxMeasuredPoints; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!onFrequencyAxis(data, points.frequency[k])) {
      ++outside;
      continue;
    }
    const float y = gain ? points.magnitude[k] : points.phase[k];
    // The current limit stands first on purpose: std::min and std::max return their first argument
    // when the comparison fails, so a y that is NaN leaves the axis as it was.
    d.yMin = std::min(d.yMin, y);
    d.yMax = std::max(d.yMax, y);
  }
  return d;
}

ExperimentalData askExperimentalData(Console& con) {
  ExperimentalData none;
  con.setTextMode();
  con.prompt(" Use experimental data (Y/N) ? ");
  std::string answer = con.readText(1);
  upcase(answer, 1);
  // Only N declines; any other reply goes on to the format question.
  if (answer == "N") return none;
  const std::int16_t format = askFormat(con);
  if (format == 0) return none;

  con.prompt(" Enter file name (include extension) : ");
  std::string name = con.readText(static_cast<int>(kTypedNameLength));
  upcase(name, name.size());
  const std::size_t first = name.find_first_not_of(' ');
  // Strips the blanks at both ends: two blanks, data.txt and two more give first = 2, last = 9 and
  // a length of 8. A name of blanks only becomes empty and is not looked up.
  name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
  std::optional<std::filesystem::path> found = name.empty() ? std::nullopt : findFile(name);
  if (!found) {
    con.line("No file found. Press <return> to continue.");
    con.readLine();
    return none;
  }
  FileReadResult file = readWholeFile(*found);
  if (!file.ok()) {
    con.line("Cannot read " + name + ": " + file.reason + ". Press <return> to continue.");
    con.readLine();
    return none;
  }
  MeasuredPointRead read = readMeasuredPoints(
      std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), format);
  reportUnreadable(con, read.unreadableLines);
  // Two columns hold the count as the line has it; 100 needs a third.
  con.print(read.data.expCount < 100 ? "(1X,I2,A,A)" : "(1X,I3,A,A)",
            {static_cast<long long>(read.data.expCount), " points loaded.  Press ", "<return> to continue."});
  con.readLine();
  return read.data;
}

void drawFrequencyResponse(PlotDisplay& display, const FrequencyPlotData& d, const ExperimentalData& points) {
  Graphics& g = display.graphics();
  const PlotFrame f = frameOf(d);
  const int n = sampleIntervals(d);
  auto x = [&](int i) { return f.lo + (f.hi - f.lo) * (i - 1) / n; };  // i from 1
  auto sample = [&](int i) { return static_cast<double>(d.plotSamples[static_cast<std::size_t>(i - 1)]); };

  display.beginPlot();
  // Bands: x 21.9 to 143 of 150 units, y 10 to 94 of 100.
  g.setWindow(f.lo - (f.hi - f.lo) * 21.9 / 121.1, f.lo + (f.hi - f.lo) * 128.1 / 121.1,
              f.yMin - (f.yMax - f.yMin) * 10 / 84, f.yMin + (f.yMax - f.yMin) * 90 / 84);
  // A sample of infinite gain is drawn on the edge of the frame it runs off;
  // the curve is broken at one without a value.
  const double bottom = f.yMin - f.uy, top = f.yMax + f.uy;
  // Up at the start and after a sample without a value, so that the next one begins with moveTo
  // instead of joining across the gap. The lineTo to the same place then leaves a dot, which keeps
  // a lone sample visible.
  bool penDown = false;
  for (int i = 1; i <= n + 1; ++i) {
    double y = sample(i);
    if (std::isnan(y)) {
      penDown = false;
      continue;
    }
    if (std::isinf(y)) y = y > 0 ? top : bottom;
    if (!penDown) g.moveTo(x(i), y);
    g.lineTo(x(i), y);
    penDown = true;
  }

  if (points.expFormat != 0) {
    const bool gain = sameCode(d.plotKind, kGainPlot);
    for (int i = 0; i < points.expCount && i < kMaxMeasuredPoints; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double px = std::log10(static_cast<double>(points.frequency[k]));
      const double py = gain ? points.magnitude[k] : points.phase[k];
      // Written as a negated range test so that a NaN value is skipped too.
      if (!onFrequencyAxis(d, points.frequency[k]) || !(py >= f.yMin && py <= f.yMax)) continue;
      // Four strokes from the centre make an X, two units wide and two high.
      const double corners[4][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
      for (const auto& c : corners) {
        g.moveTo(px, py);
        g.lineTo(px + c[0] * f.ux, py + c[1] * f.uy);
      }
    }
  }

  // The frame stands half a unit outside the axis at the sides and a whole unit above and below,
  // clear of the finite extremes.
  const double left = f.lo - f.ux / 2, right = f.hi + f.ux / 2;
  g.moveTo(left, bottom);
  g.lineTo(right, bottom);
  g.lineTo(right, top);
  g.lineTo(left, top);
  g.lineTo(left, bottom);

  // A grid of 5 x 5 dots at the quarters of both axes; a line that ends where it starts gives one
  // dot.
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double gx = f.lo + (f.hi - f.lo) * i / 4, gy = f.yMin + (f.yMax - f.yMin) * j / 4;
      g.moveTo(gx, gy);
      g.lineTo(gx, gy);
    }

  const double mid = (f.lo + f.hi) / 2;
  // The middle of the logarithms is the geometric mean: an axis from 0 to 2 is labelled 1, 10 and
  // 100.
  const double labelX[3] = {f.lo, mid, f.hi};
  for (int i = 0; i < 3; ++i) {
    g.moveTo(labelX[i], f.yMin - 3 * f.uy);
    g.setJustification(i + 1);
    g.drawLabel(formatRecord("(1P,E10.4E2)", {std::pow(10.0, labelX[i])}).text, 10);
  }

  g.setJustification(kJustifyRight);
  for (double v : {f.yMax, (f.yMax + f.yMin) / 2, f.yMin}) {
    g.moveTo(f.lo - 0.55 * f.ux, v);
    g.drawNumber(v, "(1P,E9.2\\)");
  }

  g.setJustification(kJustifyCentre);
  g.moveTo(mid, f.yMax + 5 * f.uy);
  g.drawLabel(kTitle, 18);
  g.moveTo(mid, f.yMin - 8 * f.uy);
  g.drawLabel(kFrequencyLabel, 7);
  // The direction stays at 90 until Graphics::beginPlot resets it, so this label is drawn last. It
  // starts above the middle because vertical text runs downwards.
  g.setTextDirection(90);
  g.moveTo(f.lo - 40 * f.ux, 0.625 * f.yMax + 0.375 * f.yMin);
  g.drawLabel(sameCode(d.plotKind, kGainPlot) ? "dB Gain" : "Degrees", 7);
}

void readoutDialog(PlotDisplay& display, const FrequencyPlotData& d, const GainPhaseSource& source) {
  PlotScreen& screen = display.screen();
  if (!source.available()) {
    // A saved plot drawn before any analysis: there is nothing to evaluate.
    screen.putHint(1, 1, " No transfer function in memory (run R first); <RETURN> ends the plot");
    display.present();
    while (display.getKey() != 13) {
    }
    display.endPlot();
    return;
  }
  const bool gain = sameCode(d.plotKind, kGainPlot);
  const double lo = d.logFreqLow, hi = d.logFreqHigh;
  double step = 1.0;
  // Starts in the middle of the axis as drawn: 10 rad/sec on an axis from 1 to 100.
  double omega = std::pow(10.0, (lo + hi) / 2);
  // A phase is read on the branch of the drawn curve, which runs on
  // continuously: the exact phase moved by whole turns to the curve there.
  const auto readAt = [&](double w) {
    const double v = source.at(w, gain);
    if (gain || source.interpolated || !std::isfinite(v)) return v;
    // Beside a sample without a value, the branch of the nearer one that has one.
    double curve = interpolatedSample(&d, w, gain);
    if (std::isnan(curve)) {
      const auto [a, b, f] = samplesAround(d, w);
      // Takes b if a has no value, or if b is nearer and has one; otherwise a. When both are NaN
      // the result is NaN, and the exact phase is returned unshifted.
      curve = std::isnan(a) || (f > 0.5 && !std::isnan(b)) ? b : a;
    }
    if (std::isnan(curve)) return v;
    // An exact phase of 170 where the curve is at -190 gives round(-360 / 360) = -1, so -190 is
    // shown.
    return v + 360.0 * std::round((curve - v) / 360.0);
  };
  double value = readAt(omega);
  const double omegaMin = std::pow(10.0, lo), omegaMax = std::pow(10.0, hi);

  // The readout's keys, RETURN among them, in the blanks after its line.
  screen.putHint(1, 1, " L/R to select digit, U/D to change, RETURN ends" + std::string(19, ' '));
  if (source.interpolated) screen.putHint(24, 1, kInterpolatedReadout);
  showStep(screen, step);
  // Blanks the labels at the ends of both axes. The readings then take the places of the two
  // middle labels.
  putAt(screen, 2, 3, std::string(9, ' '));
  putAt(screen, 22, 3, std::string(9, ' '));
  putAt(screen, 23, 12, std::string(10, ' '));
  putAt(screen, 23, 67, std::string(10, ' '));
  putAt(screen, 12, 3, formatRecord("(1P,E9.2,\\)", {value}).text);
  putAt(screen, 23, 39, formatRecord("(1P,E10.4E2,\\)", {omega}).text);
  const PlotFrame frame = frameOf(d);
  markReading(display, frame, omega, value);
  display.present();

  for (;;) {
    const char key = upcaseChar(static_cast<char>(display.getKey()));
    if (key == 13) break;
    double next = omega;
    switch (key) {
      // A step that would leave the normal doubles is refused: from infinity
      // or 0 no key would lead back.
      case 'L':
      case 'R': {
        // L moves the step one digit up and R one down: from 1 to 10 or to 0.1 rad/sec.
        const double changed = step * (key == 'L' ? 10.0 : 0.1);
        if (!std::isnormal(changed)) continue;
        step = changed;
        showStep(screen, step);
        break;
      }
      // A move past the end is refused, not shortened: at 95 with a step of 10 and a limit of 100,
      // omega stays 95. The continue goes back to the key loop without redrawing.
      case 'U': next = omega + step; if (next > omegaMax) continue; break;
      case 'D': next = omega - step; if (next < omegaMin) continue; break;
      default: continue;
    }
    if (key == 'U' || key == 'D') {
      omega = next;
      value = readAt(omega);
      putAt(screen, 12, 3, formatRecord("(1P,E9.2E2,\\)", {value}).text);
      putAt(screen, 23, 39, formatRecord("(1P,E10.4E2)", {omega}).text);
      markReading(display, frame, omega, value);
    }
    display.present();
  }
  display.endPlot();
}

void drawFrequencyPlot(PlotDisplay& display, const FrequencyPlotData& data, const GainPhaseSource& source) {
  ExperimentalData points = askExperimentalData(display.console());
  int outside = 0;
  const FrequencyPlotData shown = withMeasuredPoints(data, points, outside);
  drawFrequencyResponse(display, shown, points);
  if (display.writesCsv()) {
    // The CSV takes the data as passed in, not the copy with the widened axis; the measured points
    // go into a table of their own.
    std::vector<std::pair<std::string, std::string>> tables{{"", frequencyCsv(data)}};
    if (points.expFormat != 0) tables.emplace_back("measured", measuredCsv(points));
    display.writeCsv(csvName(data), tables);
  }
  display.screen().putHint(24, 1, kFrequencyPlotKeys);
  display.present();
  if (display.getKey() != 13) {
    display.screen().clearHints();
    readoutDialog(display, shown, source);
  } else {
    display.endPlot();
  }
  // Reported last, once either branch has ended the plot, so the message goes to the console and
  // not over the drawing.
  if (outside > 0)
    display.console().print("(1X,I3,A)", {static_cast<long long>(outside),
                                          outside == 1 ? " measured point lies outside the frequency axis"
                                                       : " measured points lie outside the frequency axis"});
}

}  // namespace zarb
