#include "tr/time_response.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plot/sample_times.h"

namespace zarb {
namespace {

// An expansion put together pole by pole, as the residue pass leaves it.
struct Term {
  ComplexValue pole;
  ComplexValue residue;
  bool doubleFlag = false;
};

ResponseExpansion expansionOf(std::initializer_list<Term> terms) {
  ResponseExpansion e;
  for (const Term& t : terms) {
    const int k = ++e.poles.count;
    e.poles.pole[k] = t.pole;
    e.poles.doubleFlag[k] = t.doubleFlag;
    e.residues[k] = t.residue;
  }
  return e;
}

// Every term shape, at a time where none of its factors is trivial, and
// longer runs of a repeated pole.
TEST(ResponseAt, EveryTermShapeAsItPrints) {
  const double t = 0.7, s = -1.5, w = 3.0;
  const double k = 2.0, kr = 0.5, ki = -0.25, m = 2.0 * std::hypot(kr, ki), phi = std::atan2(ki, kr);
  struct Case {
    const char* shape;
    ResponseExpansion e;
    double expected;
  };
  const Case cases[] = {
      {"1 constant", expansionOf({{{0, 0}, {k, 0}}}), k},
      {"2 exponential", expansionOf({{{s, 0}, {k, 0}}}), k * std::exp(s * t)},
      {"3 cosine", expansionOf({{{0, w}, {kr, ki}}, {{0, -w}, {kr, -ki}}}), m * std::cos(w * t + phi)},
      {"4 damped cosine", expansionOf({{{s, w}, {kr, ki}}, {{s, -w}, {kr, -ki}}}),
       m * std::exp(s * t) * std::cos(w * t + phi)},
      {"5 t and constant", expansionOf({{{0, 0}, {k, 0}, true}, {{0, 0}, {3.0, 0}}}), k * t + 3.0},
      {"6 t exp", expansionOf({{{s, 0}, {k, 0}, true}, {{s, 0}, {3.0, 0}}}), (k * t + 3.0) * std::exp(s * t)},
      {"7 t cos", expansionOf({{{0, w}, {kr, ki}, true}, {{0, w}, {1.0, 0}}, {{0, -w}, {kr, -ki}, true}, {{0, -w}, {1.0, 0}}}),
       m * t * std::cos(w * t + phi) + 2.0 * std::cos(w * t)},
      {"8 t exp cos",
       expansionOf({{{s, w}, {kr, ki}, true}, {{s, w}, {1.0, 0}}, {{s, -w}, {kr, -ki}, true}, {{s, -w}, {1.0, 0}}}),
       std::exp(s * t) * (m * t * std::cos(w * t + phi) + 2.0 * std::cos(w * t))},
      // Runs the printed terms do not hold, by the same rule: K t^2/2 + K' t + K''.
      {"triple real", expansionOf({{{s, 0}, {k, 0}, true}, {{s, 0}, {3.0, 0}, true}, {{s, 0}, {1.0, 0}}}),
       (k * t * t / 2.0 + 3.0 * t + 1.0) * std::exp(s * t)},
      {"triple complex pair",
       expansionOf({{{s, w}, {kr, ki}, true}, {{s, w}, {1.0, 0}, true}, {{s, w}, {0, 1.0}},
                    {{s, -w}, {kr, -ki}, true}, {{s, -w}, {1.0, 0}, true}, {{s, -w}, {0, -1.0}}}),
       std::exp(s * t) * (m * t * t / 2.0 * std::cos(w * t + phi) + 2.0 * t * std::cos(w * t) - 2.0 * std::sin(w * t))},
      {"fourfold at the origin",
       expansionOf({{{0, 0}, {6.0, 0}, true}, {{0, 0}, {0, 0}, true}, {{0, 0}, {0, 0}, true}, {{0, 0}, {-1.0, 0}}}),
       t * t * t - 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(responseAt(c.e, t), c.expected, 1e-14) << c.shape;
  // The sum of several terms, and the impulse is no value.
  ResponseExpansion sum = expansionOf({{{0, 0}, {1.0, 0}}, {{s, 0}, {-1.0, 0}}});
  sum.impulse = true;
  sum.k0 = 5.0;
  EXPECT_DOUBLE_EQ(responseAt(sum, t), 1.0 - std::exp(s * t));
}

// A pole whose tiny part rounds to 0 in single precision prints without it,
// but the response holds it: over a time long enough, the part tells.
TEST(ResponseAt, PartsThatPrintAsZeroStillCount) {
  struct Case {
    const char* what;
    ResponseExpansion e;
    double t, expected, size;  // size: of the terms, whose rounding the sum keeps
  };
  const Case cases[] = {
      // Printed as the constants -1e25 and 1e25, whose sum is 0.
      {"real pole at -1e-46", expansionOf({{{-1.00001e-46, 0}, {-1e25, 0}}, {{0, 0}, {1e25, 0}}}), 2e36,
       1e25 * -std::expm1(-1.00001e-46 * 2e36), 2e25},
      {"pair with real part 1e-60", expansionOf({{{1e-60, 2.0}, {0.5, 0}}, {{1e-60, -2.0}, {0.5, 0}}}), 1e62,
       std::exp(1e-60 * 1e62) * std::cos(2.0 * 1e62), std::exp(100.0)},
      {"pair with imaginary part 1e-50", expansionOf({{{-1e-10, 1e-50}, {0.5, 1e40}}, {{-1e-10, -1e-50}, {0.5, -1e40}}}),
       1e10, std::exp(-1.0) * (std::cos(1e-40) - 2e40 * std::sin(1e-40)), 2.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(responseAt(c.e, c.t), c.expected, 1e-12 * c.size) << c.what;
}

TimeStatus sample(const ResponseExpansion& e, const TimeRun& run, TimePlotData& plot, int* lastProgress = nullptr) {
  int last = 0;
  const TimeStatus status = sampleResponse(e, run, plot, [&](int k) {
    EXPECT_EQ(k, last + 1);
    last = k;
  });
  if (lastProgress) *lastProgress = last;
  return status;
}

TEST(SampleResponse, SamplesAndProgressCounter) {
  const ResponseExpansion decay = expansionOf({{{-1.0, 0}, {1.0, 0}}});
  for (int points : {50, 200}) {
    TimePlotData plot;
    int last = 0;
    ASSERT_EQ(sample(decay, {points, 2.0}, plot, &last), TimeStatus::Ok);
    EXPECT_EQ(last, points + 1);
    EXPECT_EQ(plot.pointCount, points);
    EXPECT_EQ(plot.tStart, 0.0f);
    EXPECT_EQ(plot.tEnd, 2.0f);
    for (int k = 0; k <= points; ++k)
      EXPECT_EQ(plot.plotSamples[static_cast<std::size_t>(k)], static_cast<float>(std::exp(-2.0 * k / points)));
    EXPECT_EQ(plot.yMax, 1.0f);
    EXPECT_EQ(plot.yMin, static_cast<float>(std::exp(-2.0)));
    EXPECT_FALSE(plot.impulseWeight);
  }
}

// The end time typed, 0.1, means 1/10, not the 32-bit real the record keeps
// (0.100000001490116...): sample k is taken at k / 2000 for 200 intervals,
// the time the CSV table names. A fast decay shows the difference.
TEST(SampleResponse, SamplesAtTheTimesTheRecordStandsFor) {
  const ResponseExpansion decay = expansionOf({{{-500.0, 0}, {1.0, 0}}});
  TimePlotData plot;
  ASSERT_EQ(sample(decay, {200, 0.1}, plot), TimeStatus::Ok);
  int apart = 0;
  for (int k = 0; k <= 200; ++k) {
    const double t = k / 2000.0;  // one rounding
    EXPECT_EQ(sampleTime(plot, k), t) << k;
    EXPECT_EQ(plot.plotSamples[static_cast<std::size_t>(k)], static_cast<float>(std::exp(-500.0 * t))) << k;
    apart += static_cast<float>(std::exp(-500.0 * t)) != static_cast<float>(std::exp(-500.0 * (static_cast<double>(0.1f) * k / 200)));
  }
  EXPECT_GT(apart, 100);  // the 32-bit end time would give other samples
}

TEST(SampleResponse, ConstantResponseGetsTheMinimumSpan) {
  TimePlotData plot;
  ASSERT_EQ(sample(expansionOf({{{-1.0, 0}, {0.0, 0}}}), {200, 1.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.yMin, -0.005f);
  EXPECT_EQ(plot.yMax, 0.005f);
}

// The samples hold the regular part; the impulse's weight goes with the record.
TEST(SampleResponse, ImpulseWeightBesideTheRegularPart) {
  ResponseExpansion e = expansionOf({{{-1.0, 0}, {3.0, 0}}});
  e.impulse = true;
  e.k0 = 0.5;
  TimePlotData plot;
  ASSERT_EQ(sample(e, {100, 1.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.plotSamples[0], 3.0f);
  ASSERT_TRUE(plot.impulseWeight);
  EXPECT_EQ(*plot.impulseWeight, 0.5);
  EXPECT_EQ(plot.impulseDerivatives, 0);
  // Only the derivative of an impulse (a capacitor's current under an impulse):
  // marked with weight 0 and the derivative named.
  e.impulse = false;
  e.derivativeCount = 1;
  e.derivative[0] = 1e-6;
  ASSERT_EQ(sample(e, {100, 1.0}, plot), TimeStatus::Ok);
  ASSERT_TRUE(plot.impulseWeight);
  EXPECT_EQ(*plot.impulseWeight, 0.0);
  EXPECT_EQ(plot.impulseDerivatives, 1);
}

TEST(SampleResponse, OverflowOnlyForResponsesThatReallyGrow) {
  const ResponseExpansion growing = expansionOf({{{10.0, 0}, {1.0, 0}}});
  TimePlotData plot;
  EXPECT_EQ(sample(growing, {200, 10.0}, plot), TimeStatus::Overflow);
  EXPECT_EQ(sample(growing, {200, 1.0}, plot), TimeStatus::Ok);
  // An undamped LC over many periods and a fast decay over a long span: the
  // closed form stays bounded whatever the step.
  const ResponseExpansion lc = expansionOf({{{0, -1.0}, {-0.5, 0}}, {{0, 1.0}, {-0.5, 0}}, {{0, 0}, {1.0, 0}}});
  ASSERT_EQ(sample(lc, {50, 6000.0}, plot), TimeStatus::Ok);
  EXPECT_GE(plot.yMin, 0.0f);
  EXPECT_LE(plot.yMax, 2.0f);
  const ResponseExpansion fast = expansionOf({{{-1e6, 0}, {1.0, 0}}, {{0, 0}, {1.0, 0}}});
  ASSERT_EQ(sample(fast, {200, 1e3}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.plotSamples[0], 2.0f);
  EXPECT_EQ(plot.plotSamples[1], 1.0f);
  // A mode that is not excited adds nothing, even where e^(p t) overflows.
  const ResponseExpansion dormant = expansionOf({{{10.0, 0}, {0.0, 0}}, {{0, 0}, {1.0, 0}}});
  ASSERT_EQ(sample(dormant, {200, 1e3}, plot), TimeStatus::Ok);
  for (int k = 0; k <= 200; ++k) EXPECT_EQ(plot.plotSamples[static_cast<std::size_t>(k)], 1.0f);
}

// An end time of 0 is taken as typed: every sample is the value at t = 0. A
// negative end time evaluates the closed form backwards.
TEST(SampleResponse, EndTimeZeroOrNegative) {
  const ResponseExpansion e = expansionOf({{{-1.0, 0}, {2.0, 0}}, {{0, 0}, {3.0, 0}}});
  TimePlotData plot;
  ASSERT_EQ(sample(e, {50, 0.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.plotSamples[50], 5.0f);
  EXPECT_EQ(plot.yMin, 4.995f);
  EXPECT_EQ(plot.tEnd, 0.0f);
  ASSERT_EQ(sample(e, {100, -1.0}, plot), TimeStatus::Ok);
  EXPECT_EQ(plot.plotSamples[100], static_cast<float>(3.0 + 2.0 * std::exp(1.0)));
  EXPECT_EQ(plot.tEnd, -1.0f);
}

}  // namespace
}  // namespace zarb
