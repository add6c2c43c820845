#include "core/network/complex.h"

#include <cmath>
#include <limits>

namespace zarb {

double degreesToRadians() { return std::atan(1.0) / 45.0; }

namespace {

// cos and sin of p degrees; exact where p is a multiple of 90 degrees.
double cosineOfDegrees(double p) {
  if (std::isfinite(p) && std::fmod(p, 90.0) == 0.0) {
    constexpr double kCos[] = {1.0, 0.0, -1.0, 0.0};
    return kCos[static_cast<std::size_t>(std::fmod(std::fabs(p) / 90.0, 4.0))];
  }
  return std::cos(p * degreesToRadians());
}

double sineOfDegrees(double p) {
  if (std::isfinite(p) && std::fmod(p, 90.0) == 0.0) return cosineOfDegrees(p - 90.0);
  return std::sin(p * degreesToRadians());
}

}  // namespace

double phasorRe(double m, double p) { return m * cosineOfDegrees(p); }

double phasorIm(double m, double p) { return m * sineOfDegrees(p); }

double magnitude(double re, double im) {
  double m = std::sqrt(re * re + im * im);
  if (!std::isinf(m) || std::isinf(re) || std::isinf(im)) return m;
  // Only the squares overflowed: scale by the larger part.
  double big = std::fmax(std::fabs(re), std::fabs(im));
  double r = re / big;
  double i = im / big;
  double scaled = big * std::sqrt(r * r + i * i);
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
