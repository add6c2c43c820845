// Writes the elements of one device after another into a modelled network,
// never beyond the element limit or node kModelNodeLimit: the first write
// that would go beyond them fails, and so does everything after it. Shared by
// the expansion of every program.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/network/model_network.h"

namespace zarb {

class ElementWriter {
 public:
  ElementWriter(ModelNetwork& net, int elementLimit) : net_(net), elementLimit_(elementLimit) {}

  bool ok() const { return ok_; }
  ModelNetwork& network() { return net_; }

  // Takes n internal nodes above nodeCount for the device about to be
  // expanded; a and the following ones are node(1), node(2), ...
  bool takeNodes(int n);
  int node(int i) const { return base_ + i; }

  // Writes element index (0 appends after the last element); returns the
  // index written, 0 on failure.
  int put(int index, std::string_view kind, int from, int to, double re = 0.0, double im = 0.0);

  // Records where the value of element index comes from; returns index (0
  // stays 0, so it chains after put).
  int tag(int index, ElementOrigin origin);

  // An element of zero resistance: a norator in its place carries its
  // current (so it can still be sensed) and a nullator, appended when the
  // device is done, holds its voltage at zero.
  int shortCircuit(int index, int from, int to);

  // Ends a device: the nullators of its shorts follow its own elements, and
  // nodeCount takes in the internal nodes it used.
  bool finish();

  // A current-controlled source moves the to node of the principal element
  // it senses onto its sensing network. The move is recorded here and made by
  // applyReroutes once every controlled source is expanded, since a sensed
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
  ModelNetwork& net_;
  int elementLimit_;
  int base_ = 0;
  int taken_ = 0;
  std::array<std::pair<int, int>, 4> shorts_{};
  std::array<std::int16_t, kModelElementCapacity + 1> reroutes_{};  // new to node by element; 0 = none
  int shortCount_ = 0;
  bool ok_ = true;
};

}  // namespace zarb
