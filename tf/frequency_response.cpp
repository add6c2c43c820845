#include "tf/frequency_response.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/console/console.h"
#include "core/console/format.h"
#include "core/console/progress_counter.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "reactive/gain_phase.h"

namespace zarb {
namespace {

constexpr double kExponentLimit = 307.0;  // decimal exponents the double evaluation can reach

// The progress line " nnn <-- Number of points completed out  NNN".
void showProgress(void* counter, int done) { static_cast<ProgressCounter*>(counter)->show(done); }

bool allZero(const TransferFunction& tf) {
  for (double c : tf.num)
    if (c != 0.0) return false;
  return true;
}

void reportRange(Console& con, RangeCheck check) {
  con.line("Illegal Frequency Response range.");
  switch (check) {
    case RangeCheck::Legal: return;
    case RangeCheck::Equal: con.line("Frequencies must be different."); return;
    case RangeCheck::NotPositive: con.line("Frequencies must be greater than zero."); return;
    case RangeCheck::TooHigh: con.line("Frequency range too high.  Transfer function polynomials would overflow."); return;
    case RangeCheck::TooLow: con.line("Frequency range too low.  Transfer function polynomials would underflow."); return;
  }
}

}  // namespace

RangeCheck checkFrequency(double frequency, const TransferFunction& tf) {
  const double w = std::fabs(frequency);
  const int order = std::max(tf.order, tf.numDegree);
  if (order == 0 || w == 0.0) return RangeCheck::Legal;
  // The evaluation runs on the scaled variable of tf (s itself for every
  // ordinary circuit).
  double exponent = std::log10(w);
  if (tf.frequencyScale != 0) exponent -= tf.frequencyScale * std::log10(2.0);
  // Each term c w^k of the evaluation, the coefficient's size included: a large
  // coefficient leaves the range before its power does, and a small one of a
  // power of w falls to 0 first (a false zero of N or D).
  if (order * exponent > kExponentLimit) return RangeCheck::TooHigh;
  RangeCheck check = order * exponent < -kExponentLimit ? RangeCheck::TooLow : RangeCheck::Legal;
  for (int k = 0; k <= order && k < kPolynomialSize; ++k)
    for (double c : {tf.num[static_cast<std::size_t>(k)], tf.den[static_cast<std::size_t>(k)]}) {
      if (c == 0.0) continue;
      const double termExponent = std::log10(std::fabs(c)) + k * exponent;
      if (termExponent > kExponentLimit) return RangeCheck::TooHigh;
      if (k > 0 && termExponent < -kExponentLimit) check = RangeCheck::TooLow;
    }
  return check;
}

RangeCheck checkFrequencyRange(double low, double high, const TransferFunction& tf) {
  if (low == high) return RangeCheck::Equal;
  // Written as negated comparisons so that a NaN is refused as well.
  if (!(low > 0.0) || !(high > 0.0)) return RangeCheck::NotPositive;
  // No term shrinks as the frequency rises, so overflow is tested at the upper end and underflow
  // at the lower. The ends may come in either order.
  if (checkFrequency(std::max(low, high), tf) == RangeCheck::TooHigh) return RangeCheck::TooHigh;
  if (checkFrequency(std::min(low, high), tf) == RangeCheck::TooLow) return RangeCheck::TooLow;
  return RangeCheck::Legal;
}

void frequencySweep(const TransferFunction& tf, Code2 kind, double low, double high, int pointCount,
                    FrequencyPlotData& data, void (*afterSample)(void*, int), void* context) {
  const FrequencyQuantity quantity = sameCode(kind, kGainPlot) ? FrequencyQuantity::Gain : FrequencyQuantity::Phase;
  const double logLow = std::log10(low), logHigh = std::log10(high);
  data.pointCount = static_cast<std::int16_t>(pointCount);
  data.plotKind = kind;
  data.logFreqLow = static_cast<float>(logLow);
  data.logFreqHigh = static_cast<float>(logHigh);
  double yMin = std::numeric_limits<double>::infinity(), yMax = -yMin;
  // A phase runs on continuously along the sweep: each sample is taken within
  // 180 degrees of the last finite one, the first in (-180, 180].
  const bool unwrap = quantity == FrequencyQuantity::Phase;
  std::optional<double> lastPhase;
  const FrequencyEvaluator evaluator(tf);
  for (int i = 0; i <= pointCount; ++i) {
    const double x = logLow + (logHigh - logLow) * i / pointCount;
    double v = evaluator.at(std::pow(10.0, x), quantity);
    if (unwrap && std::isfinite(v)) {
      if (lastPhase) v += 360.0 * std::round((*lastPhase - v) / 360.0);
      lastPhase = v;
    }
    data.plotSamples[static_cast<std::size_t>(i)] = static_cast<float>(v);
    if (std::isfinite(v)) {
      yMin = std::min(yMin, static_cast<double>(static_cast<float>(v)));
      yMax = std::max(yMax, static_cast<double>(static_cast<float>(v)));
    }
    if (afterSample) afterSample(context, i + 1);
  }
  // A sample on a zero or pole of the jw axis keeps its infinite gain, or
  // the NaN of a value it does not have: the axis spans the finite ones.
  if (yMin > yMax) yMin = yMax = 0.0;  // no finite sample at all
  if (yMax - yMin < 0.01) {
    const double centre = (yMax + yMin) / 2.0;
    yMax = centre + 0.005;
    yMin = centre - 0.005;
  }
  data.yMin = static_cast<float>(yMin);
  data.yMax = static_cast<float>(yMax);
}

bool frequencyResponse(Session& s, const TransferFunction& tf, Code2 kind) {
  Console& con = s.console;
  if (allZero(tf)) {
    con.line("The transfer function is zero at every frequency: there is no response to plot.");
    return false;
  }
  double low = 0.0, high = 0.0;
  const NumberTarget range[] = {&low, &high};
  for (;;) {
    con.readNumbers(" Enter frequency range (low, high) : ", range, nullptr,
                    "Expected 2 numbers: the low and the high frequency in rad/sec");
    const RangeCheck check = checkFrequencyRange(low, high, tf);
    if (check == RangeCheck::Legal) break;
    reportRange(con, check);
  }
  // The range check accepts a reversed pair, so it is put in order here before the sweep.
  if (low > high) std::swap(low, high);
  PlotStorage& plots = plotStorage(s);
  const int n = s.pointsPlotted;
  // The total is n + 1 because the sweep samples both ends of the range.
  ProgressCounter progress(
      con, formatRecord("(5X, '<-- Number of points completed out ', I3\\)", {static_cast<long long>(n + 1)}).text);
  frequencySweep(tf, kind, low, high, n, plots.frequencyPlot, showProgress, &progress);
  progress.finish(n + 1);
  drawFrequencyPlot(s);
  savePlotFile(s, plots.frequencyPlot);
  return true;
}

}  // namespace zarb
