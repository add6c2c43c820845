// The transient time run at its heaviest: an order-9 response, 200 plotted
// points, iteration count 3 (which no longer changes the work: the samples
// are the closed form at each time). One run is the whole plot command: the
// partial-fraction expansion (roots and residues) and the 201 samples.
// `cmake -DZARB_BENCH=ON`, then run build/bench/transient_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "tests/unit/test_circuit.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

// Nine RC sections fed by a VS, each capacitor with v(0) = 1; the output is
// the voltage of the last capacitor.
bool ladderRun(TransientRun& run) {
  std::vector<test::Dev> devices = {{"VS", 1, 0}};
  for (int node = 1; node <= 9; ++node) {
    devices.push_back({"RES", node, node + 1, 1000.0f});
    devices.push_back({"CAP", node + 1, 0, 1e-3f, 1.0f});
  }
  DeviceList list = test::makeList(devices, false);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  static ReactiveNetwork net;
  ReactiveReport report;
  return buildReactiveModel(list, Program::TR, net, report) &&
         buildStateModel(net, list.output, Program::TR, run.model, report) &&
         computeTransferFunction(run.model, Program::TR, run.tf, run.terms, report) && run.model.order == 9;
}

void timeResponseOrder9(benchmark::State& state) {
  static TransientRun run;
  if (!ladderRun(run)) state.SkipWithError("the order-9 model was not built");
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  const TimeRun time{200, 20.0};  // with iteration count 3 or 1 alike
  TimePlotData plot;
  for (auto _ : state) {
    ResponseExpansion expansion;
    const ResponseStatus expanded = expandResponse(run, step, ResponseKind::Complete, expansion, ExpansionUse::Samples);
    const TimeStatus status = sampleResponse(expansion, time, plot, [](int) {});
    benchmark::DoNotOptimize(expanded);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(plot.plotSamples.data());
  }
}
BENCHMARK(timeResponseOrder9)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zarb
