// The printed transient response: the transform of the chosen response from
// the exact analysis and the input, its poles and residues, and the sum of time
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
  MoreThanDoublePole,  // "More than a double pole"
  PoleBeyondRange,     // "Pole beyond the double-precision range": a pole a double cannot hold
  PolesTooClose        // "Poles too close together for double precision": distinct poles, one double
};

// The response as a sum of terms, or the first failure in the order above
// (a pole beyond the double range is found with the poles, first).
// The printed terms and the samples of a plot (time_response.h) both read it.
// The expansion holds poles of any multiplicity; only the printed terms
// refuse one beyond a double pole (MoreThanDoublePole).
ResponseStatus expandResponse(const ReactiveAnalysis& a, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out);

// The message of a failure (empty for Ok).
std::string_view responseFailureText(ResponseStatus status);

enum class TermsShown : std::uint8_t {
  Shown,   // on a cleared screen, RETURN read
  Failed,  // the failure's message printed, on the screen still
};

// Commands 1, 3 and 5 of the sub-menu: prints the response and waits for
// RETURN, or prints the failure's message and returns at once; a pole of
// multiplicity three or more is such a failure.
TermsShown responseTerms(Session& session, ResponseKind kind);

}  // namespace zarb
