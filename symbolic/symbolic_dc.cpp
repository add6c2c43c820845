/*
 * Solves a DC network once for the whole list of devices and gives each voltage and current as a
 * ratio of polynomials in the element symbols. Device i of the list gets two borders on the matrix
 * of equations, 2i for its voltage and 2i + 1 for its current. One call then yields the common
 * determinant and the bordered ones, and each formula is a bordered one over the common one, in
 * lowest terms.
 */
#include "symbolic/symbolic_dc.h"

#include <optional>

#include "symbolic/bordered_determinants.h"
#include "symbolic/network_equations.h"

namespace zarb {

SymbolicStatus symbolicDc(const ModelNetwork& network, const DeviceList& list, const ElementValues& values,
                          const std::vector<int>& devices, SymbolicBudget& budget, std::vector<DeviceFormulas>& out) {
  out.clear();
  const GiNaC::symbol s("s");  // DC: no state, no s
  const NetworkEquations eq(network, NetworkDrive{true, 0}, values, s);
  if (!eq.valid()) return SymbolicStatus::Singular;
  // Device numbers start at 1, so the last one is the size less one; an empty vector gives -1 and
  // every k is refused.
  const int ownVoltages = static_cast<int>(network.ownTerminalVoltage.size()) - 1;
  BorderedMatrix matrix = eq.matrix(2 * static_cast<int>(devices.size()));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const int k = devices[i];
    if (k < 1 || k > list.deviceCount || k > network.elementCount || k > ownVoltages) return SymbolicStatus::Singular;
    const int v = 2 * static_cast<int>(i), c = v + 1;
    const ModelElement& e = network.element(k);
    // A VCS or CCS shows its own terminals' voltage: its principal element
    // ends on an internal node.
    const Device& d = list.slot(k);
    const bool ownNodes = network.ownTerminalVoltage[static_cast<std::size_t>(k)];
    eq.addVoltage(matrix, v, ownNodes ? d.fromNode : e.fromNode, ownNodes ? d.toNode : e.toNode);
    // The current is written by element kind; a kind not named here adds nothing to border c.
    if (e.is(ElementKind::Admittance))
      eq.addVoltage(matrix, c, e.fromNode, e.toNode, eq.admittance(e.value));
    else if (e.is(ElementKind::Norator))
      eq.addNoratorCurrent(matrix, c, k);
    else if (e.is(ElementKind::CurrentSource))
      eq.addConstant(matrix, c, values.stored(e.value));
  }

  BorderedDeterminants dets;
  switch (borderedDeterminants(std::move(matrix), budget, dets)) {
    case DeterminantStatus::Ok: break;
    case DeterminantStatus::Singular: return SymbolicStatus::Singular;
    case DeterminantStatus::OverBudget: return SymbolicStatus::OverBudget;
  }
  auto quantity = [&](const GiNaC::ex& bordered) {
    return lowestTerms(GiNaC::expand(NetworkEquations::quantity(bordered)), dets.det, values, budget);
  };
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const std::optional<Ratio> v = quantity(dets.bordered[2 * i]), c = quantity(dets.bordered[2 * i + 1]);
    // Devices already done stay in out, so the list is complete only with Ok.
    if (!v || !c) return SymbolicStatus::OverBudget;
    out.push_back({devices[i], *v, *c});
  }
  return SymbolicStatus::Ok;
}

}  // namespace zarb
