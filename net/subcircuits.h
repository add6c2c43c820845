// Subcircuits and parameters, flattened: .param, .subckt ... .ends, X
// instances and .global go in, the cards of a flat netlist come out.
//
//   .param a=1k b={2*a}    parameters, each an expression (spice_expression.h);
//                          names may be used before their .param, and a later
//                          .param of the same name replaces an earlier one
//   .subckt NAME N1 N2 ... [params:] p=1 q={a*2}
//   ...                    its elements, .param cards, X instances and
//   .ends [NAME]           subcircuits of its own (found from inside it only)
//   Xname N1 N2 ... NAME [params:] p=2
//   .global VCC ...        nodes that every subcircuit shares, as it shares ground
//
// An instance's elements are named by its path ("X1.X2.R1"), and so are its
// own nodes ("X1.mid") and the voltage sources and inductors its elements
// name; its ports are the nodes of the X card. An expression sees the
// instance's parameters (given on the X card, else the defaults of the
// .subckt card, and the .param cards inside it), then those of the
// instance that called it, and so on out to the netlist's own.
// Every "{...}" or '...' token is replaced by its value.
#pragma once

#include <string>
#include <vector>

#include "net/netlist_deck.h"

namespace zarb {

struct FlatNetlist {
  std::vector<Card> cards;         // elements and the other control cards, in netlist order
  std::vector<std::string> notes;  // each instance with its parameters; each .param replaced
};

// elementLimit bounds what instances may add (tooMany is the refusal then),
// so that subcircuits calling subcircuits cannot grow without end.
bool flattenSubcircuits(const std::vector<Card>& cards, int elementLimit, const std::string& tooMany,
                        FlatNetlist& out, CardError& error);

}  // namespace zarb
