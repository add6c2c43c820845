// Reading a SPICE netlist into a circuit of one program. The subset: the
// title line, R, C, L, V, I, E, G, F, H and K cards, "*" comment lines,
// ";" comments at the end of a line, "+" continuation lines, values with
// engineering suffixes, and the analysis cards .op .ac .tran .pz .print
// .plot .options .end (only the AC program reads .ac: its one frequency).
//
//   R C L         RES CAP IND (an inductor or capacitor's ic= is the
//                 transient program's initial value)
//   V I           VS CS with the program's value: DC value (DC), AC
//                 magnitude and phase (AC), the input (TF: the source with an
//                 AC value; TR: the source with a waveform or DC value, its
//                 waveform as the input function). A source that is zero in
//                 the program's analysis becomes SCR (V) or OCR (I).
//   E G           VVS VCS, controlled by a device across the controlling
//                 nodes, or by an open circuit (OCR) added there
//   F H           CCS CVS, controlled by the named voltage source
//   K             couples two inductors into one ML device (AC)
//   E of gain 1e9 an ideal op amp (to ground) or a nullator-norator pair, as
//                 zarbnet writes them
//   Eout, Hout    the TF and TR output as zarbnet writes it: a unit-gain
//                 source from node "out" to ground
// Node names become consecutive numbers in order of first appearance, with
// 0 for ground ("0" or "gnd").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/circuit/input_function.h"

namespace zarb {

struct ImportLimits {
  int deviceLimit;  // devices, or AC slots
  int nodeLimit;    // highest node number
};

// An output named on the command line: the voltage across or the current
// through the device an element became.
struct OutputChoice {
  std::string element;  // "R3"
  bool current = false;
};

struct NetlistImport {
  bool ok = false;
  int line = 0;                    // the line a refusal is about (0: the netlist as a whole)
  std::string reason;              // why, when not ok
  std::vector<std::string> notes;  // what became of what: node mapping, replaced sources
};

// Fills list (emptied first; its capacity and pairedSlots are the caller's)
// and, for the transient program, input. On a refusal both may hold partial results:
// the caller writes nothing.
NetlistImport parseNetlist(std::string_view text, Program program, const ImportLimits& limits,
                           const std::optional<OutputChoice>& output, DeviceList& list, InputFunction& input);

}  // namespace zarb
