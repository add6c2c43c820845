#include "tr/time_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarb {
namespace {

// x' = a x + b u, y = c x + d u, one state.
StateModel firstOrder(double a, double b, double c, double d, double x0) {
  StateModel m;
  m.order = 1;
  m.a[1][1] = a;
  m.b[1] = b;
  m.c[1] = c;
  m.d = d;
  m.x0[1] = x0;
  return m;
}

InputFunction step(float magnitude) {
  InputFunction f;
  f.inputKind = 2;
  f.inputParam1 = magnitude;
  return f;
}

TimeStatus integrate(const StateModel& m, const InputFunction& f, ResponseKind kind, const TimeRun& run,
                     TimePlotData& plot, int* lastProgress = nullptr) {
  int last = 0;
  const TimeStatus status = integrateResponse(m, f, kind, run, plot, [&](int k) {
    EXPECT_EQ(k, last + 1);
    last = k;
  });
  if (lastProgress) *lastProgress = last;
  return status;
}

TEST(InputValue, SignalsAndTheImpulsePulse) {
  const TimeRun run{200, 2, 0.5};  // h = 0.5 / 2000
  InputFunction impulse;
  EXPECT_DOUBLE_EQ(inputValue(impulse, 0.0, run), 4000.0);
  EXPECT_EQ(inputValue(impulse, run.step(), run), 0.0);
  EXPECT_EQ(inputValue(step(2.5f), 7.0, run), 2.5);
  InputFunction ramp = step(3.0f);
  ramp.inputKind = 3;
  EXPECT_DOUBLE_EQ(inputValue(ramp, 0.25, run), 0.75);
  InputFunction cosine = step(2.0f);
  cosine.inputKind = 4;
  cosine.inputParam2 = 10.0f;
  cosine.inputParam3 = 180.0f;
  // The phase is converted with the same pi as the input's transform.
  EXPECT_EQ(inputValue(cosine, 0.0, run), -2.0);
  EXPECT_DOUBLE_EQ(inputValue(cosine, 0.1, run), 2.0 * std::cos(1.0 + std::acos(-1.0)));
}

TEST(IntegrateResponse, SamplesAndProgressCounter) {
  const StateModel m = firstOrder(-1.0, 1.0, 1.0, 0.0, 1.0);
  for (int points : {50, 200}) {
    TimePlotData plot;
    int last = 0;
    ASSERT_EQ(integrate(m, step(1.0f), ResponseKind::ZeroInput, {points, 1, 2.0}, plot, &last), TimeStatus::Ok);
    EXPECT_EQ(last, points + 1);
    EXPECT_EQ(plot.pointCount, points);
    EXPECT_EQ(plot.tStart, 0.0f);
    EXPECT_EQ(plot.tEnd, 2.0f);
    // Forward Euler on x' = -x: x(k) = (1 - h)^k.
    const double h = 2.0 / points;
    EXPECT_FLOAT_EQ(plot.plotSamples[static_cast<std::size_t>(points)], static_cast<float>(std::pow(1.0 - h, points)));
    EXPECT_EQ(plot.yMax, 1.0f);
  }
}

// Orders that fill the blocks of rows the step works on and leave rows over:
// every sample equals, bit for bit, the forward-Euler recurrence written out
// row by row, x(k+1) = x(k) + h (A x(k)) + h b u(k), each row's sum in column
// order, under a cosine (an input that differs at every step).
TEST(IntegrateResponse, EveryOrderFollowsTheRecurrenceExactly) {
  for (int n : {1, 3, 4, 5, 8, 10}) {
    StateModel m;
    m.order = n;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) m.a[i][j] = (i == j ? -3.0 : 0.0) + 0.37 * std::sin(i * 7.0 + j);
      m.b[i] = 0.5 + 0.1 * i;
      m.c[i] = 1.0 / i;
      m.x0[i] = 0.2 * i - 0.7;
    }
    m.d = 0.25;
    InputFunction cosine = step(2.0f);
    cosine.inputKind = 4;
    cosine.inputParam2 = 30.0f;
    cosine.inputParam3 = 45.0f;
    const TimeRun run{50, 2, 0.8};
    TimePlotData plot;
    ASSERT_EQ(integrate(m, cosine, ResponseKind::Complete, run, plot), TimeStatus::Ok);
    const double h = run.step();
    StateVector x = m.x0;
    for (int s = 1; s <= run.pointCount * run.stepsPerPoint() + 1; ++s) {
      if (s > 1) {
        StateVector rate{};
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j) rate[i] += m.a[i][j] * x[j];
        const double u = inputValue(cosine, (s - 2) * h, run);
        for (int i = 1; i <= n; ++i) x[i] = x[i] + h * rate[i] + h * m.b[i] * u;
      }
      if ((s - 1) % run.stepsPerPoint() != 0) continue;
      double y = 0.0;
      for (int i = 1; i <= n; ++i) y += m.c[i] * x[i];
      y += m.d * inputValue(cosine, (s - 1) * h, run);
      ASSERT_EQ(plot.plotSamples[static_cast<std::size_t>((s - 1) / run.stepsPerPoint())], static_cast<float>(y))
          << "order " << n << ", step " << s;
    }
  }
}

