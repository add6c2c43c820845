// The transient time run at its heaviest: an order-9 response, 200 plotted
// points, iteration count 3 (which no longer changes the work: the samples
// are the closed form at each time); also at order 6, the circuit of the
// end-to-end timing. One run is the whole plot command: the exact
// partial-fraction expansion (roots and residues) and the 201 samples.
// `cmake -DZARB_BENCH=ON`, then run build/bench/transient_bench.
#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace
}  // namespace zarb
