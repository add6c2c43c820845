// Writing a circuit of any of the four programs as a SPICE netlist, with the
// analysis that program runs on it:
//   DC  .op
//   AC  .ac at the one frequency f = omega / 2 pi
//   TF  .ac sweep and .pz from the input source to the selected output
//   TR  .tran with uic from the initial conditions, the input function as the
//       source's waveform
// Devices that SPICE has no element for are written as equivalent networks
// (the ideal op amp and each nullator-norator pair as a very high gain
// voltage-controlled voltage source, the transformer as a controlled-source
// pair, the nonideal op amp as its one-pole model); a comment line says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/circuit/input_function.h"

namespace zarb {

// The gain that stands for "infinite" in the op amp and nullor models.
inline constexpr double kNullorGain = 1e9;

struct NetlistOptions {
  std::string title = "circuit";  // the netlist's first line
  // In place of the analysis cards, a control block that prints what the
  // program shows, for a comparison: DC and AC also put a zero-volt source in
  // series with every device and print for every row R of the program's
  // result table (device, or AC slot) "vdR" (its voltage) and "idR" (its
  // current); TF prints the poles (after "zarb pol"), the zeros (after "zarb
  // zer") and the output phasor "hK" at each of probeOmegas; TR prints the
  // output at the program's sample times t = k endTime / points.
  bool probe = false;
  std::vector<double> probeOmegas;  // TF, rad/sec
  // TR: the time span and the integration step of the program's time run,
  // h = endTime / (points * 10^(iterationCount - 1)); the impulse lasts one step.
  double endTime = 1.0;
  int points = 200;
  int iterationCount = 1;
  // TF: the frequency sweep, in rad/sec.
  double sweepFrom = 1e-2;
  double sweepTo = 1e7;
};

struct NetlistText {
  bool ok = false;
  std::string text;   // the netlist, when ok
  std::string error;  // one line naming the device, when not
};

// The list must be one the program could load (its capacity and slots as the
// program sets them).
NetlistText writeNetlist(Program program, const DeviceList& list, const InputFunction& input,
                         const NetlistOptions& options);

}  // namespace zarb
