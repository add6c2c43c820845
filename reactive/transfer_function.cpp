#include "reactive/transfer_function.h"

#include <cmath>

#include "core/exact/pencil.h"

namespace zarb {

TransferFunction roundedTransferFunction(const ExactPolynomial& num, const ExactPolynomial& den) {
  TransferFunction tf;
  tf.order = std::max(exactDegree(den), 0);
  tf.numDegree = std::max(exactDegree(num), 0);
  tf.num = rounded(num);
  tf.den = rounded(den);
  return tf;
}

namespace {

bool finite(const StateModel& m) {
  if (!std::isfinite(m.d)) return false;
  for (int r = 1; r <= m.order; ++r) {
    if (!std::isfinite(m.b[static_cast<std::size_t>(r)]) || !std::isfinite(m.c[static_cast<std::size_t>(r)]) ||
        !std::isfinite(m.x0[static_cast<std::size_t>(r)]))
      return false;
    for (int c = 1; c <= m.order; ++c)
      if (!std::isfinite(m.a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])) return false;
  }
  return true;
}

// sI - A bordered with (c, -s0) and v: det = det(sI - A), bordered det =
// -(C adj(sI - A) v + s0 det(sI - A)) up to the row scalings.
bool statePencil(const StateModel& model, const StateVector& v, double s0, Pencil& pencil) {
  const int n = model.order;
  PencilProblem p;
  p.size = n;
  p.borderRows = 1;
  p.borderColumns = 1;
  for (int r = 1; r <= n; ++r) {
    p.add(r - 1, r - 1, 1.0, 1.0, 1);
    for (int c = 1; c <= n; ++c) p.add(r - 1, c - 1, -model.a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    p.add(r - 1, n, v[static_cast<std::size_t>(r)]);
    p.add(n, r - 1, model.c[static_cast<std::size_t>(r)]);
  }
  p.add(n, n, -s0);
  return pencil.factor(p) == PencilStatus::Ok;
}

ExactPolynomial numeratorOf(const Pencil& pencil) {
  return dividedBy(pencil.bordered(0, 0), -(mpq_class(pencil.determinant().back()) * pencil.borderScale(0)));
}

}  // namespace

bool computeTransferFunction(const StateModel& model, TransferFunction& tf, RunReport& report) {
  tf = TransferFunction{};
  Pencil pencil;
  if (model.order < 0 || model.order > kMaxStates || !finite(model) || !statePencil(model, model.b, model.d, pencil)) {
    report.add(RunStatus::Singular);
    return false;
  }
  tf = roundedTransferFunction(numeratorOf(pencil), dividedBy(pencil.determinant(), pencil.determinant().back()));
  return true;
}

ExactPolynomial stateNumerator(const StateModel& model, const StateVector& v, double s0) {
  Pencil pencil;
  if (!statePencil(model, v, s0, pencil)) return {};
  return numeratorOf(pencil);
}

}  // namespace zarb
