// The printed transient response: the transform of the chosen response from
// the state model and the input, its poles and residues, and the sum of time
// functions that results.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/circuit/input_function.h"
#include "tr/response_kind.h"
#include "tr/term_lines.h"
#include "tr/transient_run.h"

namespace zarb {

enum class ResponseStatus : std::uint8_t {
  Ok,
  NotFactored,        // "Denominator polynomial could not be factored"
  NumeratorTooHigh,   // "Numerator order too high"
  MoreThanDoublePole  // "More than a double pole"
};

// What an expansion is for. The printed terms keep the limits of their
// layouts: a numerator of degree 6 or more is refused, and so is a circuit
// without poles of its own. The samples of a plot have neither limit: every
// coefficient is evaluated, and a resistive circuit's response is that of
// the input alone.
enum class ExpansionUse : std::uint8_t { Terms, Samples };

// The response as a sum of terms, or the first failure in the order above.
ResponseStatus expandResponse(const TransientRun& run, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out, ExpansionUse use = ExpansionUse::Terms);

// The message of a failure (empty for Ok).
std::string_view responseFailureText(ResponseStatus status);

// Commands 1, 3 and 5 of the sub-menu: prints the response on a cleared
// screen and waits for RETURN (0), or prints the failure's message and
// returns at once (1).
int responseTerms(Session& session, ResponseKind kind);

}  // namespace zarb
