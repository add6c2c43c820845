#include "tr/time_response.h"

#include <cmath>
#include <limits>

#include "core/console/format.h"
#include "core/console/progress_counter.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "tr/transient_run.h"

namespace zarb {

int TimeRun::stepsPerPoint() const {
  constexpr int kSteps[] = {1, 10, 100};
  return kSteps[iterationCount - 1];
}

double TimeRun::step() const { return tEnd / (static_cast<double>(pointCount) * stepsPerPoint()); }

double inputValue(const InputFunction& f, double t, const TimeRun& run) {
  switch (f.inputKind) {
    case 2: return f.inputParam1;
    case 3: return f.inputParam1 * t;
    case 4: {
      const double phase = 4.0 * std::atan(1.0) * f.inputParam3 / 180.0;
      return f.inputParam1 * std::cos(f.inputParam2 * t + phase);
    }
    default: break;
  }
  if (t != 0.0) return 0.0;
  return static_cast<double>(run.pointCount) * run.stepsPerPoint() / run.tEnd;
}

// Rows first .. first + R - 1 of A x. Each sum adds its terms in column order,
// from 0, but the R sums are independent, so the processor works on them side
// by side.
template <int R>
void rateRows(const StateMatrix& a, const StateVector& x, int n, int first, StateVector& rate) {
  std::array<double, R> sum{};
  for (int j = 1; j <= n; ++j)
    for (int r = 0; r < R; ++r) sum[static_cast<std::size_t>(r)] += a[first + r][j] * x[j];
  for (int r = 0; r < R; ++r) rate[first + r] = sum[static_cast<std::size_t>(r)];
}

TimeStatus integrateResponse(const StateModel& model, const InputFunction& input, ResponseKind kind,
                             const TimeRun& run, TimePlotData& plot, const std::function<void(int)>& progress) {
  TimeStatus status = TimeStatus::Ok;
  const int n = model.order;
  const int m = run.stepsPerPoint();
  const double h = run.step();
  const int steps = run.pointCount * m + 1;
  const bool driven = kind != ResponseKind::ZeroInput;
  // Over no time (an end time of 0) the impulse has all acted at t = 0: the
  // samples show the state just after it, x(0+) = x(0) + b, as the response's
  // terms do at t = 0; its feed-through (an impulse itself) is no value to plot.
  const bool impulseAtOnce = driven && input.inputKind == 1 && h == 0.0;
  double yMin = 1.0e38;
  double yMax = -1.0e38;
  StateVector x{};
  StateVector derivative{};
  double uPrevious = 0.0;  // the input at the step before, at its time (s - 2) * h
  for (int s = 1; s <= steps; ++s) {
    const double t = (s - 1) * h;
    const double u = driven && !impulseAtOnce ? inputValue(input, t, run) : 0.0;
    if (s == 1) {
      x = kind == ResponseKind::ZeroState ? StateVector{} : model.x0;
      if (impulseAtOnce)
        for (int i = 1; i <= n; ++i) x[i] += model.b[i];
    } else {
      int row = 1;
      for (; row + 3 <= n; row += 4) rateRows<4>(model.a, x, n, row, derivative);
      if (row + 1 <= n) {
        rateRows<2>(model.a, x, n, row, derivative);
        row += 2;
      }
      if (row <= n) rateRows<1>(model.a, x, n, row, derivative);
      for (int i = 1; i <= n; ++i) x[i] = x[i] + h * derivative[i] + h * model.b[i] * uPrevious;
    }
    uPrevious = u;
    if ((s - 1) % m != 0) continue;
    const int k = (s - 1) / m + 1;
    double y = 0.0;
    for (int i = 1; i <= n; ++i) y += model.c[i] * x[i];
    y += model.d * u;
    if (!(std::fabs(y) <= kOverflowLimit)) {
      status = TimeStatus::Overflow;  // the run goes on; no plot is drawn
      y = std::isnan(y) ? 0.0 : std::copysign(kOverflowLimit, y);
    }
    plot.plotSamples[static_cast<std::size_t>(k - 1)] = static_cast<float>(y);
    yMin = std::fmin(yMin, y);
    yMax = std::fmax(yMax, y);
    progress(k);
  }
  if (yMax - yMin < kMinimumSpan) {
    const double centre = (yMax + yMin) / 2.0;
    yMax = centre + kMinimumSpan / 2.0;
    yMin = centre - kMinimumSpan / 2.0;
  }
  plot.yMin = static_cast<float>(yMin);
  plot.yMax = static_cast<float>(yMax);
  plot.tStart = 0.0f;
  plot.tEnd = static_cast<float>(run.tEnd);
  plot.pointCount = static_cast<std::int16_t>(run.pointCount);
  return status;
}

int timeResponse(Session& s, ResponseKind kind) {
  Console& con = s.console;
  float tEnd = 0.0f;  // held in the plot record as typed
  const NumberTarget target[] = {&tEnd};
  // The end time is taken as typed: 0 plots the value at t = 0, a negative
  // time integrates backwards; the plot draws either on a time axis of its own.
  con.readNumbers(" From time t=0 to time t=? (t in seconds) : ", target, nullptr,
                  "Expected 1 number: the end time in seconds");
  const TimeRun run{s.pointsPlotted, s.iterationCount, tEnd};
  // Row 24: " nnn <-- Number of points complete out of NNN", counted over its first columns.
  ProgressCounter counter(
      con, formatRecord("(A,I3,\\)", {"     <-- Number of points complete out of ", static_cast<long long>(run.pointCount)}).text,
      24);
  int done = 0;
  const auto progress = [&](int k) {
    counter.show(k);
    done = k;
  };
  const TimeStatus status =
      integrateResponse(transientStorage(s).run.model, s.input, kind, run, plotStorage(s).timePlot, progress);
  counter.finish(done);
  if (status == TimeStatus::Ok) return 0;
  con.setCursor(22, 1);
  con.line("Real*4 overflow. Try narrower time range or a ");
  con.line("larger iteration count number (press <RETURN>)");
  con.readLine();
  return 1;
}

}  // namespace zarb
