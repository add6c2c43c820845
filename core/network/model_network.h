// The modelled network: every device of the circuit rewritten into a few kinds
// of two-terminal elements (current sources, resistors or admittances,
// nullators, norators; AC also capacitors and inductors held as admittances),
// so that the nodal solution only has to handle those.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"

namespace zarb {

enum class Domain : std::uint8_t { DC, AC };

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

// Where the value of an element comes from, for results in the element
// symbols: the device and its value field (1: value1, 2: value2), and how the
// element's quantity follows from the stored value v (v or 1/v, negated or
// not). The quantity is a resistor's conductance, a current source's current,
// and on the elements of a state its capacitance, inductance or GBP. device 0:
// a value of the model itself (a 1-ohm resistor, a unit source).
struct ElementOrigin {
  std::int16_t device = 0;
  std::int8_t field = 0;
  std::int8_t power = 1;  // 1 or -1
  bool negated = false;
};

// kind is one of "CS ", "RES", "NUL", "NOR", "CAP", "IND"; an element copied
// from a device of any other code keeps that code and takes no part in the
// solution. re/im: DC resistance in ohms (RES) or current in amps (CS); AC the
// admittance (RES, CAP, IND) or the current phasor (CS). The voltage of an
// element is V(fromNode) - V(toNode); its current flows from fromNode to
// toNode through it.
struct ModelElement {
  std::array<char, 3> kind{' ', ' ', ' '};
  std::int16_t fromNode = 0;
  std::int16_t toNode = 0;
  double re = 0.0;
  double im = 0.0;
  // The reactive programs mark the element that carries a state and the one
  // that gives its derivative; always 0 in the DC and AC programs.
  std::int16_t driveState = 0;
  std::int16_t rateState = 0;
  ElementOrigin origin{};

  std::string_view kindText() const { return {kind.data(), kind.size()}; }
  bool hasKind(std::string_view kind3) const { return kindText() == kind3; }
};

// Element k for k up to deviceCount (AC: slotCount) is the principal element of
// device k (AC: of slot k): the one whose current is the device current. The
// elements that model a device further are appended after all principal ones.
struct ModelNetwork {
  std::array<ModelElement, kModelElementCapacity + 1> elements{};  // indexed from 1
  std::int16_t elementCount = 0;
  std::int16_t nodeCount = 0;  // highest node in use; nodes are 0 (ground) to nodeCount

  ModelElement& element(int k) { return elements[static_cast<std::size_t>(k)]; }
  const ModelElement& element(int k) const { return elements[static_cast<std::size_t>(k)]; }
};

enum class ModelStatus : std::uint8_t {
  Ok,
  TooLarge,            // elements or nodes beyond the capacity ("Modeled network is too large")
  NegativeNode,        // device: a device (AC: or its companion slot) with a node below 0
  ControlOutOfRange,   // device: the controlled source; otherDevice: its contDevice
  ControlNotSuitable,  // device: the controlled source; otherDevice: the device it names
  InconsistentList,    // deviceCount or slotCount disagree with the slots the devices take
};

struct ModelOutcome {
  ModelStatus status = ModelStatus::Ok;
  int device = 0;       // device numbers as the user sees them (0 = none)
  int otherDevice = 0;
};

// Rewrites the circuit into the network (AC at the list's frequency). Refuses,
// before writing anything, a negative node and a controlled source whose
// controlling device is out of range or cannot be sensed. Several controlled
// sources may sense one device, each seeing the same current. A VVS or VCS
// senses the voltage between its controlling device's own nodes, so any
// device of the program can control it; a CVS or CCS reroutes the controlling
// device's principal element, so that element must carry the device's current
// (VS, CS, RES, CAP, IND, NOR, SCR, OCR, VVS, CVS; never the source itself). Nothing is ever written beyond
// limits.elementLimit or node kModelNodeLimit. An element of zero resistance
// or infinite admittance becomes a norator in its place with a nullator
// appended across the same nodes (a short that still carries the element's
// current); a DC resistance of infinite value becomes an open circuit.
// The checks buildModelNetwork makes before the expansion, for any program
// (the transfer-function and transient programs sense what the AC program
// senses): the first device with a negative node, or with a controlling
// device out of range or one that cannot be sensed.
ModelOutcome checkModelDevices(const DeviceList& list, Program program);

ModelOutcome buildModelNetwork(const DeviceList& list, Domain domain, const NetworkLimits& limits,
                               ModelNetwork& network);

}  // namespace zarb
