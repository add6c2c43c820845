/*
 * Builds a network device by device: takeNodes reserves internal nodes, put and shortCircuit write
 * elements, and finish appends the pending nullators and commits the nodes. Reroutes gather across
 * devices until applyReroutes makes them in one pass.
 */
#include "core/network/element_writer.h"

namespace zarb {

// nodeCount stays put until finish: from 5, takeNodes(2) offers nodes 6 and 7, and finish then
// sets 7.
bool ElementWriter::takeNodes(int n) {
  base_ = net_.nodeCount;
  if (base_ + n > kModelNodeLimit) return fail();
  taken_ = n;
  return true;
}

// Resets the whole element, so tag must come after put; only an append raises elementCount.
int ElementWriter::put(int index, std::string_view kind, int from, int to, double re, double im) {
  if (!ok_) return 0;
  const int at = index == 0 ? net_.elementCount + 1 : index;
  if (at < 1 || at > elementLimit_) return fail();
  ModelElement& e = net_.element(at);
  e = ModelElement{};
  for (std::size_t i = 0; i < e.kind.size(); ++i) e.kind[i] = i < kind.size() ? kind[i] : ' ';
  e.fromNode = static_cast<std::int16_t>(from);
  e.toNode = static_cast<std::int16_t>(to);
  e.re = re;
  e.im = im;
  if (index == 0) ++net_.elementCount;
  return at;
}

int ElementWriter::tag(int index, ElementOrigin origin) {
  if (index >= 1 && index <= elementLimit_) net_.element(index).origin = origin;
  return index;
}

int ElementWriter::shortCircuit(int index, int from, int to) {
  if (shortCount_ >= static_cast<int>(shorts_.size())) return fail();
  shorts_[static_cast<std::size_t>(shortCount_++)] = {from, to};
  return put(index, "NOR", from, to);
}

bool ElementWriter::finish() {
  for (int i = 0; i < shortCount_; ++i) {
    const auto& [from, to] = shorts_[static_cast<std::size_t>(i)];
    if (!put(0, "NUL", from, to)) return false;
  }
  // Clearing these lets a following device that skips takeNodes finish with nodeCount unchanged.
  shortCount_ = 0;
  net_.nodeCount = static_cast<std::int16_t>(base_ + taken_);
  base_ = net_.nodeCount;
  taken_ = 0;
  return ok_;
}

// With own to node 3, a first call with node 8 returns 3 and a second with 9 returns 8, chaining
// 9, 8, 3.
int ElementWriter::reroute(int element, int node, int toNode) {
  if (element < 1 || element > kModelElementCapacity) return toNode;
  std::int16_t& moved = reroutes_[static_cast<std::size_t>(element)];
  const int next = moved != 0 ? moved : toNode;
  moved = static_cast<std::int16_t>(node);
  return next;
}

void ElementWriter::applyReroutes() {
  for (int k = 1; k <= net_.elementCount; ++k)
    if (const std::int16_t node = reroutes_[static_cast<std::size_t>(k)]; node != 0) net_.element(k).toNode = node;
}

}  // namespace zarb
