/*
 * Appends exact digits to the solution, keyed by element and printed value, for nonzero values
 * whose rounded double mayPrintOtherwise flags.
 */
#include "core/network/exact_digits.h"

#include "core/exact/exact_decimal.h"

namespace zarb {
namespace {

void note(NodalSolution& solution, int k, PrintedValue value, const DecimalReal& digits) {
  solution.exactDigits.push_back({static_cast<std::int16_t>(k), value, digits});
}

}  // namespace

void noteExactDigits(NodalSolution& solution, int k, PrintedValue value, double rounded, const mpz_class& a,
                     const mpz_class& den) {
  if (a == 0 || !mayPrintOtherwise(rounded)) return;
  mpq_class q(a, den);
  // GMP's rational arithmetic needs lowest terms and a positive denominator: 6 / -4 becomes -3 /
  // 2.
  q.canonicalize();
  note(solution, k, value, decimalOf(q));
}

// Turning keeps the magnitude, so only the phase takes turn: 3 + 4i over 2 has magnitude 2.5.
void noteExactDigits(NodalSolution& solution, int k, bool current, const Polar& rounded, const mpz_class& re,
                     const mpz_class& im, const mpz_class& den, const mpq_class& turn) {
  if (re == 0 && im == 0) return;
  if (mayPrintOtherwise(rounded.magnitude))
    note(solution, k, current ? PrintedValue::CurrentMagnitude : PrintedValue::VoltageMagnitude,
         decimalOfRoot(re * re + im * im, den));
  // The phase 0 of every positive real value needs no digits.
  if (rounded.phase == 0 || !mayPrintOtherwise(rounded.phase)) return;
  // A positive den does not alter the angle, so it is left out here.
  mpq_class degrees;
  note(solution, k, current ? PrintedValue::CurrentPhase : PrintedValue::VoltagePhase,
       rationalAngle(re, im, turn, degrees) ? decimalOf(degrees) : angleDigits(re, im, turn));
}

}  // namespace zarb
