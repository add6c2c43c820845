// Transfer functions N(s)/D(s) of the reactive programs, exact and rounded:
// the engine (state_model.h) finds them as determinants of the circuit's
// s-domain equations; this header also gives the transfer function of a
// state model x' = A x + B u, y = C x + D u, by the same exact route.
#pragma once

#include <gmpxx.h>

#include <array>
#include <vector>

#include "core/exact/exact_polynomial.h"
#include "core/network/run_report.h"
#include "reactive/state_model.h"

namespace zarb {


// den is monic (den[order] = 1); num may reach above order (an improper
// transfer function, such as the current of a capacitor across the input
// source). Every entry above its degree is 0. Each coefficient is the exact
// rational rounded once to the nearest double, so an exact zero is 0.
// Where a coefficient does not fit the doubles (beyond their range, or among
// the subnormal numbers), both polynomials are held on the scaled variable
// s = 2^frequencyScale z, each over a power of two of its own:
// N(s) = 2^numScale sum num[k] z^k, D(s) = 2^denScale sum den[k] z^k (den then
// is monic no more). The three scales are 0 for every other circuit.
struct TransferFunction {
  int order = 0;      // degree of D: the number of independent states
  int numDegree = 0;  // degree of N (0 for a constant or for N = 0)
  Polynomial num{};
  Polynomial den{};
  int frequencyScale = 0;
  long numScale = 0;
  long denScale = 0;
  // The same polynomials exactly, which the gain and phase are taken from.
  ExactPolynomial exactNum;
  ExactPolynomial exactDen;
};


// tf from exact N and monic D, scaled where a coefficient needs it.
TransferFunction roundedTransferFunction(const ExactPolynomial& num, const ExactPolynomial& den);

// The transfer function of a state model, exactly: D(s) = det(sI - A) and
// N(s) = C adj(sI - A) B + D det(sI - A), with the entries of the model taken
// as the exact rationals they hold. A model that is not finite, or not of an
// order 0 to 10, adds Singular.
bool computeTransferFunction(const StateModel& model, TransferFunction& tf, RunReport& report);

// C adj(sI - A) v + s0 det(sI - A), exactly: with (b, d) the numerator of the
// transfer function, with (x0, 0) that of the zero-input response.
ExactPolynomial stateNumerator(const StateModel& model, const StateVector& v, double s0);

}  // namespace zarb
