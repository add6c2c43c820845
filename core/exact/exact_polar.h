// An exact complex value as magnitude and angle, each rounded once: the
// magnitude and phase columns of the AC program's tables.
#pragma once

#include <gmpxx.h>

#include "core/exact/decimal_real.h"

namespace zarb {

struct Polar {
  double magnitude = 0.0;
  double phase = 0.0;  // degrees, in (-180, 180]; 0 for the value 0
};

// |z| and the angle of z = (re + i im) / den (den > 0), each the exact value
// rounded to the nearest double (MPFR, to as many bits as the rounding needs).
Polar exactPolar(const mpz_class& re, const mpz_class& im, const mpz_class& den);

// The angle of re + i im turned by `turn` (a rational in [0, 90)), in degrees
// in (-180, 180], where it is rational: where re + i im lies on an axis or a
// diagonal. Elsewhere its tangent im / re is rational and not 0 or +-1, so
// the angle is no rational multiple of 180 degrees (Niven's theorem), and
// turned by a rational angle it is no decimal either: the angle of the
// tables is never a decimal tie there.
bool rationalAngle(const mpz_class& re, const mpz_class& im, const mpq_class& turn, mpq_class& degrees);

// The digits of that angle where it is not rational (an irrational number
// of degrees), for a double that lies too near a decimal tie to print its
// digits (as DecimalReal has them: cut, inexact).
DecimalReal angleDigits(const mpz_class& re, const mpz_class& im, const mpq_class& turn);

// z = (re + i im) / den turned by `degrees`, a rational in [0, 90) (the phase
// that a source's quarter turns leave): its parts and polar form, each the
// exact value rounded once. A part is 0 exactly where it is (cos and sin of a
// rational angle other than 0 and 45 degrees have an irrational ratio).
struct TurnedValue {
  double re = 0.0, im = 0.0;
  Polar polar;
};
TurnedValue exactTurned(const mpz_class& re, const mpz_class& im, const mpz_class& den, const mpq_class& degrees);

}  // namespace zarb
