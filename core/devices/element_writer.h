// Writes the elements of one device after another into a modelled network,
// in any domain, never beyond the element limit or node kModelNodeLimit: the
// first write that would go beyond them fails, and so does everything after
// it. The one writer of every device model (device_models.h).
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "core/devices/model_network.h"

namespace zarb {

class ElementWriter {
 public:
  ElementWriter(ModelNetwork& net, Domain domain, int elementLimit)
      : net_(net), domain_(domain), elementLimit_(elementLimit) {}

  Domain domain() const { return domain_; }
  bool ok() const { return ok_; }
  ModelNetwork& network() { return net_; }

  // Takes n internal nodes above nodeCount for the device about to be
  // written; they are node(1), node(2), ...
  bool takeNodes(int n);
  int node(int i) const { return base_ + i; }

  // Each writes element index (0 appends after the last element) and returns
  // the index written, 0 on failure.
  // The place of a device that has no model (yet): it takes no part.
  int unmodelled(int index, int from, int to) { return put(index, ElementKind::None, from, to); }
  int nullator(int index, int from, int to) { return put(index, ElementKind::Nullator, from, to); }
  int norator(int index, int from, int to) { return put(index, ElementKind::Norator, from, to); }
  // A current source; without a value it carries no current (an open circuit,
  // or in the s-domain a source that a state or the input drives).
  int currentSource(int index, int from, int to, ElementValue current = {}, ElementValue phase = {}) {
    return put(index, ElementKind::CurrentSource, from, to, current, phase);
  }
  // An admittance; one that is infinite in the domain (a resistance of 0
  // ohms) is a short that still carries the element's current
  // (shortCircuit).
  int admittance(int index, int from, int to, ElementValue y);
  // The voltage-source model between p and q: a nullator from p to a, 1 ohm
  // from a to q and a current source from q to a, which holds the voltage
  // across the ohm. Returns the current source.
  int voltageSourceModel(int p, int q, int a, ElementValue voltage = {}, ElementValue phase = {});

  // A short of the element's place: a norator in its place carries its
  // current (so it can still be sensed) and a nullator, appended when the
  // device is done, holds its voltage at zero.
  int shortCircuit(int index, int from, int to);

  // The s-domain states: a new state's number; the element that gives its
  // rate (its value the factor of s X, initial its value at t = 0) and the
  // source it drives; the input source.
  int newState() { return ++net_.stateCount; }
  void markRate(int element, int state, ElementValue factor, ElementValue initial = {});
  void markDrive(int element, int state);
  void markInput(int element) {
    if (element) net_.inputElement = static_cast<std::int16_t>(element);
  }

  // Ends a device: the nullators of its shorts follow its own elements, and
  // nodeCount takes in the internal nodes it used.
  bool finish();

  // A current-controlled source moves the to node of the principal element
  // it senses onto its sensing network. The move is recorded here and made by
  // applyReroutes once every controlled source is written, since a sensed
  // VVS or CVS listed later writes its own principal element after that.
  // Several sources may sense one element: each one puts its sensing network
  // in series with those before it, so every one of them carries the same
  // current. Returns the node the new network hands the current on to: the
  // sensing node of the source before it, or the element's own to node.
  int reroute(int element, int node, int toNode);
  void applyReroutes();

  bool fail() {
    ok_ = false;
    return false;
  }

 private:
  int put(int index, ElementKind kind, int from, int to, ElementValue value = {}, ElementValue phase = {});

  ModelNetwork& net_;
  Domain domain_;
  int elementLimit_;
  int base_ = 0;
  int taken_ = 0;
  std::array<std::pair<int, int>, 4> shorts_{};
  std::array<std::int16_t, kModelElementCapacity + 1> reroutes_{};  // new to node by element; 0 = none
  int shortCount_ = 0;
  bool ok_ = true;
};

}  // namespace zarb
