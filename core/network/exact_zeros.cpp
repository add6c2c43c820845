#include "core/network/exact_zeros.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/exact/fields.h"

namespace zarb {
namespace {

using F = MersenneField;

// A double as the residue of the binary fraction it is (finite).
u64 residueOf(double v) { return residue(v, F{}); }

// a + b i with i^2 = -1.
struct Gauss {
  u64 re = 0, im = 0;
  bool zero() const { return re == 0 && im == 0; }
};
Gauss operator+(Gauss x, Gauss y) { return {F::add(x.re, y.re), F::add(x.im, y.im)}; }
Gauss operator-(Gauss x, Gauss y) { return {F::sub(x.re, y.re), F::sub(x.im, y.im)}; }
Gauss operator*(Gauss x, Gauss y) {
  if (x.im == 0 && y.im == 0) return {F::mul(x.re, y.re), 0};  // DC, and real AC entries
  return {F::sub(F::mul(x.re, y.re), F::mul(x.im, y.im)), F::add(F::mul(x.re, y.im), F::mul(x.im, y.re))};
}
Gauss invert(Gauss x) {
  const u64 n = F::inverse(F::add(F::mul(x.re, x.re), F::mul(x.im, x.im)));  // never 0: -1 is no square mod p
  return {F::mul(x.re, n), F::neg(F::mul(x.im, n))};
}

// The admittance of an element modulo p: DC the exact conductance of the
// stored value (1 / R of a resistance; an infinite one carries nothing), AC
// the double the solution stamps. False where it has no residue.
bool exactAdmittance(const ModelElement& e, const ComplexValue& stamped, Domain domain, Gauss& y) {
  if (domain == Domain::AC) {
    const ComplexValue& a = stamped;
    y = {residueOf(a.re), residueOf(a.im)};
    return true;
  }
  const double v = valueOf(e.value);
  if (powerOfS(e.value.entry) != 0) return false;  // no admittance of DC
  if (e.value.entry != ValueEntry::Reciprocal) {
    if (!std::isfinite(v)) return false;
    y = {residueOf(v), 0};
    return true;
  }
  if (std::isinf(v)) {
    y = {};
    return true;
  }
  if (!std::isfinite(v) || v == 0.0) return false;
  y = {F::inverse(residueOf(v)), 0};
  return true;
}

}  // namespace

void clearExactZeros(const ModelNetwork& net, Domain domain, const DeviceList& list, const SlotMap& map,
                     const NodalSystem& sys, NodalSolution& sol) {
  const int nodes = net.nodeCount;
  // Unknowns: the voltage classes 1..n, then one current per norator; one
  // Kirchhoff equation per node.
  const int n = sys.variableCount;
  std::vector<int> noratorVar(static_cast<std::size_t>(net.elementCount) + 1, 0);
  int size = n;
  for (int k = 1; k <= net.elementCount; ++k)
    if (net.element(k).is(ElementKind::Norator)) noratorVar[static_cast<std::size_t>(k)] = ++size;
  if (size != nodes) return;
  const int w = size + 1;  // the right-hand side is the last column
  std::vector<Gauss> m(static_cast<std::size_t>(nodes * w));
  auto at = [&](int r, int c) -> Gauss& { return m[static_cast<std::size_t>((r - 1) * w + (c - 1))]; };
  auto column = [&](int node) { return node == 0 ? 0 : static_cast<int>(sys.columnClass[static_cast<std::size_t>(node)]); };
  std::vector<Gauss> admittance(static_cast<std::size_t>(net.elementCount) + 1);
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    const int F = e.fromNode, T = e.toNode, qa = column(F), qb = column(T);
    if (e.is(ElementKind::CurrentSource)) {
      const ComplexValue c = sys.elementNumber[static_cast<std::size_t>(k)];
      const Gauss i{residueOf(c.re), residueOf(c.im)};
      if (F) at(F, w) = at(F, w) - i;
      if (T) at(T, w) = at(T, w) + i;
    } else if (e.is(ElementKind::Norator)) {
      const int j = noratorVar[static_cast<std::size_t>(k)];
      if (F) at(F, j) = at(F, j) + Gauss{1, 0};
      if (T) at(T, j) = at(T, j) - Gauss{1, 0};
    } else if (e.is(ElementKind::Admittance)) {
      Gauss y;
      if (!exactAdmittance(e, sys.elementNumber[static_cast<std::size_t>(k)], domain, y)) return;
      admittance[static_cast<std::size_t>(k)] = y;
      // The current y (V(F) - V(T)) leaves F and enters T.
      if (F && qa) at(F, qa) = at(F, qa) + y;
      if (F && qb) at(F, qb) = at(F, qb) - y;
      if (T && qa) at(T, qa) = at(T, qa) - y;
      if (T && qb) at(T, qb) = at(T, qb) + y;
    }
  }
  // Gaussian elimination over the rows not yet used, skipping zero entries
  // (the rows are sparse), then back substitution.
  std::vector<int> order(static_cast<std::size_t>(size) + 1, 0);  // pivot row of each column
  std::vector<bool> used(static_cast<std::size_t>(nodes) + 1, false);
  std::vector<int> nonzero;
  for (int c = 1; c <= size; ++c) {
    // The sparsest candidate row keeps the fill small.
    int p = 0, best = 0;
    for (int r = 1; r <= nodes; ++r) {
      if (used[static_cast<std::size_t>(r)] || at(r, c).zero()) continue;
      int count = 0;
      for (int j = c; j < w; ++j) count += at(r, j).zero() ? 0 : 1;
      if (p == 0 || count < best) {
        p = r;
        best = count;
      }
    }
    if (!p) return;  // singular modulo p: leave the solution as it is
    used[static_cast<std::size_t>(p)] = true;
    order[static_cast<std::size_t>(c)] = p;
    const Gauss inv = invert(at(p, c));
    nonzero.clear();
    for (int j = c; j <= w; ++j)
      if (!at(p, j).zero()) {
        at(p, j) = at(p, j) * inv;
        nonzero.push_back(j);
      }
    for (int r = 1; r <= nodes; ++r) {
      if (used[static_cast<std::size_t>(r)] || at(r, c).zero()) continue;
      const Gauss f = at(r, c);
      for (int j : nonzero) at(r, j) = at(r, j) - f * at(p, j);
    }
  }
  std::vector<Gauss> solution(static_cast<std::size_t>(size) + 1);
  for (int c = size; c >= 1; --c) {
    const int p = order[static_cast<std::size_t>(c)];
    Gauss v = at(p, w);
    for (int j = c + 1; j <= size; ++j)
      if (!at(p, j).zero()) v = v - at(p, j) * solution[static_cast<std::size_t>(j)];
    solution[static_cast<std::size_t>(c)] = v;
  }
  auto value = [&](int variable) { return variable == 0 ? Gauss{} : solution[static_cast<std::size_t>(variable)]; };
  auto clear = [](ComplexValue& v, Gauss x) {
    if (x.re == 0) v.re = 0.0;
    if (x.im == 0) v.im = 0.0;
  };
  auto voltage = [&](int from, int to) { return value(column(from)) - value(column(to)); };
  // Devices that show their own terminal voltage in place of their element's.
  std::vector<int> terminalsOf(static_cast<std::size_t>(net.elementCount) + 1, 0);
  for (int wdg = 1; wdg <= map.slotCount && wdg <= net.elementCount; ++wdg)
    if (net.ownTerminalVoltage[static_cast<std::size_t>(wdg)]) terminalsOf[static_cast<std::size_t>(wdg)] = wdg;
  for (int node = 1; node <= nodes; ++node) clear(sol.nodeVoltage[static_cast<std::size_t>(node)], value(column(node)));
  for (int k = 1; k <= net.elementCount; ++k) {
    const ModelElement& e = net.element(k);
    const Gauss v = voltage(e.fromNode, e.toNode);
    if (const int wdg = terminalsOf[static_cast<std::size_t>(k)]) {
      const Device& winding = list.slot(wdg);
      clear(sol.branchVoltage[static_cast<std::size_t>(k)], voltage(winding.fromNode, winding.toNode));
    } else {
      clear(sol.branchVoltage[static_cast<std::size_t>(k)], v);
    }
    if (e.is(ElementKind::Norator))
      clear(sol.branchCurrent[static_cast<std::size_t>(k)], value(noratorVar[static_cast<std::size_t>(k)]));
    else if (e.is(ElementKind::Admittance))
      clear(sol.branchCurrent[static_cast<std::size_t>(k)], admittance[static_cast<std::size_t>(k)] * v);
  }
}

}  // namespace zarb
