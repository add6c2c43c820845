#include "core/network/solve_linear.h"

#include "core/network/nodal.h"

namespace zarb {

// The form of the DC and AC nodal solutions is built once here.
template LinearStatus solveLinear(LinearSystem<double, kNodalEquationLimit>&, int, RightHandSides);

}  // namespace zarb
