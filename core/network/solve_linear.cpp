#include "core/network/solve_linear.h"

#include "core/network/nodal.h"

namespace zarb {

// The single-precision form of the DC and AC programs is built once here.
template LinearStatus solveLinear(LinearSystem<float, kNodalEquationLimit>&, int, RightHandSides);

}  // namespace zarb
