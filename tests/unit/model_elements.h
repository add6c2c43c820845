// Modelled elements as the tests write them: a three-letter code and the
// element's number as the solutions take it.
#pragma once

#include <cmath>
#include <string>

#include "core/devices/model_network.h"

namespace zarb::test {

// "CS ", "RES" (a conductance or resistance), "CAP" (s C), "IND" (1 / (s L)),
// "NUL", "NOR", or "   " for an element that takes no part.
inline std::string elementCode(const ModelElement& e) {
  switch (e.kind) {
    case ElementKind::None: return "   ";
    case ElementKind::CurrentSource: return "CS ";
    case ElementKind::Nullator: return "NUL";
    case ElementKind::Norator: return "NOR";
    case ElementKind::Admittance: break;
  }
  switch (e.value.entry) {
    case ValueEntry::TimesS: return "CAP";
    case ValueEntry::ReciprocalOverS: return "IND";
    default: return "RES";
  }
}

// The element's value with its rule applied to the stored number, s left
// out: a resistance (1 / v of a conductance), a current, a rate factor.
inline double elementNumber(const ModelElement& e) {
  const double v = valueOf(e.value);
  const bool conductance = e.kind == ElementKind::Admittance && e.value.entry == ValueEntry::AsIs;
  const bool reciprocalFactor = e.rateState != 0 && e.value.entry == ValueEntry::ReciprocalTimesS;
  return conductance || reciprocalFactor ? 1.0 / v : v;
}

inline std::string describeElement(const ModelElement& e) {
  return elementCode(e) + "(" + std::to_string(e.fromNode) + "," + std::to_string(e.toNode) + ") " +
         std::to_string(elementNumber(e)) + " d" + std::to_string(e.driveState) + " r" + std::to_string(e.rateState);
}

}  // namespace zarb::test
