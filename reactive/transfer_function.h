// The transfer function N(s)/D(s) of a state model: D(s) = det(sI - A) and
// N(s) = C adj(sI - A) B + D det(sI - A), by the Faddeev-LeVerrier recurrence.
// For order 2 and more with an invertible A the upper half of the coefficients
// comes from the recurrence on A and the lower half from the recurrence on
// A^-1, each half from the matrix for which it comes early, where the
// recurrence is still accurate.
#pragma once

#include <array>

#include "core/circuit/device_catalog.h"
#include "reactive/reactive_messages.h"
#include "reactive/state_model.h"

namespace zarb {

inline constexpr int kPolynomialSize = 12;
using Polynomial = std::array<double, kPolynomialSize>;  // ascending: [k] multiplies s^k

// den is monic (den[order] = 1) and num[order] = D; every entry above order is 0.
struct TransferFunction {
  int order = 0;
  Polynomial num{};
  Polynomial den{};
};

// What numeratorPolynomial needs of the run: the recurrence matrices of A
// (direct[p] = M_p; M_0 = I is implicit) and, on the split route, those of
// A^-1 (inverse[p]), A^-1 itself and det(-A), which brings the A^-1 half to
// scale. The ...Bound matrices are the same recurrences run on |A| (|A^-1|):
// the size of the terms each entry sums, against which rounding residue is
// told from a true value.
struct AdjugateTerms {
  int order = 0;
  bool split = false;        // the lower coefficients come from A^-1
  int directSteps = 0;       // M_1 .. M_directSteps are held
  int inverseSteps = 0;      // N_1 .. N_inverseSteps are held (split only)
  std::array<StateMatrix, kMaxStates> direct{};
  std::array<StateMatrix, kMaxStates> directBound{};
  std::array<StateMatrix, kMaxStates> inverse{};
  std::array<StateMatrix, kMaxStates> inverseBound{};
  StateMatrix stateInverse{};
  double determinant = 0.0;  // det(-A) = den[0] (split only)
};

// The degree of p: the highest index with a nonzero coefficient (0 for a constant or 0).
int polynomialDegree(const Polynomial& p);

// Computes tf (and the terms the transient numerators need) from the state
// model; both programs take the same route: no recurrence at order 0, the
// plain one at order 1 or with a singular A, else the split. A coefficient
// within the rounding error of its computation is an exact zero and is
// stored as 0. A state model or result that is not finite adds "Could not
// solve system" (transfer function) or "No solution found" (transient) to
// the report and returns false.
bool computeTransferFunction(const StateModel& model, Program program, TransferFunction& tf,
                             AdjugateTerms& terms, ReactiveReport& report);

// C adj(sI - A) v + s0 det(sI - A), ascending, from the terms of the same run;
// with (b, d) it is tf.num, with (x0, 0) the transient zero-input numerator.
// The result is complete (no caller clearing needed); entries above order are 0.
Polynomial numeratorPolynomial(const StateModel& model, const TransferFunction& tf, const AdjugateTerms& terms,
                               const StateVector& v, double s0);

}  // namespace zarb
