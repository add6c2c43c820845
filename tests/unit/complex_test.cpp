#include "core/network/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarb {
namespace {

TEST(Complex, PhaseDegreesInEveryQuadrant) {
  struct Case {
    float re, im, degrees;
  };
  const Case cases[] = {
      {0, 0, 0},      {-1, 0, 180},    {0, -1, -90},   {1, 1, 45},    {1, 0, 0},
      {0, 2, 90},     {-1, 1, 135},    {-1, -1, -135}, {3, -3, -45},  {-0.0f, 0.0f, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(phaseDegrees(c.re, c.im), c.degrees, 1e-4f) << c.re << " " << c.im;
  // The four of the table come out exactly in single precision.
  EXPECT_EQ(phaseDegrees(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(phaseDegrees(-1.0f, 0.0f), 180.0f);
  EXPECT_EQ(phaseDegrees(0.0f, -1.0f), -90.0f);
  EXPECT_EQ(phaseDegrees(1.0f, 1.0f), 45.0f);
}

TEST(Complex, PhasorsFromMagnitudeAndDegrees) {
  struct Case {
    float m, p, re, im;
  };
  const Case cases[] = {
      {10, 90, 0, 10}, {10, 0, 10, 0}, {2, 180, -2, 0}, {1, -90, 0, -1}, {2, 60, 1, 1.7320508f}, {0, 45, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(phasorRe(c.m, c.p), c.re, 1e-5f) << c.p;
    EXPECT_NEAR(phasorIm(c.m, c.p), c.im, 1e-5f) << c.p;
  }
  // The conversion is arctan(1)/45 in single precision.
  EXPECT_EQ(degreesToRadians(), std::atan(1.0f) / 45.0f);
  EXPECT_EQ(phasorRe(3.0f, 30.0f), 3.0f * std::cos(30.0f * (std::atan(1.0f) / 45.0f)));
}

TEST(Complex, MagnitudeAndMultiply) {
  EXPECT_FLOAT_EQ(magnitude(3, 4), 5.0f);
  EXPECT_FLOAT_EQ(magnitude(-3, -4), 5.0f);
  EXPECT_EQ(magnitude(0, 0), 0.0f);
  // The squares overflow, the magnitude does not.
  EXPECT_FLOAT_EQ(magnitude(3e20f, 4e20f), 5e20f);
  EXPECT_TRUE(std::isfinite(magnitude(3e38f, 3e38f)));
  EXPECT_TRUE(std::isinf(magnitude(std::numeric_limits<float>::infinity(), 0)));

  ComplexPair z = complexMultiply({1, 2}, {3, -4});
  EXPECT_FLOAT_EQ(z.re, 11.0f);
  EXPECT_FLOAT_EQ(z.im, 2.0f);
  z = complexMultiply({0.5f, 0}, {0, 1});
  EXPECT_FLOAT_EQ(z.re, 0.0f);
  EXPECT_FLOAT_EQ(z.im, 0.5f);
}

}  // namespace
}  // namespace zarb
