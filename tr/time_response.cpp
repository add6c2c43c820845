#include "tr/time_response.h"

#include <algorithm>
#include <cmath>

#include "core/console/format.h"
#include "core/exact/exact_polynomial.h"
#include "core/console/progress_counter.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "plot/sample_times.h"
#include "tr/response_terms.h"
#include "tr/transient_run.h"

namespace zarb {

namespace {

constexpr double kLn2 = 0.69314718055994530942;

}  // namespace

double responseAt(const ResponseExpansion& e, double t) {
  double y = 0.0;
  const int m = e.poles.count;
  for (int k = 1; k <= m;) {
    // The pole as held in double precision. The printed terms class it by
    // its parts rounded to single precision, but a part that rounds to 0
    // there still shapes the response: a real pole at -1e-46 decays over
    // 1e46 seconds, a pair whose real part is 1e-60 grows over 1e60.
    const ComplexValue p = e.poles.pole[k];
    const bool pair = p.im != 0.0;
    const double sigma = p.re;
    const double omega = p.im;
    // The coefficient of e^(p t) for a pole of multiplicity r: the sum of
    // K(k+i) t^(r-1-i) / (r-1-i)!, by Horner's rule in t (K for a simple
    // pole, K t + K' for a double one).
    const int r = multiplicity(e.poles, k);
    // The run's coefficients over its largest binary exponent (0 for every
    // residue a double holds), which goes into the exponential.
    int scale = e.residues[k].exponent;
    for (int i = 1; i < r; ++i) scale = std::max(scale, e.residues[k + i].exponent);
    auto scaled = [&](const Residue& c) -> ComplexValue {
      if (c.exponent == scale) return c;
      return {std::ldexp(c.re, c.exponent - scale), std::ldexp(c.im, c.exponent - scale)};
    };
    ComplexValue a = scaled(e.residues[k]);
    for (int i = 1; i < r; ++i) {
      const double f = t / (r - i);
      const ComplexValue next = scaled(e.residues[k + i]);
      a = {a.re * f + next.re, a.im * f + next.im};
    }
    if (!pair) a.im = 0.0;
    k += pair ? 2 * r : r;  // a pair's conjugate run follows its own
    if (a.re == 0.0 && a.im == 0.0) continue;  // a mode not excited adds nothing, even where e^(p t) overflows
    const double growth = std::exp(sigma * t + scale * kLn2);
    const double wave = pair ? a.re * std::cos(omega * t) - a.im * std::sin(omega * t) : a.re;
    y += (pair ? 2.0 : 1.0) * growth * wave;
  }
  return y;
}

TimeStatus sampleResponse(const ResponseExpansion& expansion, const TimeRun& run, TimePlotData& plot,
                          const std::function<void(int)>& progress) {
  TimeStatus status = TimeStatus::Ok;
  const int n = run.pointCount;
  // The record's end time first: each sample is taken at the time it stands for.
  plot.tStart = 0.0f;
  plot.tEnd = static_cast<float>(run.tEnd);
  plot.pointCount = static_cast<std::int16_t>(n);
  double yMin = 1.0e38;
  double yMax = -1.0e38;
  const std::vector<double> times = sampleTimes(plot);
  for (int k = 0; k <= n; ++k) {
    double y = responseAt(expansion, times[static_cast<std::size_t>(k)]);
    if (!(std::fabs(y) <= kOverflowLimit)) {
      status = TimeStatus::Overflow;  // the run goes on; no plot is drawn
      y = std::isnan(y) ? 0.0 : std::copysign(kOverflowLimit, y);
    }
    plot.plotSamples[static_cast<std::size_t>(k)] = static_cast<float>(y);
    yMin = std::fmin(yMin, y);
    yMax = std::fmax(yMax, y);
    progress(k + 1);
  }
  if (yMax - yMin < kMinimumSpan) {
    const double centre = (yMax + yMin) / 2.0;
    yMax = centre + kMinimumSpan / 2.0;
    yMin = centre - kMinimumSpan / 2.0;
  }
  plot.yMin = static_cast<float>(yMin);
  plot.yMax = static_cast<float>(yMax);
  const bool impulse = expansion.impulse || expansion.derivativeCount > 0;
  plot.impulseWeight = impulse ? std::optional<double>(expansion.impulse ? expansion.k0 : 0.0) : std::nullopt;
  plot.impulseWeightExponent = 0;
  // A weight no double holds: its binary exponent apart, for the label.
  if (expansion.impulse && !expansion.improper.empty() && !std::isnormal(expansion.k0)) {
    const mpq_class& k0 = expansion.improper[0];
    const long e = binaryExponent(k0);
    plot.impulseWeight = ratioToDouble(k0 * powerOfTwo(-e));
    plot.impulseWeightExponent = static_cast<int>(e);
  }
  plot.impulseDerivatives = expansion.derivativeCount;
  return status;
}

Sampled timeResponse(Session& s, ResponseKind kind) {
  Console& con = s.console;
  ResponseExpansion expansion;
  const ResponseStatus expanded = runExpansion(s, kind, expansion);
  if (expanded != ResponseStatus::Ok) {
    con.line(responseFailureText(expanded));
    return Sampled::NoExpansion;
  }
  float tEnd = 0.0f;  // held in the plot record as typed
  const NumberTarget target[] = {&tEnd};
  // The end time is taken as typed: 0 plots the value at t = 0, a negative
  // time the closed form backwards; the plot draws either on a time axis of its own.
  con.readNumbers(" From time t=0 to time t=? (t in seconds) : ", target, nullptr,
                  "Expected 1 number: the end time in seconds");
  const TimeRun run{s.pointsPlotted, tEnd};
  // Row 24: " nnn <-- Number of points complete out of NNN", counted over its first columns.
  ProgressCounter counter(
      con, formatRecord("(A,I3,\\)", {"     <-- Number of points complete out of ", static_cast<long long>(run.pointCount)}).text,
      24);
  int done = 0;
  const auto progress = [&](int k) {
    counter.show(k);
    done = k;
  };
  // Only a complete plot replaces the record.
  TimePlotData plot = plotStorage(s).timePlot;
  const TimeStatus status = sampleResponse(expansion, run, plot, progress);
  counter.finish(done);
  if (status == TimeStatus::Ok) {
    plotStorage(s).timePlot = plot;
    return Sampled::Plot;
  }
  con.setCursor(22, 1);
  con.line("Real*4 overflow. Try narrower time range or a ");
  con.line("larger iteration count number (press <RETURN>)");
  con.readLine();
  return Sampled::Overflow;
}

}  // namespace zarb
