// The transient time run at its heaviest: order 9, 200 plotted points and
// iteration count 3, that is 20,000 forward-Euler steps of a 9 x 9 state
// matrix; also at order 6. `cmake -DZARB_BENCH=ON`, then run build/bench/transient_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "tests/unit/test_circuit.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

// RC sections fed by a VS, each capacitor with v(0) = 1; the output is the
// voltage of the last capacitor. The order is the number of sections.
StateModel ladderModel(int sections) {
  std::vector<test::Dev> devices = {{"VS", 1, 0}};
  for (int node = 1; node <= sections; ++node) {
    devices.push_back({"RES", node, node + 1, 1000.0f});
    devices.push_back({"CAP", node + 1, 0, 1e-3f, 1.0f});
  }
  DeviceList list = test::makeList(devices, false);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  ReactiveReport report;
  if (!buildReactiveModel(list, Program::TR, net, report) ||
      !analyseReactive(net, list.output, Program::TR, analysis, report))
    return StateModel{};
  return analysis.model;
}

void timeResponse(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const StateModel model = ladderModel(order);
  InputFunction step;
  step.inputKind = 2;
  step.inputParam1 = 1.0f;
  const TimeRun run{200, 3, 20.0};  // h = 1 ms; the fastest mode decays at about 4 per second
  TimePlotData plot;
  if (model.order != order) state.SkipWithError("the model was not built");
  for (auto _ : state) {
    const TimeStatus status = integrateResponse(model, step, ResponseKind::Complete, run, plot, [](int) {});
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(plot.plotSamples.data());
  }
  state.counters["steps"] = static_cast<double>(run.pointCount * run.stepsPerPoint());
}
// Order 9, the heaviest, and order 6, the circuit of the end-to-end timing.
BENCHMARK(timeResponse)->Arg(9)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zarb
