// The F and A commands of the transfer-function sub-menu: the frequency range
// with its checks, the sweep that fills the frequency plot record, and the
// progress line shown while it runs.
#pragma once

#include "plot/plot_data.h"

namespace zarb {

class Console;
struct Session;
struct TransferFunction;

enum class RangeCheck { Legal, Equal, NotPositive, TooHigh, TooLow };

// The checks of a typed range, in this order: the two ends equal, an end not
// above 0, and an end at which the polynomials would leave the double range
// (on the scaled variable of tf, where it has one, and its coefficients):
// at the higher end a term c w^k of N or D whose decimal exponent,
// log10|c| + k log10 w, is above 307; at the lower end order * log10 w, or the
// exponent of a term with k >= 1, below -307. The ends may come in either order.
RangeCheck checkFrequencyRange(double low, double high, const TransferFunction& tf);

// The exponent test alone, for one frequency (its magnitude; 0 is legal):
// Legal, TooHigh or TooLow.
RangeCheck checkFrequency(double frequency, const TransferFunction& tf);

// Fills the record for the range (low < high): pointCount N, plotKind, the two
// log10 ends and N + 1 samples evenly spaced in log10 from low to high, each
// the gain in dB or the phase in degrees, then yMin and yMax (at least 0.01
// apart) from the finite samples. Where a sample lands exactly on a zero or
// pole of the jw axis its gain stays -infinity or +infinity (NaN where N and
// D are both 0) and its phase is NaN (plot_data.h). afterSample(done) is
// called after each sample.
void frequencySweep(const TransferFunction& tf, Code2 kind, double low, double high, int pointCount,
                    FrequencyPlotData& data, void (*afterSample)(void* context, int done) = nullptr,
                    void* context = nullptr);

// The whole command: the range dialogue, the sweep with its progress line,
// the plot and the save dialogue. Returns false (nothing plotted, a message
// on the screen) when the transfer function is zero at every frequency.
bool frequencyResponse(Session& session, const TransferFunction& tf, Code2 kind);

}  // namespace zarb
