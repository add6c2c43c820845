// The frequency sweep of the transfer-function program's F and A commands: a
// 201-point sweep (200 plot intervals, the largest setting) of an order-10
// transfer function: `cmake -DZARB_BENCH=ON`, then run build/bench/tf_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_circuit.h"
#include "reactive/reactive_model.h"
#include "tf/tf_run.h"
#include "reactive/reactive_analysis.h"
#include "reactive/transfer_function.h"
#include "tf/frequency_response.h"

namespace zarb {
namespace {

// A doubly terminated LC ladder of order 10, output the load voltage.
TransferFunction ladderOfOrder10() {
  DeviceList list;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value) {
    bench::addDevice(list, code, from, to, value);
  };
  add("VS ", 1, 0, 1.0f);
  add("RES", 1, 2, 50.0f);
  for (int node = 2; node < 7; ++node) {
    add("IND", node, node + 1, 1e-3f);
    add("CAP", node + 1, 0, 1e-6f);
  }
  add("RES", 7, 0, 50.0f);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  ReactiveNetwork net;
  RunReport report;
  ReactiveAnalysis analysis;
  if (!buildReactiveModel(list, kTransferRules, net, report) ||
      !analyseReactive(net, list.output, kTransferRules, analysis, report) || analysis.tf.order != 10)
    std::abort();
  return analysis.tf;
}

void BM_FrequencySweep201(benchmark::State& state, Code2 kind) {
  const TransferFunction tf = ladderOfOrder10();
  FrequencyPlotData data;
  for (auto _ : state) {
    frequencySweep(tf, kind, 100.0, 1e6, 200, data);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK_CAPTURE(BM_FrequencySweep201, gain, code2(kGainPlot));
BENCHMARK_CAPTURE(BM_FrequencySweep201, phase, code2(kPhasePlot));

}  // namespace
}  // namespace zarb
