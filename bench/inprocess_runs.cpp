// The in-process half of bench/versus_scipy.py: the transfer-function and
// transient work of one R command on ladder circuits, timed inside this
// process, with the circuit handed to the script so that scipy solves the
// same problem. Commands, one a line on standard input, answers on standard
// output:
//
//   model tf|tr ORDER DECADES   the ladder and our roots: "r" and "c" (each
//                               section's resistance and capacitance), "v0"
//                               (the capacitors' v(0)), "t" (the end of the
//                               time run), "poles" and "zeros" (re im pairs),
//                               each a line of numbers, then "end"
//   samples tr ORDER DECADES    the 201 samples of the transient run
//   time tf|tr ORDER DECADES N  N runs, then one line: nanoseconds a run
//
// tf runs modelling, the exact polynomials, the poles and the zeros (R, P and
// Z of zarbtf); tr runs modelling, the exact polynomials, the expansion of the
// complete step response and its 201 samples (R, then a 200-point plot in
// zarbtr). A run that fails prints "failed" instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/bench_circuit.h"
#include "core/circuit/input_function.h"
#include "core/exact/accurate_roots.h"
#include "reactive/reactive_model.h"
#include "reactive/reactive_analysis.h"
#include "tf/tf_run.h"
#include "tr/transient_run.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

struct Case {
  bool transient = false;
  int order = 0;
  double decades = 0.0;
};

struct Work {
  DeviceList list;
  ReactiveNetwork net;
  ReactiveAnalysis analysis;
  RootList poles, zeros;
  ResponseExpansion expansion;
  TimePlotData plot;
  double tEnd = 0.0;  // of the time run: five time constants of the slowest pole
};

Work& work() {
  static Work w;  // large: not on the stack
  return w;
}

bool analyse(const Case& c, Work& w) {
  w.list = bench::spreadLadder(c.order, c.decades, c.transient);
  RunReport report;
  const ReactiveRules& rules = c.transient ? kTransientRules : kTransferRules;
  if (!buildReactiveModel(w.list, rules, w.net, report) || !analyseReactive(w.net, w.list.output, rules, w.analysis, report))
    return false;
  return w.analysis.tf.order == c.order;
}

// One run of the work measured.
bool once(const Case& c, Work& w) {
  if (!analyse(c, w)) return false;
  const ReactiveAnalysis& a = w.analysis;
  if (!c.transient)
    return accurateRoots(a.den, w.poles) == RootStatus::Ok &&
           (exactDegree(a.num) < 1 || accurateRoots(a.num, w.zeros) == RootStatus::Ok);
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  return expandResponse(a, step, ResponseKind::Complete, w.expansion) == ResponseStatus::Ok &&
         sampleResponse(w.expansion, TimeRun{200, w.tEnd}, w.plot, [](int) {}) == TimeStatus::Ok;
}

// Sets the end of the time run from the circuit's poles (all real and
// negative on these ladders); false when the circuit cannot be analysed.
bool prepare(const Case& c, Work& w) {
  if (!analyse(c, w) || accurateRoots(w.analysis.den, w.poles) != RootStatus::Ok) return false;
  double slowest = INFINITY;
  for (int i = 0; i < w.poles.count; ++i) slowest = std::min(slowest, std::fabs(w.poles.re[static_cast<std::size_t>(i)]));
  w.tEnd = 5.0 / slowest;
  return std::isfinite(w.tEnd) && w.tEnd > 0.0;
}

void printRow(const char* name, const double* values, int count) {
  std::printf("%s", name);
  for (int i = 0; i < count; ++i) std::printf(" %.17g", values[i]);
  std::printf("\n");
}

void printRoots(const char* name, const RootList& roots) {
  std::printf("%s", name);
  for (int i = 0; i < roots.count; ++i)
    std::printf(" %.17g %.17g", roots.re[static_cast<std::size_t>(i)], roots.im[static_cast<std::size_t>(i)]);
  std::printf("\n");
}

// The ladder as scipy's state model is built from it (the capacitor
// voltages are the states), with our roots and the end of the time run.
void printModel(const Case& c, Work& w) {
  if (!prepare(c, w) || !once(c, w)) {
    std::printf("failed\n");
    return;
  }
  double r[kMaxStates], cap[kMaxStates], v0[kMaxStates];
  for (int k = 0; k < c.order; ++k) {
    const Device& res = w.list.slot(2 + 2 * k);
    const Device& capacitor = w.list.slot(3 + 2 * k);
    r[k] = res.value1;
    cap[k] = capacitor.value1;
    v0[k] = capacitor.value2;
  }
  printRow("r", r, c.order);
  printRow("c", cap, c.order);
  printRow("v0", v0, c.order);
  printRow("t", &w.tEnd, 1);
  RootList poles, zeros;
  if (accurateRoots(w.analysis.den, poles) != RootStatus::Ok) poles.count = 0;
  if (exactDegree(w.analysis.num) < 1 || accurateRoots(w.analysis.num, zeros) != RootStatus::Ok)
    zeros.count = 0;
  printRoots("poles", poles);
  printRoots("zeros", zeros);
  std::printf("end\n");
}

// The transient run's samples, as the closed form gives them in double.
void printSamples(const Case& c, Work& w) {
  if (!c.transient || !prepare(c, w) || !once(c, w)) {
    std::printf("failed\n");
    return;
  }
  double samples[201];
  for (int k = 0; k <= 200; ++k) samples[k] = responseAt(w.expansion, w.tEnd * k / 200);
  printRow("", samples, 201);
}

void timeRuns(const Case& c, Work& w, long runs) {
  using Clock = std::chrono::steady_clock;
  bool ok = prepare(c, w);
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < runs; ++i) ok = once(c, w) && ok;
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  if (ok)
    std::printf("%.1f\n", ns / static_cast<double>(runs));
  else
    std::printf("failed\n");
}

}  // namespace
}  // namespace zarb

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command, kind;
    zarb::Case c;
    long runs = 1;
    in >> command >> kind >> c.order >> c.decades;
    c.transient = kind == "tr";
    const bool known = (kind == "tf" || kind == "tr") && c.order >= 1 && c.order <= zarb::kMaxStates &&
                       c.decades >= 0.0 && c.decades <= 30.0;
    if (command == "model" && known) {
      zarb::printModel(c, zarb::work());
    } else if (command == "samples" && known) {
      zarb::printSamples(c, zarb::work());
    } else if (command == "time" && known && (in >> runs) && runs >= 1) {
      zarb::timeRuns(c, zarb::work(), runs);
    } else {
      std::printf("unknown command: %s\n", line.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
