// The transient time run at its heaviest: an order-9 response, 200 plotted
// points, iteration count 3 (which no longer changes the work: the samples
// are the closed form at each time); also at order 6, the circuit of the
// end-to-end timing. One run is the whole plot command: the exact
// partial-fraction expansion (roots and residues) and the 201 samples. And
// each command on the slowest circuit that ends, values at the ends of the
// 32-bit range.
// `cmake -DZARB_BENCH=ON`, then run build/bench/transient_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_circuit.h"

#include "reactive/reactive_model.h"
#include "tr/transient_run.h"
#include "reactive/reactive_analysis.h"
#include "tests/unit/test_circuit.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

// RC sections fed by a VS, each capacitor with v(0) = 1; the output is the
// voltage of the last capacitor. The order is the number of sections.
bool ladderRun(int sections, ReactiveAnalysis& analysis) {
  std::vector<test::Dev> devices = {{"VS", 1, 0}};
  for (int node = 1; node <= sections; ++node) {
    devices.push_back({"RES", node, node + 1, 1000.0f});
    devices.push_back({"CAP", node + 1, 0, 1e-3f, 1.0f});
  }
  DeviceList list = test::makeList(devices, false);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  static ReactiveNetwork net;
  RunReport report;
  if (!buildReactiveModel(list, kTransientRules, net, report) ||
      !analyseReactive(net, list.output, kTransientRules, analysis, report))
    return false;
  return analysis.tf.order == sections;
}

void timeResponse(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  static ReactiveAnalysis run;
  if (!ladderRun(order, run)) state.SkipWithError("the model was not built");
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  const TimeRun time{200, 20.0};  // with iteration count 3 or 1 alike
  TimePlotData plot;
  for (auto _ : state) {
    ResponseExpansion expansion;
    const ResponseStatus expanded = expandResponse(run, step, ResponseKind::Complete, expansion);
    const TimeStatus status = sampleResponse(expansion, time, plot, [](int) {});
    benchmark::DoNotOptimize(expanded);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(plot.plotSamples.data());
  }
}
// Order 9, the heaviest, and order 6, the circuit of the end-to-end timing.
BENCHMARK(timeResponse)->Arg(9)->Arg(6)->Unit(benchmark::kMicrosecond);

// One command of the sub-menu on the slowest circuit that ends (34 devices
// at order 9, values at the ends of the 32-bit range): 1, 3 or 5, the printed
// terms, or 6, the complete response plotted at 200 points; each well within
// 0.1 s.
void extremeCommand(benchmark::State& state) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  DeviceList list = bench::extremeCircuit(9, 34);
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
}
BENCHMARK(extremeCommand)->Arg(1)->Arg(3)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarb
