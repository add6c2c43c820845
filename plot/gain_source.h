// How the frequency-response readout reaches the transfer function of the
// last analysis: a function pointer with its context, so the plot layer
// depends on no analysis code. A source without a function means no transfer
// function has been computed yet.
#pragma once

namespace zarb {

struct GainPhaseSource {
  // Gain in dB (plotKind "F ") or phase in degrees (plotKind "A ") of the
  // transfer function at the angular frequency omega (rad/sec).
  using Evaluate = double (*)(const void* context, double omega, bool gain);

  Evaluate evaluate = nullptr;
  const void* context = nullptr;
  bool interpolated = false;  // read between the samples of the plot, not from a transfer function

  bool available() const { return evaluate != nullptr; }
  double at(double omega, bool gain) const { return evaluate(context, omega, gain); }
};

}  // namespace zarb
