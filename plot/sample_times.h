// The times of a time plot's samples. The end time is a 32-bit real, as the
// plot record and its file hold it, and stands for the shortest decimal that
// rounds to it (the time as typed, to the digits a 32-bit real keeps); sample
// i of N lies at that decimal times i / N, rounded once to a double (0.1 over
// 4 intervals gives 0.075, not 0.07500000000000001). The run samples the
// response at these times and the CSV tables write them, so a table names
// the time at which each of its samples was taken, and a plot loaded from its
// file gives the same times again.
#pragma once

#include <vector>

#include "plot/plot_data.h"

namespace zarb {

// Sample i (from 0) of the record's N intervals. A record from elsewhere that
// does not start at 0 is spaced from its start in double precision.
double sampleTime(const TimePlotData& plot, int i);
// Samples 0 to N, each as sampleTime gives it.
std::vector<double> sampleTimes(const TimePlotData& plot);

}  // namespace zarb
