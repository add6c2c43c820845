/*
 * Numbers the nodes of a circuit by name and forms the node names used in a netlist. Ground is
 * always 0; other names count up from 1 in order of first use, ignoring case.
 */
#include "net/node_names.h"

#include <algorithm>
#include <cctype>

namespace zarb {

std::string foldCase(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out.append(text);
  out += '\'';
  return out;
}

bool isGroundName(std::string_view name) { return name == "0" || foldCase(name) == "gnd"; }

int NodeNumbering::numberOf(std::string_view name) {
  if (isGroundName(name)) {
    // Only the first spelling of ground is kept, for mappingLines().
    if (groundName_.empty()) groundName_ = std::string(name);
    return 0;
  }
  // Node names are case-insensitive, as in SPICE.
  const std::string key = foldCase(name);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (foldCase(names_[i]) == key) return static_cast<int>(i) + 1;
  // "In", "out", "IN" yield 1, 2, 1, and the first spelling is stored.
  names_.emplace_back(name);
  return static_cast<int>(names_.size());
}

// Unlike numberOf(), a lookup adds nothing.
std::optional<int> NodeNumbering::find(std::string_view name) const {
  if (isGroundName(name)) return 0;
  const std::string key = foldCase(name);
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (foldCase(names_[i]) == key) return static_cast<int>(i) + 1;
  return std::nullopt;
}

std::vector<std::string> NodeNumbering::mappingLines() const {
  std::vector<std::string> lines;
  if (!groundName_.empty()) lines.push_back(groundName_ + " -> 0");
  for (std::size_t i = 0; i < names_.size(); ++i) lines.push_back(names_[i] + " -> " + std::to_string(i + 1));
  return lines;
}

std::string spiceNode(int node) { return std::to_string(node); }

std::string internalNode(int device, std::string_view tag) {
  // The leading letter keeps internal nodes apart from the purely numeric circuit nodes: device 4
  // with tag "b" gives "n4b".
  std::string name(1, 'n');
  name += std::to_string(device);
  name += tag;
  return name;
}

}  // namespace zarb
