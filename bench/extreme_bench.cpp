// The slowest circuits that end: values from the smallest to the largest
// 32-bit reals. A transfer-function run of 37 devices at order 10 (the
// analysis and its poles and zeros, the P and Z commands), and a transient
// run of 34 devices at order 9 (commands 1, 3 and 5, the printed terms, and
// 6, a plot of 200 points). Each is one user command and must stay below
// 0.1 s. `cmake -DZARB_BENCH=ON`, then run build/bench/extreme_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "reactive/accurate_roots.h"
#include "reactive/reactive_model.h"
#include "reactive/reactive_analysis.h"
#include "tf/tf_run.h"
#include "tests/unit/test_circuit.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

// RC sections whose values alternate between the ends of the 32-bit range,
// and resistors of every decade from each node to ground; the output is the
// voltage of the last capacitor.
DeviceList extremeCircuit(int sections, int devices) {
  std::vector<test::Dev> list = {{"VS", 1, 0}};
  for (int node = 1; node <= sections; ++node) {
    const bool odd = node % 2 == 1;
    list.push_back({"RES", node, node + 1, odd ? 1.4e-45f : 3.4e38f});
    list.push_back({"CAP", node + 1, 0, odd ? 3.4e38f : 1.4e-45f});
  }
  const int output = static_cast<int>(list.size());
  float value = 1e-30f;
  for (int node = 2; static_cast<int>(list.size()) < devices; node = node % (sections + 1) + 2, value *= 1e4f)
    list.push_back({"RES", node, 0, value > 1e30f ? (value = 1e-30f) : value});
  DeviceList circuit = test::makeList(list, false);
  circuit.capacity = 40;
  circuit.output = {static_cast<std::int16_t>(output), 1};
  return circuit;
}

void transferPolesAndZeros(benchmark::State& state) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  const DeviceList circuit = extremeCircuit(10, 37);
  RootList poles, zeros;
  for (auto _ : state) {
    DeviceList list = circuit;
    RunReport report;
    bool ok = buildReactiveModel(list, kTransferRules, net, report) &&
              analyseReactive(net, list.output, kTransferRules, analysis, report);
    ok = ok && accurateRoots(analysis.den, poles) != RootStatus::NoConvergence;
    ok = ok && (exactDegree(analysis.num) < 1 || accurateRoots(analysis.num, zeros) != RootStatus::NoConvergence);
    if (!ok || analysis.tf.order != 10) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(zeros);
  }
  state.counters["devices"] = circuit.deviceCount;
}
BENCHMARK(transferPolesAndZeros)->Unit(benchmark::kMillisecond);

// One command of the transient sub-menu on its own: 1, 3 or 5 (the printed
// terms), or 6 (the complete response plotted at 200 points).
void transientCommand(benchmark::State& state) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  DeviceList list = extremeCircuit(9, 34);
  RunReport report;
  if (!buildReactiveModel(list, kTransientRules, net, report) ||
      !analyseReactive(net, list.output, kTransientRules, analysis, report) || analysis.tf.order != 9)
    state.SkipWithError("the model was not built");
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  const int command = static_cast<int>(state.range(0));
  const ResponseKind kind = command <= 2 ? ResponseKind::ZeroInput : command <= 4 ? ResponseKind::ZeroState : ResponseKind::Complete;
  const TimeRun time{200, 1e-30};
  TimePlotData plot;
  for (auto _ : state) {
    ResponseExpansion expansion;
    if (expandResponse(analysis, step, kind, expansion) != ResponseStatus::Ok) state.SkipWithError("no expansion");
    if (command == 6) benchmark::DoNotOptimize(sampleResponse(expansion, time, plot, [](int) {}));
    benchmark::DoNotOptimize(expansion.residues);
  }
  state.counters["devices"] = list.deviceCount;
}
BENCHMARK(transientCommand)->Arg(1)->Arg(3)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarb
