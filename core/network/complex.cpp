/*
 * Converts between phasors in degrees and real and imaginary parts, and multiplies complex values,
 * all without shared state.
 */
#include "core/network/complex.h"

#include <cmath>
#include <limits>

namespace zarb {

double degreesToRadians() { return std::atan(1.0) / 45.0; }

double phasorRe(double m, double p) { return m * std::cos(p * degreesToRadians()); }

double phasorIm(double m, double p) { return m * std::sin(p * degreesToRadians()); }

double magnitude(double re, double im) {
  double m = std::sqrt(re * re + im * im);
  if (!std::isinf(m) || std::isinf(re) || std::isinf(im)) return m;
  // Only the squares overflowed: scale by the larger part.
  double big = std::fmax(std::fabs(re), std::fabs(im));
  // With parts 3e200 and 4e200 the ratios are 0.75 and 1, their root is 1.25 and the result 5e200.
  double r = re / big;
  double i = im / big;
  double scaled = big * std::sqrt(r * r + i * i);
  // Finite parts whose true magnitude exceeds the double range give the largest double.
  return std::isinf(scaled) ? std::numeric_limits<double>::max() : scaled;
}

double phaseDegrees(double re, double im) {
  if (re == 0.0 && im == 0.0) return 0.0;
  return std::atan2(im, re) * (45.0 / std::atan(1.0));
}

ComplexValue complexMultiply(ComplexValue a, ComplexValue b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

}  // namespace zarb
