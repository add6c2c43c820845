// The printed transient response: the transform of the chosen response from
// the exact analysis and the input, its poles and residues, and the sum of time
// functions that results.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/circuit/input_function.h"
#include "tr/expansion_memo.h"
#include "tr/response_kind.h"
#include "tr/term_lines.h"
#include "tr/transient_run.h"

namespace zarb {

// The response as a sum of terms, or the first failure in the order above
// (a pole beyond the double range is found with the poles, first).
// The printed terms and the samples of a plot (time_response.h) both read it.
// The expansion holds poles of any multiplicity; only the printed terms
// refuse one beyond a double pole (MoreThanDoublePole).
// The roots it isolates and the poles it refines come from (and go to) the
// memo's.
ResponseStatus expandResponse(const ReactiveAnalysis& a, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out, ExpansionMemo& memo);
ResponseStatus expandResponse(const ReactiveAnalysis& a, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out);

// The expansion of the run's response of this kind for the session's input,
// made once per run (the run's memo holds it): what the printed terms, the
// plots and the pole map show.
ResponseStatus runExpansion(Session& session, ResponseKind kind, ResponseExpansion& out);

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
