// The modelled network: every device of the circuit rewritten into a few kinds
// of two-terminal elements (current sources, admittances, nullators and
// norators), so that the solutions only have to handle those. An element
// keeps the stored value it is made of and the rule by which that value
// enters its equations, so the double-precision solution, the exact zero pass
// and the exact s-domain analysis all read one representation.
#pragma once

#include <array>
#include <cstdint>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/exact/decimal.h"

namespace zarb {

// DC; AC phasors at one angular frequency; the s-domain of the reactive
// programs, where capacitors, inductors and nonideal op amps carry states.
enum class Domain : std::uint8_t { DC, AC, Laplace };

// The devices a run models and how: those of one catalog column (one
// program's devices), in one domain.
struct ModelScope {
  Program catalog;
  Domain domain;
};

// The capacities of one program's modelled network and nodal solution.
struct NetworkLimits {
  int elementLimit;  // modelled elements (modelElementLimit)
  int nodeCapacity;  // node-voltage variables after merging (AC: complex ones)
  int noratorLimit;  // norators the norator-current system has room for
};
inline constexpr NetworkLimits kDcNetworkLimits{100, 30, 30};
inline constexpr NetworkLimits kAcNetworkLimits{250, 25, 50};

inline constexpr int kModelElementCapacity = 250;  // the largest elementLimit
inline constexpr int kModelNodeLimit = 50;         // nodes 0..50 in every program

enum class ElementKind : std::uint8_t {
  None,           // no element: a device the program has no model for (it takes no part)
  CurrentSource,  // drives its current from fromNode to toNode through itself
  Admittance,     // carries y (V(fromNode) - V(toNode)): a resistor, in AC also a capacitor or inductor
  Nullator,       // holds V(fromNode) = V(toNode) and carries no current
  Norator,        // takes whatever voltage and current the rest of the network leaves
};

// How a stored value v enters the equations of its element; s is j omega in AC.
enum class ValueEntry : std::uint8_t {
  AsIs,              // v: a conductance, a current, a phase, an initial value
  Reciprocal,        // 1 / v: a resistance (a turns number, a gain in ohms) as a conductance
  TimesS,            // s v: a capacitance as an admittance; the rate factor C or L of a state
  ReciprocalTimesS,  // s / v: the rate factor of a state whose rate is v times its input (a GBP)
  ReciprocalOverS,   // 1 / (s v): an inductance as an admittance
};

// Every rule is v or 1 / v times a power of s: (v^-1 if reciprocal) s^powerOfS.
constexpr bool isReciprocal(ValueEntry e) {
  return e == ValueEntry::Reciprocal || e == ValueEntry::ReciprocalTimesS || e == ValueEntry::ReciprocalOverS;
}
constexpr int powerOfS(ValueEntry e) {
  return e == ValueEntry::TimesS || e == ValueEntry::ReciprocalTimesS ? 1 : e == ValueEntry::ReciprocalOverS ? -1 : 0;
}

// The stored value an element is made of, the rule by which it enters, and
// where it comes from: a value field of device `device` (as the user numbers
// it), or a number of the model itself when device is 0 (the 1-ohm resistor
// of a source model).
struct ElementValue {
  float stored = 0.0f;
  ValueEntry entry = ValueEntry::AsIs;
  Field field = Field::Value1;
  std::int16_t device = 0;
};

// A number of the model itself.
constexpr ElementValue modelConstant(float v, ValueEntry entry = ValueEntry::AsIs) {
  return {v, entry, Field::Value1, 0};
}

// The number a stored value stands for in every analysis: the decimal it
// was typed as (core/exact/decimal.h), read by the double-precision
// solutions as the double nearest to it and by the exact ones as the
// rational it is (decimalOf; the stored value must be finite).
inline double valueOf(const ElementValue& v) { return typedValue(v.stored); }
inline Decimal decimalOf(const ElementValue& v) { return typedDecimal(v.stored); }

// The admittance y of an admittance element at s = j omega, in double
// precision: re for AsIs (v) and Reciprocal (1 / v), im for TimesS (omega v)
// and ReciprocalOverS (-1 / (omega v)). DC takes the real part.
struct AdmittanceParts {
  double re = 0.0;
  double im = 0.0;
};
AdmittanceParts admittanceOf(const ElementValue& y, double omega);

// The voltage of an element is V(fromNode) - V(toNode); its current flows
// from fromNode to toNode through it. value is an admittance's y or a current
// source's current (AC: its magnitude, with phase the angle in degrees); on
// the element that gives a state its rate (s-domain) it is the factor of s X
// in the state's rate equation, and initial is the state's value at t = 0.
struct ModelElement {
  ElementKind kind = ElementKind::None;
  std::int16_t fromNode = 0;
  std::int16_t toNode = 0;
  ElementValue value;
  ElementValue phase;
  ElementValue initial;
  // The s-domain marks the source that carries a state and the element that
  // gives its derivative; always 0 in DC and AC.
  std::int16_t driveState = 0;
  std::int16_t rateState = 0;

