// The transient program's input signal. It is saved with every device of a
// transient circuit file, so the record lives with the circuit model.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zarb {

struct ComplexPair {
  float re = 0.0f;
  float im = 0.0f;
  bool operator==(const ComplexPair&) const = default;
};

struct InputFunction {
  std::int16_t inputKind = 1;  // 1 impulse, 2 step, 3 ramp, 4 cosine
  float inputParam1 = 0.0f;    // magnitude, slope or peak-to-peak magnitude
  float inputParam2 = 0.0f;    // cosine frequency, rad/sec
  float inputParam3 = 0.0f;    // cosine phase, degrees
  std::int16_t inputPoleCount = 0;
  std::array<ComplexPair, 2> inputPoles{};
  std::array<float, 3> inputNumerator{1.0f, 0.0f, 0.0f};    // Un(1..3), ascending powers of s
  std::array<float, 3> inputDenominator{1.0f, 0.0f, 0.0f};  // Ud(1..3)
  bool operator==(const InputFunction&) const = default;
};

// Whether every real of the record is a finite number (a circuit file holds
// no other).
inline bool isFinite(const InputFunction& f) {
  bool finite = std::isfinite(f.inputParam1) && std::isfinite(f.inputParam2) && std::isfinite(f.inputParam3);
  for (const ComplexPair& pole : f.inputPoles) finite = finite && std::isfinite(pole.re) && std::isfinite(pole.im);
  for (std::size_t i = 0; i < 3; ++i)
    finite = finite && std::isfinite(f.inputNumerator[i]) && std::isfinite(f.inputDenominator[i]);
  return finite;
}

// The default input: a unit impulse. The three parameters keep their values.
inline void setUnitImpulse(InputFunction& f) {
  f.inputKind = 1;
  f.inputNumerator = {1.0f, 0.0f, 0.0f};
  f.inputDenominator = {1.0f, 0.0f, 0.0f};
  f.inputPoleCount = 0;
  f.inputPoles = {};
}

// A step (kind 2, M/s) or a ramp (kind 3, S/s^2): poles at the origin.
inline void setPowerInput(InputFunction& f, std::int16_t kind, float value) {
  setUnitImpulse(f);
  f.inputParam1 = value;
  f.inputKind = kind;
  f.inputPoleCount = static_cast<std::int16_t>(kind - 1);
  f.inputNumerator = {value, 0.0f, 0.0f};
  f.inputDenominator = {0.0f, 0.0f, 0.0f};
  f.inputDenominator[static_cast<std::size_t>(kind - 1)] = 1.0f;
}

// A cos(w t + phase degrees): (s A cos(phase') - A w sin(phase')) / (s^2 + w^2).
inline void setCosineInput(InputFunction& f, float a, float w, float phaseDegrees) {
  setUnitImpulse(f);
  f.inputParam1 = a;
  f.inputParam2 = w;
  f.inputParam3 = phaseDegrees;
  const float phase = 4.0f * std::atan(1.0f) * phaseDegrees / 180.0f;
  f.inputKind = 4;
  f.inputPoleCount = 2;
  f.inputPoles = {ComplexPair{0.0f, w}, ComplexPair{0.0f, -w}};
  f.inputNumerator = {-a * w * std::sin(phase), a * std::cos(phase), 0.0f};
  f.inputDenominator = {w * w, 0.0f, 1.0f};
}

// The transform and poles as the kind and the parameters give them. A circuit
// file stores both; the parameters are what the plot and the dialogue show, so
// a load takes the transform from them.
inline void setTransformFromParameters(InputFunction& f) {
  switch (f.inputKind) {
    case 2:
    case 3: setPowerInput(f, f.inputKind, f.inputParam1); break;
    case 4: setCosineInput(f, f.inputParam1, f.inputParam2, f.inputParam3); break;
    default: setUnitImpulse(f); break;
  }
}

}  // namespace zarb
