// The transient time run at its heaviest: order 9, 200 plotted points and
// iteration count 3, that is 20,000 forward-Euler steps of a 9 x 9 state
// matrix. `cmake -DZARB_BENCH=ON`, then run build/bench/transient_bench.
#include <benchmark/benchmark.h>

#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

// Nine RC sections fed by a VS, each capacitor with v(0) = 1; the output is
// the voltage of the last capacitor.
StateModel ladderModel() {
  DeviceList list;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value, float value2) {
    Device& d = list.slot(++list.slotCount);
    ++list.deviceCount;
    d.setCode(code);
    d.fromNode = static_cast<std::int16_t>(from);
    d.toNode = static_cast<std::int16_t>(to);
    d.value1 = value;
    d.value2 = value2;
  };
  add("VS ", 1, 0, 0.0f, 0.0f);
  for (int node = 1; node <= 9; ++node) {
    add("RES", node, node + 1, 1000.0f, 0.0f);
    add("CAP", node + 1, 0, 1e-3f, 1.0f);
  }
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  static ReactiveNetwork net;
  StateModel model;
  ReactiveReport report;
  if (!buildReactiveModel(list, Program::TR, net, report) ||
      !buildStateModel(net, list.output, Program::TR, model, report))
    model.order = 0;
  return model;
}

void timeResponseOrder9(benchmark::State& state) {
  const StateModel model = ladderModel();
  InputFunction step;
  step.inputKind = 2;
  step.inputParam1 = 1.0f;
  const TimeRun run{200, 3, 20.0};  // h = 1 ms; the fastest mode decays at about 4 per second
  TimePlotData plot;
  if (model.order != 9) state.SkipWithError("the order-9 model was not built");
  for (auto _ : state) {
    const TimeStatus status = integrateResponse(model, step, ResponseKind::Complete, run, plot, [](int) {});
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(plot.plotSamples.data());
  }
  state.counters["steps"] = static_cast<double>(run.pointCount * run.stepsPerPoint());
}
BENCHMARK(timeResponseOrder9)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zarb
