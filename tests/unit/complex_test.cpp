#include "core/network/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarb {
namespace {

TEST(Complex, PhaseDegreesInEveryQuadrant) {
  struct Case {
    double re, im, degrees;
  };
  // The last row has a negative zero as real part: a bare std::atan2(0.0, -0.0) gives pi, which
  // would make this row 180 instead of 0.
  const Case cases[] = {
      {0, 0, 0},      {-1, 0, 180},    {0, -1, -90},   {1, 1, 45},    {1, 0, 0},
      {0, 2, 90},     {-1, 1, 135},    {-1, -1, -135}, {3, -3, -45},  {-0.0, 0.0, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(phaseDegrees(c.re, c.im), c.degrees, 1e-12) << c.re << " " << c.im;
  // The four of the table come out exactly.
  EXPECT_EQ(phaseDegrees(0.0, 0.0), 0.0);
  EXPECT_EQ(phaseDegrees(-1.0, 0.0), 180.0);
  EXPECT_EQ(phaseDegrees(0.0, -1.0), -90.0);
  EXPECT_EQ(phaseDegrees(1.0, 1.0), 45.0);
}

TEST(Complex, PhasorsFromMagnitudeAndDegrees) {
  struct Case {
    double m, p, re, im;
  };
  const Case cases[] = {
      {10, 90, 0, 10}, {10, 0, 10, 0}, {2, 180, -2, 0}, {1, -90, 0, -1}, {2, 60, 1, 1.7320508075688772}, {0, 45, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(phasorRe(c.m, c.p), c.re, 1e-12) << c.p;
    EXPECT_NEAR(phasorIm(c.m, c.p), c.im, 1e-12) << c.p;
  }
  // The conversion is arctan(1)/45 in double precision.
  EXPECT_EQ(degreesToRadians(), std::atan(1.0) / 45.0);
  EXPECT_EQ(phasorRe(3.0, 30.0), 3.0 * std::cos(30.0 * (std::atan(1.0) / 45.0)));
}

TEST(Complex, MagnitudeAndMultiply) {
  EXPECT_DOUBLE_EQ(magnitude(3, 4), 5.0);
  EXPECT_DOUBLE_EQ(magnitude(-3, -4), 5.0);
  EXPECT_EQ(magnitude(0, 0), 0.0);
  // The squares overflow, the magnitude does not.
  EXPECT_DOUBLE_EQ(magnitude(3e200, 4e200), 5e200);
  EXPECT_TRUE(std::isfinite(magnitude(1e308, 1e308)));
  EXPECT_TRUE(std::isinf(magnitude(std::numeric_limits<double>::infinity(), 0)));
  // The squares underflow, the magnitude does not: a residue of a zarbtr term
  // (twice it printed as 0.00) and one whose square is the smallest subnormal
  // (printed 5% high).
  EXPECT_DOUBLE_EQ(magnitude(3e-200, 4e-200), 5e-200);
  EXPECT_EQ(magnitude(-4.9019766255468833e-190, 1.8938121934633401e-242), 4.9019766255468833e-190);
  EXPECT_EQ(magnitude(-2.109260442419341e-162, -4.4990677700921616e-186), 2.109260442419341e-162);
  EXPECT_EQ(magnitude(0, -std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::denorm_min());

  ComplexValue z = complexMultiply({1, 2}, {3, -4});
  EXPECT_DOUBLE_EQ(z.re, 11.0);
  EXPECT_DOUBLE_EQ(z.im, 2.0);
  z = complexMultiply({0.5, 0}, {0, 1});
  EXPECT_DOUBLE_EQ(z.re, 0.0);
  EXPECT_DOUBLE_EQ(z.im, 0.5);
}

}  // namespace
}  // namespace zarb
