#include "reactive/transfer_function.h"

#include <algorithm>
#include <cmath>

#include "core/exact/pencil.h"

namespace zarb {

namespace {

// Whether every coefficient of p rounds to a normal double or is 0.
bool fitsDoubles(const ExactPolynomial& p) {
  for (const mpq_class& c : p)
    if (c != 0 && !std::isnormal(ratioToDouble(c))) return false;
  return true;
}

// The power of two that centres the binary exponents of p's nonzero
// coefficients, on the scaled variable of exponent t.
long centreExponent(const ExactPolynomial& p, int t) {
  long low = 0, high = 0;
  bool any = false;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] == 0) continue;
    const long e = binaryExponent(p[k]) + static_cast<long>(t) * static_cast<long>(k);
    low = any ? std::min(low, e) : e;
    high = any ? std::max(high, e) : e;
    any = true;
  }
  return any ? low + (high - low) / 2 : 0;
}

}  // namespace

TransferFunction roundedTransferFunction(const ExactPolynomial& num, const ExactPolynomial& den) {
  TransferFunction tf;
  tf.order = std::max(exactDegree(den), 0);
  tf.numDegree = std::max(exactDegree(num), 0);
  tf.exactNum = trimmed(num);
  tf.exactDen = trimmed(den);
  if (fitsDoubles(num) && fitsDoubles(den)) {
    tf.num = rounded(num);
    tf.den = rounded(den);
    return tf;
  }
  // The poles' size sets the scale of the variable (the zeros' when there
  // are no poles), each polynomial its own power of two.
  tf.frequencyScale = tf.order > 0 ? rootScaleExponent(den) : tf.numDegree > 0 ? rootScaleExponent(num) : 0;
  tf.numScale = centreExponent(num, tf.frequencyScale);
  tf.denScale = centreExponent(den, tf.frequencyScale);
  tf.num = rounded(scaled(num, tf.frequencyScale, tf.numScale));
  tf.den = rounded(scaled(den, tf.frequencyScale, tf.denScale));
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
