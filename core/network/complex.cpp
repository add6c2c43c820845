#include "core/network/complex.h"

#include <cmath>
#include <limits>

namespace zarb {

float degreesToRadians() { return std::atan(1.0f) / 45.0f; }

float phasorRe(float m, float p) { return m * std::cos(p * degreesToRadians()); }

float phasorIm(float m, float p) { return m * std::sin(p * degreesToRadians()); }

float magnitude(float re, float im) {
  float m = std::pow(re * re + im * im, 0.5f);
  if (!std::isinf(m) || std::isinf(re) || std::isinf(im)) return m;
  // Only the squares overflowed: scale by the larger part.
  float big = std::fmax(std::fabs(re), std::fabs(im));
  float r = re / big;
  float i = im / big;
  float scaled = big * std::pow(r * r + i * i, 0.5f);
  return std::isinf(scaled) ? std::numeric_limits<float>::max() : scaled;
}

float phaseDegrees(float re, float im) {
  if (re == 0.0f && im == 0.0f) return 0.0f;
  return std::atan2(im, re) * (45.0f / std::atan(1.0f));
}

ComplexPair complexMultiply(ComplexPair a, ComplexPair b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

}  // namespace zarb
