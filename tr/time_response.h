// The transient response against time: the closed form that the printed terms
// show (the partial-fraction expansion, its residues and poles in full
// precision) evaluated at N + 1 sample times from t = 0 to the end time, into
// the time-plot record. The samples are exact: no integration error.
#pragma once

#include <cstdint>
#include <functional>

#include "plot/plot_data.h"
#include "tr/response_kind.h"
#include "tr/term_lines.h"

namespace zarb {

struct Session;

// The sampling of one time run: N plotted intervals from 0 to tEnd.
struct TimeRun {
  int pointCount = 200;
  double tEnd = 0.0;
};

inline constexpr double kOverflowLimit = 1.0e20;  // a sample beyond it spoils the plot
inline constexpr double kMinimumSpan = 0.01;      // of the value axis

// The regular part of the response at time t: the sum of the expansion's
// terms, each pole as held in double precision (a real pole's term without
// imaginary part, a pair as twice the real part of its first pole's term;
// a part the printed terms leave out, rounded to 0 in single precision, is
// kept). A pole of multiplicity r gives a polynomial in t of degree r - 1
// times e^(p t), whether or not its term can be printed. The impulse term is not a value and is left out.
double responseAt(const ResponseExpansion& expansion, double t);

enum class TimeStatus { Ok, Overflow };

// Fills plot's samples, yMin, yMax, tStart, tEnd, pointCount and impulse
// weight; sample k at sampleTime (the end time as the record holds it, as its
// decimal, times k / N); progress(k) follows every sample k = 1 .. N + 1. A sample beyond
// kOverflowLimit in magnitude, or one that is not a number at all, is an
// overflow.
TimeStatus sampleResponse(const ResponseExpansion& expansion, const TimeRun& run, TimePlotData& plot,
                          const std::function<void(int)>& progress);

enum class Sampled : std::uint8_t {
  Plot,         // the record holds a new plot
  Overflow,     // the overflow message shown and answered
  NoExpansion,  // the response has no expansion: its message on the screen
};

// Commands 2, 4 and 6 of the sub-menu up to the plot: expands the response,
// asks for the end time and samples it with the progress counter.
Sampled timeResponse(Session& session, ResponseKind kind);

}  // namespace zarb
