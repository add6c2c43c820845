// Writes the elements of one device after another into a modelled network,
// never beyond the element limit or node kModelNodeLimit: the first write
// that would go beyond them fails, and so does everything after it. Shared by
// the expansion of every program.
#pragma once

#include <array>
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

  // An element of zero resistance: a norator in its place carries its
  // current (so it can still be sensed) and a nullator, appended when the
  // device is done, holds its voltage at zero.
  int shortCircuit(int index, int from, int to);

  // Ends a device: the nullators of its shorts follow its own elements, and
  // nodeCount takes in the internal nodes it used.
  bool finish();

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
  int shortCount_ = 0;
  bool ok_ = true;
};

}  // namespace zarb
