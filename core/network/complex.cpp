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
  const double squares = re * re + im * im;
  if (squares >= std::numeric_limits<double>::min() && !std::isinf(squares)) return std::sqrt(squares);
  if (std::isinf(re) || std::isinf(im) || std::isnan(squares) || (re == 0.0 && im == 0.0)) return std::sqrt(squares);
  // Only the squares left the range (overflow, or underflow that would lose
  // the digits or the whole value): the parts scaled by a power of two, exactly.
  const int e = std::ilogb(std::fmax(std::fabs(re), std::fabs(im)));
  const double r = std::scalbn(re, -e), i = std::scalbn(im, -e);
  const double scaled = std::scalbn(std::sqrt(r * r + i * i), e);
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
