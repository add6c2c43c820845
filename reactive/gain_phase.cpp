#include "reactive/gain_phase.h"

#include <algorithm>
#include <cmath>

namespace zarb {
namespace {

double degrees(double re, double im) {
  if (re == 0.0 && im == 0.0) return 0.0;
  return std::atan2(im, re) * (45.0 / std::atan(1.0));
}

}  // namespace

FrequencyQuantity frequencyQuantityOf(std::string_view code) {
  return code == "F " ? FrequencyQuantity::Gain : FrequencyQuantity::Phase;
}

double gainPhaseAt(const TransferFunction& tf, double frequency, FrequencyQuantity quantity) {
  // On the scaled variable of tf (s itself for every ordinary circuit).
  const double w = std::ldexp(std::fabs(frequency), -tf.frequencyScale);
  double nr = 0.0, ni = 0.0, dr = 0.0, di = 0.0;
  double t = 1.0;  // w^k
  // j^k for k mod 4 = 0, 1, 2, 3
  constexpr double kRe[4] = {1.0, 0.0, -1.0, 0.0};
  constexpr double kIm[4] = {0.0, 1.0, 0.0, -1.0};
  const int degree = std::max(tf.order, tf.numDegree);
  for (int k = 0; k <= degree && k < kPolynomialSize; ++k) {
    const double re = kRe[k % 4], im = kIm[k % 4];
    const double num = tf.num[static_cast<std::size_t>(k)], den = tf.den[static_cast<std::size_t>(k)];
    nr += re * t * num;
    ni += im * num * t;
    dr += re * den * t;
    di += im * den * t;
    t *= w;
  }
  if (quantity == FrequencyQuantity::Gain) {
    double gain = 20.0 * (std::log10(std::hypot(nr, ni)) - std::log10(std::hypot(dr, di)));
    if (tf.numScale != tf.denScale) gain += 20.0 * std::log10(2.0) * static_cast<double>(tf.numScale - tf.denScale);
    return gain;
  }
  double p = degrees(nr, ni) - degrees(dr, di);
  if (p > 180.0) p -= 360.0;
  if (p < -180.0) p += 360.0;
  return p;
}

}  // namespace zarb
