// An exact complex value as magnitude and angle, each rounded once: the
// magnitude and phase columns of the AC program's tables.
#pragma once

#include <gmpxx.h>

namespace zarb {

struct Polar {
  double magnitude = 0.0;
  double phase = 0.0;  // degrees, in (-180, 180]; 0 for the value 0
};

// |z| and the angle of z = (re + i im) / den (den > 0), each the exact value
// rounded to the nearest double (MPFR, to as many bits as the rounding needs).
Polar exactPolar(const mpz_class& re, const mpz_class& im, const mpz_class& den);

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
