/*
 * Derives N(s) and D(s) from one bordered determinant, checks them against the numeric engine and
 * reads the standard parameters off them. The output is the single border of the network's matrix.
 * symbolicTransfer keeps the raw determinants beside the normalised coefficients:
 * agreesWithNumbers works on the raw ones, standardParameters on the coefficients.
 */
#include "symbolic/symbolic_transfer.h"

#include "symbolic/bordered_determinants.h"
#include "symbolic/network_equations.h"

namespace zarb {
namespace {

using GiNaC::ex;

// Goes through decimal strings, so a value such as 1/3 stays exact and never passes through a
// double.
GiNaC::numeric exactOf(const mpq_class& q) {
  return GiNaC::numeric(q.get_num().get_str().c_str()) / GiNaC::numeric(q.get_den().get_str().c_str());
}

}  // namespace

SymbolicStatus symbolicTransfer(const ModelNetwork& m, int outputElement, int outputKind, const ElementValues& values,
                                const GiNaC::symbol& s, SymbolicBudget& budget, SymbolicTransfer& out) {
  out = SymbolicTransfer{};
  const NetworkEquations eq(m, NetworkDrive{false, m.inputElement}, values, s);
  if (!eq.valid() || outputElement < 1 || outputElement > m.elementCount) return SymbolicStatus::Singular;
  BorderedMatrix matrix = eq.matrix(1);

  const int o = outputElement;
  const ModelElement& e = m.element(o);
  // Any outputKind other than 1 is read as the current.
  if (outputKind == 1) {
    eq.addVoltage(matrix, 0, e.fromNode, e.toNode);
  } else if (e.is(ElementKind::Admittance)) {
    eq.addVoltage(matrix, 0, e.fromNode, e.toNode, eq.admittance(e.value));
  } else if (e.is(ElementKind::Norator)) {
    eq.addNoratorCurrent(matrix, 0, o);
  } else if (e.is(ElementKind::CurrentSource) && e.driveState >= 1 && e.driveState <= m.stateCount) {
    eq.addState(matrix, 0, e.driveState);
  } else if (e.is(ElementKind::CurrentSource) && o == m.inputElement) {
    eq.addConstant(matrix, 0, 1);
  }

  BorderedDeterminants d;
  switch (borderedDeterminants(std::move(matrix), budget, d)) {
    case DeterminantStatus::Ok: break;
    case DeterminantStatus::Singular: return SymbolicStatus::Singular;
    case DeterminantStatus::OverBudget: return SymbolicStatus::OverBudget;
  }
  // GiNaC's degree and coeff need the powers of s collected, hence the expansion first.
  out.detPolynomial = GiNaC::expand(d.det);
  out.numPolynomial = GiNaC::expand(NetworkEquations::quantity(d.bordered[0]));
  const int n = out.detPolynomial.degree(s);
  // Both polynomials are divided by this one coefficient, which keeps N/D unchanged: D = 2Cs + 2G
  // gives den = {G/C, 1}.
  const ex lead = out.detPolynomial.coeff(s, n);
  for (int k = 0; k <= n; ++k) {
    const std::optional<Ratio> c = lowestTerms(out.detPolynomial.coeff(s, k), lead, values, budget);
    if (!c) return SymbolicStatus::OverBudget;
    out.den.push_back(*c);
  }
  // GiNaC gives the zero polynomial degree 0; -1 skips the loop and leaves num empty.
  const int numDegree = out.numPolynomial.is_zero() ? -1 : out.numPolynomial.degree(s);
  for (int k = 0; k <= numDegree; ++k) {
    const std::optional<Ratio> c = lowestTerms(out.numPolynomial.coeff(s, k), lead, values, budget);
    if (!c) return SymbolicStatus::OverBudget;
    out.num.push_back(*c);
  }
  while (!out.num.empty() && out.num.back().isZero()) out.num.pop_back();
  return budget.inTime() ? SymbolicStatus::Ok : SymbolicStatus::OverBudget;
}

bool agreesWithNumbers(const SymbolicTransfer& t, const ElementValues& values, const GiNaC::symbol& s,
                       const ExactPolynomial& num, const ExactPolynomial& den) {
  auto valued = [&](const ex& p) {
    return GiNaC::expand(p.subs(values.storedValues()));
  };
  const ex det = valued(t.detPolynomial), numerator = valued(t.numPolynomial);
  if (det.is_zero() || den.empty()) return false;
  const int n = det.degree(s);
  // Taken after the values are in, since they may cancel the symbolic leading term: (a - b)s^2 + s
  // with a = b has degree 1, and den must then hold two coefficients.
  const ex lead = det.coeff(s, n);
  if (static_cast<int>(den.size()) != n + 1) return false;
  for (int k = 0; k <= n; ++k)
    if (!(det.coeff(s, k) / lead - exactOf(den[static_cast<std::size_t>(k)])).is_zero()) return false;
  const int m = numerator.is_zero() ? -1 : numerator.degree(s);
  if (static_cast<int>(num.size()) != m + 1) return false;
  for (int k = 0; k <= m; ++k)
    if (!(numerator.coeff(s, k) / lead - exactOf(num[static_cast<std::size_t>(k)])).is_zero()) return false;
  return true;
}

std::optional<StandardParameters> standardParameters(const SymbolicTransfer& t, const ElementValues& values,
                                                     SymbolicBudget& budget) {
  const int n = t.order();
  if (n != 1 && n != 2) return std::nullopt;
  StandardParameters p;
  p.order = n;
  const Ratio& a0 = t.den[0];
  const Ratio n0 = t.num.empty() ? Ratio{} : t.num[0];
  if (!a0.isZero()) {
    p.gainAtZero = quotient(n0, a0, values, budget);
    if (!p.gainAtZero) return std::nullopt;
  }
  // D is monic, so at equal degree the gain is N's last coefficient: 3s / (s + 2) gives 3. A
  // higher degree of N leaves it empty.
  if (static_cast<int>(t.num.size()) <= n + 1)
    p.gainAtInfinity = static_cast<int>(t.num.size()) == n + 1 ? t.num.back() : Ratio{};
  // Turning a0 over is allowed only because it is not zero.
  if (n == 1 && !a0.isZero()) p.timeConstant = Ratio{a0.den, a0.num};
  if (n == 2 && !a0.isZero()) {
    // For s^2 + 2s + 9 this keeps 9 and 1/2, so Q = 3/2.
    p.omega0Squared = a0;
    if (const Ratio& a1 = t.den[1]; !a1.isZero()) p.qOverOmega0 = Ratio{a1.den, a1.num};
  }
  return p;
}

}  // namespace zarb
