// The transfer-function sub-menu's own rules: the frequency-range checks, the
// sweep that fills the frequency plot record, and the split of the solution
// time into hours, minutes, seconds and hundredths.
#include "tf/frequency_response.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "reactive/gain_phase.h"
#include "reactive/transfer_function.h"
#include "tf/elapsed_time.h"

namespace zarb {
namespace {

TransferFunction makeTf(std::initializer_list<double> num, std::initializer_list<double> den) {
  ExactPolynomial n, d;
  for (double v : num) n.emplace_back(v);
  for (double v : den) d.emplace_back(v);
  return roundedTransferFunction(n, d);
}

TEST(FrequencyRange, ChecksInOrder) {
  constexpr double kHuge = 1e300;
  struct Case {
    double low, high;
    int order;
    RangeCheck expected;
  } cases[] = {
      {1, 1, 2, RangeCheck::Equal},          {0, 0, 2, RangeCheck::Equal},  // equal wins over not positive
      {0, 10, 2, RangeCheck::NotPositive},   {-1, 10, 2, RangeCheck::NotPositive},
      {10, -1, 2, RangeCheck::NotPositive},  {1, 10, 2, RangeCheck::Legal},
      {10, 1, 2, RangeCheck::Legal},         // either order
      {1, 1e153, 2, RangeCheck::Legal},      {1, 1e154, 2, RangeCheck::TooHigh},  // 2 * 154 > 307
      {1e-153, 1, 2, RangeCheck::Legal},     {1e-154, 1, 2, RangeCheck::TooLow},
      {1e29, 1e30, 10, RangeCheck::Legal},   {1e29, 1e30, 11, RangeCheck::TooHigh},  // 300 and 330
      {1e-300, kHuge, 0, RangeCheck::Legal},  // a constant never overflows
      {1e-31, 1, 10, RangeCheck::TooLow},    {1e31, 1e-31, 10, RangeCheck::TooHigh},
  };
  // 1 / s^n: the exponent of the highest power alone decides.
  auto powerOnly = [](int order) {
    ExactPolynomial d(static_cast<std::size_t>(order) + 1);
    d.back() = 1;
    return roundedTransferFunction(ExactPolynomial{1}, d);
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkFrequencyRange(c.low, c.high, powerOnly(c.order)), c.expected)
        << c.low << " " << c.high << " n=" << c.order;
  EXPECT_EQ(checkFrequency(0.0, powerOnly(10)), RangeCheck::Legal);  // G at 0: every power above 0 is exactly 0
  EXPECT_EQ(checkFrequency(-1e40, powerOnly(10)), RangeCheck::TooHigh);
}

// A large coefficient leaves the double range before its power does: 100 s
// at 1e307 rad/sec is 1e309. Refused, not shown as a pole.
TEST(FrequencyRange, LargeCoefficientsOverflowFirst) {
  const TransferFunction highPass = makeTf({0, 100}, {1, 1});  // 100 s / (s + 1)
  EXPECT_EQ(checkFrequency(1e305, highPass), RangeCheck::Legal);
  EXPECT_NEAR(gainPhaseAt(highPass, 1e305, FrequencyQuantity::Gain), 40.0, 1e-9);
  EXPECT_EQ(checkFrequency(1e306, highPass), RangeCheck::TooHigh);
  EXPECT_EQ(checkFrequency(1e307, highPass), RangeCheck::TooHigh);
  EXPECT_EQ(checkFrequencyRange(1, 1e307, highPass), RangeCheck::TooHigh);
  EXPECT_EQ(checkFrequencyRange(1, 1e300, highPass), RangeCheck::Legal);
  // And a small one underflows first: 1e-20 s at 1e-290 would be 0, a false zero.
  const TransferFunction tiny = makeTf({0, 1e-20}, {1, 1});
  EXPECT_EQ(checkFrequency(1e-280, tiny), RangeCheck::Legal);
  EXPECT_EQ(checkFrequency(1e-290, tiny), RangeCheck::TooLow);
  EXPECT_EQ(checkFrequencyRange(1e-290, 1, tiny), RangeCheck::TooLow);
}

TEST(FrequencySweep, SamplesEvenlyInLogFrequency) {
  const TransferFunction tf = makeTf({1, 0}, {1, 1});  // 1 / (s + 1)
  FrequencyPlotData data;
  int calls = 0;
  auto count = [](void* c, int done) { *static_cast<int*>(c) = done; };
  frequencySweep(tf, code2(kGainPlot), 0.01, 100.0, 40, data, count, &calls);
  EXPECT_EQ(calls, 41);
  EXPECT_EQ(data.pointCount, 40);
  EXPECT_TRUE(sameCode(data.plotKind, kGainPlot));
  EXPECT_FLOAT_EQ(data.logFreqLow, -2.0f);
  EXPECT_FLOAT_EQ(data.logFreqHigh, 2.0f);
  for (int i = 0; i <= 40; ++i) {
    const double w = std::pow(10.0, -2.0 + 4.0 * i / 40);
    EXPECT_FLOAT_EQ(data.plotSamples[static_cast<std::size_t>(i)], static_cast<float>(-10.0 * std::log10(1 + w * w)));
  }
  EXPECT_EQ(data.yMax, data.plotSamples[0]);
  EXPECT_EQ(data.yMin, data.plotSamples[40]);

  frequencySweep(tf, code2(kPhasePlot), 0.01, 100.0, 10, data);
  EXPECT_TRUE(sameCode(data.plotKind, kPhasePlot));
  EXPECT_NEAR(data.plotSamples[5], -45.0f, 1e-4);
}

// A phase runs on continuously: 1 / (s + 1)^3 falls from about 0 to about
// -270 degrees without the jump to +90 that the (-180, 180] range would make;
// -(s + 1)^-1 starts at +180 (the first sample keeps its range) and stays there.
TEST(FrequencySweep, PhaseIsUnwrappedAlongTheSweep) {
  FrequencyPlotData data;
  frequencySweep(makeTf({1}, {1, 3, 3, 1}), code2(kPhasePlot), 0.01, 1000.0, 100, data);
  for (int i = 1; i <= 100; ++i)
    EXPECT_LT(data.plotSamples[static_cast<std::size_t>(i)], data.plotSamples[static_cast<std::size_t>(i - 1)]) << i;
  EXPECT_NEAR(data.plotSamples[100], -270.0, 0.2);
  EXPECT_NEAR(data.yMin, -270.0, 0.2);
  EXPECT_GT(data.yMax, -2.0);
  frequencySweep(makeTf({-1}, {1, 1}), code2(kPhasePlot), 1e-6, 1e-5, 10, data);
  EXPECT_NEAR(data.plotSamples[0], 180.0, 1e-3);
  EXPECT_GT(data.plotSamples[0], 179.0f);
}

TEST(FrequencySweep, FlatResponseGetsAHundredthAroundItsValue) {
  const TransferFunction tf = makeTf({-2}, {1});  // order 0, gain -2
  FrequencyPlotData data;
  frequencySweep(tf, code2(kGainPlot), 1, 10, 10, data);
  const float g = static_cast<float>(20 * std::log10(2.0));
  EXPECT_FLOAT_EQ(data.plotSamples[10], g);
  EXPECT_FLOAT_EQ(data.yMax, static_cast<float>(g + 0.005));
  EXPECT_FLOAT_EQ(data.yMin, static_cast<float>(g - 0.005));
  frequencySweep(tf, code2(kPhasePlot), 1, 10, 10, data);
  EXPECT_FLOAT_EQ(data.plotSamples[3], 180.0f);
}

// A notch (s^2 + 1)/(s^2 + s + 1) sampled from 0.1 to 10 in 10 steps hits
// w = 1 exactly: the gain there is minus infinity, a pole on the axis,
// s / (s^2 + 1), plus infinity, and (s^2 + 1) / (s^2 + 1)(s + 1) has none;
// the phase has no value at any of them. The value axis is the finite
// samples'; the unwrapping goes on past the sample without a value.
TEST(FrequencySweep, ExactZeroOrPoleOnASampleKeepsItsValue) {
  struct Case {
    std::initializer_list<double> num, den;
    float gain;  // at w = 1
  } cases[] = {
      {{1, 0, 1}, {1, 1, 1}, -std::numeric_limits<float>::infinity()},
      {{0, 1}, {1, 0, 1}, std::numeric_limits<float>::infinity()},
      {{1, 0, 1}, {1, 1, 1, 1}, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    const TransferFunction tf = makeTf(c.num, c.den);
    for (const Code2 kind : {code2(kGainPlot), code2(kPhasePlot)}) {
      FrequencyPlotData data;
      frequencySweep(tf, kind, 0.1, 10, 10, data);
      const float at = data.plotSamples[5];
      if (sameCode(kind, kGainPlot) && !std::isnan(c.gain)) {
        EXPECT_EQ(at, c.gain);
      } else {
        EXPECT_TRUE(std::isnan(at)) << at;
      }
      float low = std::numeric_limits<float>::max(), high = -low;
      for (int i = 0; i <= 10; ++i) {
        if (i == 5) continue;
        const float v = data.plotSamples[static_cast<std::size_t>(i)];
        ASSERT_TRUE(std::isfinite(v)) << i;
        low = std::min(low, v);
        high = std::max(high, v);
      }
      EXPECT_EQ(data.yMin, low);
      EXPECT_EQ(data.yMax, high);
      if (sameCode(kind, kPhasePlot)) {  // each side within 180 degrees of the last finite sample
        EXPECT_LE(std::fabs(data.plotSamples[6] - data.plotSamples[4]), 180.0f);
      }
    }
  }
}

TEST(ElapsedTime, SplitsIntoHoursMinutesSecondsHundredths) {
  using namespace std::chrono;
  struct Case {
    steady_clock::duration d;
    int h, m, s, cs;
  } cases[] = {
      {microseconds(37), 0, 0, 0, 0},
      {milliseconds(9), 0, 0, 0, 0},          // hundredths are truncated
      {milliseconds(10), 0, 0, 0, 1},
      {milliseconds(999), 0, 0, 0, 99},
      {seconds(61) + milliseconds(250), 0, 1, 1, 25},
      {hours(2) + minutes(59) + seconds(59) + milliseconds(990), 2, 59, 59, 99},
      {-seconds(1), 0, 0, 0, 0},
      {hours(40000), 32767, 59, 59, 99},
  };
  for (const Case& c : cases) {
    const ElapsedTime t = splitElapsed(c.d);
    EXPECT_EQ(t.hours, c.h);
    EXPECT_EQ(t.minutes, c.m);
    EXPECT_EQ(t.seconds, c.s);
    EXPECT_EQ(t.hundredths, c.cs);
  }
}

// The sweep's first try in extended precision gives the exact route's own
// doubles, gain and phase, bit for bit, wherever it gives one: on random
// transfer functions of typed values over many decades (numerators of
// either sign and with roots at 0, so that the sums cancel, and equal to the
// denominator, at 0 dB), at 201 frequencies from 1e-4 to 1e4. It settles
// most of them (none of the functions of exactly 0 dB, a fifth: the exact
// route's log1p of a difference of 0 is no interval's).
TEST(FrequencySweep, ExtendedPrecisionGivesTheExactRoutesDoubles) {
  if (!wideArithmetic()) GTEST_SKIP() << "long double carries no 64-bit significands here";
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> decades(-9.0, 9.0);
  auto typed = [&] { return mpq_class(static_cast<double>(static_cast<float>(std::pow(10.0, decades(random))))); };
  long settled = 0, asked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    TransferFunction tf;
    const int n = 1 + trial % 10;
    tf.exactDen.assign(static_cast<std::size_t>(n + 1), 0);
    tf.exactNum.assign(static_cast<std::size_t>(random() % static_cast<unsigned>(n + 1)) + 1, 0);
    for (mpq_class& c : tf.exactDen) c = typed();
    for (mpq_class& c : tf.exactNum) c = random() % 2 ? typed() : mpq_class(-typed());
    if (trial % 3 == 0) tf.exactNum[0] = 0;
    if (trial % 5 == 0) tf.exactNum = tf.exactDen;
    const FrequencyEvaluator e(tf);
    for (int k = 0; k <= 200; ++k) {
      const double w = std::pow(10.0, -4.0 + 8.0 * k / 200);
      for (FrequencyQuantity q : {FrequencyQuantity::Gain, FrequencyQuantity::Phase}) {
        ++asked;
        const std::optional<double> fast = e.wideAt(w, q);
        if (!fast) continue;
        ++settled;
        ASSERT_EQ(*fast, e.exactAt(w, q)) << "trial " << trial << " at " << w
                                          << (q == FrequencyQuantity::Gain ? " gain" : " phase");
      }
    }
  }
  EXPECT_GT(settled, asked * 7 / 10);
}

}  // namespace
}  // namespace zarb
