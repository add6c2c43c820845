// A state model x' = A x + B u, y = C x + D u, and the state vectors: what a
// circuit's analysis can be compared with, and the engine's capacity in
// states.
#pragma once

#include <array>

namespace zarb {

inline constexpr int kMaxStates = 10;  // transfer function; the transient program takes 9

// Indexed by state number, from 1.
using StateVector = std::array<double, kMaxStates + 1>;
using StateMatrix = std::array<std::array<double, kMaxStates + 1>, kMaxStates + 1>;  // [row][column], from 1

// x' = A x + B u, y = C x + D u, every index from 1; entries beyond order are 0.
struct StateModel {
  int order = 0;
  StateVector x0{};  // initial state (transient)
  StateMatrix a{};   // a[m][s]: rate of change of state m per unit of state s
  StateVector b{};   // b[m]: rate of change of state m per unit input
  StateVector c{};   // c[s]: output per unit of state s
  double d = 0.0;    // output per unit input
};

}  // namespace zarb
