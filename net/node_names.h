// Node names between netlists and circuits. A netlist names its nodes freely;
// a circuit numbers them 0 (ground), 1, 2, ... without gaps. Importing gives
// every new name the next number in order of first appearance; exporting
// writes circuit nodes as their numbers and the nodes a device's netlist form
// needs inside it under names no circuit node can have.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

// A netlist name in lower case: names of nodes, elements and keywords are
// case-insensitive.
std::string foldCase(std::string_view name);

// Netlist text as a message quotes it: 'text'.
std::string quoted(std::string_view text);

// Whether a netlist node name is the ground node ("0" or "gnd" in any case).
bool isGroundName(std::string_view name);

class NodeNumbering {
 public:
  // The number of a node name, given the next free number on first sight.
  int numberOf(std::string_view name);
  // The number of a name seen before, or nothing.
  std::optional<int> find(std::string_view name) const;
  // The highest number given so far (0 when only ground has been seen).
  int highest() const { return static_cast<int>(names_.size()); }
  // "in -> 1" lines, in number order; ground is listed as "0 -> 0" or "gnd -> 0"
  // when the netlist used it.
  std::vector<std::string> mappingLines() const;

 private:
  std::vector<std::string> names_;  // names_[k - 1] is node k
  std::string groundName_;          // as first written, empty if never used
};

// A circuit node in a netlist.
std::string spiceNode(int node);

// A node inside device k's netlist form ("n3", "n3b"): letters first, so it
// never clashes with a circuit node.
std::string internalNode(int device, std::string_view tag = {});

}  // namespace zarb
