// Which response of the transient program: the zero-input response (from the
// initial state, no input), the zero-state response (the input from the zero
// state) or the complete response (their sum).
#pragma once

namespace zarb {

enum class ResponseKind : char { ZeroInput = 'I', ZeroState = 'S', Complete = 'C' };

}  // namespace zarb
