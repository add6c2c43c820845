// Circuits for the reactive-analysis tests: a transfer-function or transient
// device list with its output selection, and one run of the library.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "core/console/run_messages.h"
#include "programs/profiles.h"
#include "reactive/reactive_model.h"
#include "reactive/reactive_analysis.h"
#include "reactive/transfer_function.h"
#include "tests/unit/test_circuit.h"
#include "tf/tf_run.h"
#include "tr/transient_run.h"

namespace zarb::test {

inline DeviceList reactiveList(const std::vector<Dev>& devs, int outputDevice, int outputKind) {
  DeviceList list = makeList(devs, false);
  list.capacity = 40;
  list.output = {static_cast<std::int16_t>(outputDevice), static_cast<std::int16_t>(outputKind)};
  return list;
}

inline constexpr int kVoltage = 1;
inline constexpr int kCurrent = 2;

inline const ReactiveRules& rulesOf(Program p) { return p == Program::TF ? kTransferRules : kTransientRules; }

// The report as the program prints it, in plain mode.
inline std::string printedReport(const DeviceList& list, const RunReport& report, Program p) {
  std::FILE* out = std::tmpfile();
  if (!out) return "(no temporary file)";
  {
    Console con(stdin, out, ConsoleMode::Plain);
    printRunReport(con, list, report, *(p == Program::TF ? tfProfile() : trProfile()).runWording);
  }
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  return text;
}

// Modelling and the exact analysis, as a run does them; tf is a copy of the
// analysis' own.
struct ReactiveRun {
  ReactiveNetwork net;
  ReactiveAnalysis analysis;
  TransferFunction tf;
  RunReport report;
  bool ok = false;

  ReactiveRun(DeviceList& list, Program program) {
    ok = buildReactiveModel(list, rulesOf(program), net, report) &&
         analyseReactive(net, list.output, rulesOf(program), analysis, report);
    tf = analysis.tf;
  }
};

}  // namespace zarb::test
