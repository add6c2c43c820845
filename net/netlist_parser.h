// Reading a SPICE netlist into a circuit of one program. The netlist's
// cards come from netlist_deck.h (title, comments, continuations, .include,
// .lib) and subcircuits.h (.param, .subckt, X, .global, expressions); then:
//
//   R C L         RES CAP IND, by value or r= c= l=, times scale=, and m= of
//                 them in parallel; a capacitor or inductor's ic= is the
//                 transient program's initial value, a resistor's ac= its
//                 resistance in the AC and transfer-function programs. The DC
//                 program takes a capacitor as open (OCR), an inductor as a
//                 short (SCR).
//   V I           VS CS with the program's value: DC value (DC), AC
//                 magnitude and phase (AC; "ac" alone is 1), the input (TF: the
//                 source with an AC value; TR: the source with a waveform or DC
//                 value, its waveform as the input function; either one named
//                 by ImportChoices::input). A source that is zero in the
//                 program's analysis becomes SCR (V) or OCR (I). dc= and ac=
//                 are read as dc and ac; DISTOF1 and DISTOF2 are read past.
//   E G           VVS VCS, controlled by a device across the controlling
//                 nodes, or by an open circuit (OCR) added there
//   F H           CCS CVS, controlled by the named voltage source
//   K             couples two inductors into one ML device (AC; read past in DC)
//   E of gain 1e9 an ideal op amp (to ground) or a nullator-norator pair, as
//                 zarbnet writes them
//   Eout, Hout    the TF and TR output as zarbnet writes it: a unit-gain
//                 source from node "out" to ground
//   .ac           the AC program's frequency: a sweep's first one, unless
//                 ImportChoices::omega gives it
//   .pz           TF, TR: the output (the device across its output nodes)
//                 when none is chosen otherwise
//   .tran         TR: the span a PULSE or PWL is read over (a step, a ramp
//                 from 0, or the unit impulse when narrow), and where the circuit starts: without
//                 uic at its DC operating point at t = 0 (operating_point.h),
//                 with uic (or no .tran) at the ic= values
//   .op .print .plot .options ...   read past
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
#include "net/netlist_deck.h"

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

// What the command line chooses where a netlist leaves it open.
struct ImportChoices {
  std::optional<OutputChoice> output;  // TF, TR
  std::optional<std::string> input;    // TF, TR: the V or I element that is the input
  std::optional<double> omega;         // AC: the frequency in rad/sec, in place of the .ac card's
};

struct NetlistImport {
  bool ok = false;
  std::string file;                // the included file a refusal's line is in (empty: the netlist)
  int line = 0;                    // the line a refusal is about (0: the netlist as a whole)
  std::string reason;              // why, when not ok
  std::vector<std::string> notes;  // what became of what: node mapping, replaced sources
};

// Where a netlist comes from: its folder and identity (for its includes),
// and how an included file is opened. The default reads no file: each
// include is refused.
struct NetlistSource {
  IncludedFile self;
  IncludeReader includes;
};
NetlistSource textOnlySource();

// Whether a value fits the 32-bit reals of the circuit files: it rounds to a
// finite one, and to a nonzero one unless it is 0.
bool fitsCircuitFile(double x);

// Fills list (emptied first; its capacity and pairedSlots are the caller's)
// and, for the transient program, input. On a refusal both may hold partial results:
// the caller writes nothing.
NetlistImport parseNetlist(std::string_view text, Program program, const ImportLimits& limits,
                           const ImportChoices& choices, DeviceList& list, InputFunction& input,
                           const NetlistSource& source = textOnlySource());

}  // namespace zarb