TEST(IntegrateResponse, EachResponseStartsFromItsState) {
  const StateModel m = firstOrder(0.0, 1.0, 1.0, 0.0, 4.0);  // an integrator from x0 = 4
  TimePlotData zi, zs, complete;
  const TimeRun run{100, 1, 1.0};
  integrate(m, step(2.0f), ResponseKind::ZeroInput, run, zi);
  integrate(m, step(2.0f), ResponseKind::ZeroState, run, zs);
  integrate(m, step(2.0f), ResponseKind::Complete, run, complete);
  EXPECT_FLOAT_EQ(zi.plotSamples[100], 4.0f);       // ignores the input
  EXPECT_FLOAT_EQ(zs.plotSamples[100], 2.0f);       // ignores x0
  EXPECT_FLOAT_EQ(complete.plotSamples[100], 6.0f);
  EXPECT_EQ(zs.plotSamples[0], 0.0f);
}

TEST(IntegrateResponse, ConstantResponseGetsTheMinimumSpan) {
  const StateModel m = firstOrder(-1.0, 1.0, 1.0, 0.0, 0.0);
  TimePlotData plot;
  ASSERT_EQ(integrate(m, step(1.0f), ResponseKind::ZeroInput, {200, 1, 1.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.yMin, -0.005f);
  EXPECT_EQ(plot.yMax, 0.005f);
}

// The impulse enters the state through the first step as a pulse of area 1;
// the feed-through of the sample at t = 0 sees the pulse height 1/h.
TEST(IntegrateResponse, ImpulseIsAPulseOfUnitArea) {
  const StateModel m = firstOrder(-1.0, 3.0, 1.0, 0.5, 0.0);
  TimePlotData plot;
  InputFunction impulse;
  ASSERT_EQ(integrate(m, impulse, ResponseKind::ZeroState, {100, 1, 1.0}, plot), TimeStatus::Ok);
  EXPECT_FLOAT_EQ(plot.plotSamples[0], 50.0f);  // d / h
  EXPECT_FLOAT_EQ(plot.plotSamples[1], 3.0f);   // b after one step
}

TEST(IntegrateResponse, OverflowBeyondTheLimit) {
  const StateModel growing = firstOrder(10.0, 0.0, 1.0, 0.0, 1.0);
  TimePlotData plot;
  EXPECT_EQ(integrate(growing, step(1.0f), ResponseKind::ZeroInput, {200, 1, 10.0}, plot), TimeStatus::Overflow);
  EXPECT_EQ(integrate(growing, step(1.0f), ResponseKind::ZeroInput, {200, 1, 1.0}, plot), TimeStatus::Ok);
}

// An end time of 0 is taken as typed: h = 0, every sample is the value at
// t = 0. An impulse has then all acted: the samples are those just after it,
// c (x(0) + b), as the response's terms give at t = 0 (the feed-through d is
// an impulse itself, not plotted). A negative end time integrates backwards.
TEST(IntegrateResponse, EndTimeZeroOrNegative) {
  const StateModel m = firstOrder(-1.0, 1.0, 1.0, 0.0, 2.0);
  TimePlotData plot;
  ASSERT_EQ(integrate(m, step(3.0f), ResponseKind::Complete, {50, 1, 0.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.plotSamples[50], 2.0f);
  EXPECT_EQ(plot.yMin, 1.995f);
  EXPECT_EQ(plot.tEnd, 0.0f);
  const StateModel withFeedThrough = firstOrder(-1.0, 3.0, 0.5, 4.0, 2.0);
  for (const auto& [kind, after] : {std::pair{ResponseKind::ZeroState, 1.5f}, std::pair{ResponseKind::Complete, 2.5f},
                                    std::pair{ResponseKind::ZeroInput, 1.0f}}) {
    TimePlotData pulse;
    ASSERT_EQ(integrate(withFeedThrough, InputFunction{}, kind, {50, 1, 0.0}, pulse), TimeStatus::Ok);
    for (int k = 0; k <= 50; ++k) EXPECT_EQ(pulse.plotSamples[static_cast<std::size_t>(k)], after) << k;
  }
  ASSERT_EQ(integrate(m, step(3.0f), ResponseKind::ZeroInput, {100, 1, -1.0}, plot), TimeStatus::Ok);
  EXPECT_FLOAT_EQ(plot.plotSamples[100], static_cast<float>(2.0 * std::pow(1.01, 100)));
  EXPECT_EQ(plot.tEnd, -1.0f);
}

}  // namespace
}  // namespace zarb
