// The sub-menu's S: the transfer function of the last run in the element
// symbols, with the standard parameters of order 1 and 2. False when only a
// line was printed (no symbols, beyond the budget).
#pragma once

namespace zarb {

struct Session;
struct TfStorage;

bool showSymbolicTransfer(Session& session, const TfStorage& storage);

}  // namespace zarb
