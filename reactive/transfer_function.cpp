#include "reactive/transfer_function.h"

namespace zarb {

int polynomialDegree(const Polynomial& p) {
  for (int k = kPolynomialSize - 1; k > 0; --k)
    if (p[static_cast<std::size_t>(k)] != 0.0) return k;
  return 0;
}

bool computeTransferFunction(const StateModel&, Program, TransferFunction& tf, AdjugateTerms& terms,
                             ReactiveReport& report) {
  tf = TransferFunction{};
  tf.den[0] = 1.0;
  terms = AdjugateTerms{};
  return !report.aborted();
}

Polynomial numeratorPolynomial(const StateModel&, const TransferFunction&, const AdjugateTerms&, const StateVector&,
                               double) {
  return {};
}

}  // namespace zarb