  bool is(ElementKind k) const { return kind == k; }
};

// Element k for k up to deviceCount (AC: slotCount) is the principal element of
// device k (AC: of slot k): the one whose current is the device current. The
// elements that model a device further are appended after all principal ones.
struct ModelNetwork {
  std::array<ModelElement, kModelElementCapacity + 1> elements{};  // indexed from 1
  std::int16_t elementCount = 0;
  std::int16_t nodeCount = 0;  // highest node in use; nodes are 0 (ground) to nodeCount
  ElementValue frequency;      // AC: the angular frequency omega of every source
  // s-domain: the element through which the unit input is applied (the last
  // independent source; 0 = none) and the number of states.
  std::int16_t inputElement = 0;
  std::int16_t stateCount = 0;
  // Slot s's device (AC: winding) shows the voltage between its own nodes in
  // place of its principal element's (DeviceModel::ownTerminalVoltage).
  std::array<bool, kMaxSlots + 1> ownTerminalVoltage{};

  ModelElement& element(int k) { return elements[static_cast<std::size_t>(k)]; }
  const ModelElement& element(int k) const { return elements[static_cast<std::size_t>(k)]; }
};

enum class ModelStatus : std::uint8_t {
  Ok,
  TooLarge,            // elements or nodes beyond the capacity ("Modeled network is too large")
  NegativeNode,        // device: a device (AC: or its companion slot) with a node below 0
  ControlOutOfRange,   // device: the controlled source; otherDevice: its contDevice
  ControlDeleted,      // device: the controlled source, whose controlling device the editor deleted
  ControlNotSuitable,  // device: the controlled source; otherDevice: the device it names
  InconsistentList,    // deviceCount or slotCount disagree with the slots the devices take
};

struct ModelOutcome {
  ModelStatus status = ModelStatus::Ok;
  int device = 0;       // device numbers as the user sees them (0 = none)
  int otherDevice = 0;
};

// The checks made before any element is written, for the devices of the
// scope's catalog column (the transfer-function and transient programs
// sense what the AC program senses): the first device with a negative node,
// or with a controlling device out of range or one that cannot be sensed. A
// VVS or VCS senses the voltage between its controlling device's own nodes,
// so any device of the program can control it; a CVS or CCS reroutes the
// controlling device's principal element, so that element must carry the
// device's current (canBeControllingDevice; never the source itself).
ModelOutcome checkModelDevices(const DeviceList& list, const ModelScope& scope);

// Writes the elements of every device (list.slot(k) for k up to slotCount;
// in AC the two slots of a transformer or coupled-coil pair) through the
// device models of the scope's catalog column, each device as its catalog
// row's model says, in the scope's domain; a controlled source after all the
// others, since a current-controlled one reroutes the element it senses.
// Several controlled sources may sense one device, each seeing the same
// current. An admittance that is infinite (a resistance of 0 ohms) becomes a
// short that still carries its current; a device the column does not hold
// takes no part. net.elementCount and nodeCount must hold the principal
// elements and the highest device node. False when an element or node would
// go beyond elementLimit or kModelNodeLimit; nothing is ever written beyond
// them.
bool writeDeviceModels(const DeviceList& list, const ModelScope& scope, int elementLimit, ModelNetwork& net);

// The DC and AC programs' network (AC at the list's frequency): the checks,
// the capacity, then every device's model.
ModelOutcome buildModelNetwork(const DeviceList& list, Domain domain, const NetworkLimits& limits,
                               ModelNetwork& network);

}  // namespace zarb
