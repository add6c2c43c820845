// The transient response against time: the state equations integrated by
// forward Euler from t = 0 to the end time, sampled at N + 1 points into the
// time-plot record.
#pragma once

#include <functional>

#include "core/circuit/input_function.h"
#include "plot/plot_data.h"
#include "reactive/state_model.h"
#include "tr/response_kind.h"

namespace zarb {

struct Session;

// The sampling of one time run: N plotted intervals, 10^(iterationCount - 1)
// Euler steps in each, from 0 to tEnd.
struct TimeRun {
  int pointCount = 200;
  int iterationCount = 1;
  double tEnd = 0.0;

  int stepsPerPoint() const;
  double step() const;  // h = tEnd / (N * stepsPerPoint)
};

inline constexpr double kOverflowLimit = 1.0e20;  // a sample beyond it spoils the plot
inline constexpr double kMinimumSpan = 0.01;      // of the value axis

// u(t). The impulse is a pulse of area 1 over the first step: N m / tEnd at
// t = 0 exactly, else 0.
double inputValue(const InputFunction& input, double t, const TimeRun& run);

enum class TimeStatus { Ok, Overflow };

// Integrates and fills plot's samples, yMin, yMax, tStart, tEnd and
// pointCount; progress(k) follows every sample k = 1 .. N + 1. A sample
// beyond kOverflowLimit in magnitude, or one that is not a number at all
// (an end time of 0 under an impulse), is an overflow.
TimeStatus integrateResponse(const StateModel& model, const InputFunction& input, ResponseKind kind,
                             const TimeRun& run, TimePlotData& plot, const std::function<void(int)>& progress);

// Commands 2, 4 and 6 of the sub-menu up to the plot: asks for the end time
// and integrates with the progress counter; 0 when the record holds a new
// plot, 1 after the overflow message.
int timeResponse(Session& session, ResponseKind kind);

}  // namespace zarb
