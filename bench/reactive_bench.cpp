// One transfer-function analysis at order 10: modelling, the exact
// polynomials, poles and zeros; and a 40-device circuit with loops of
// capacitors and voltage sources and cutsets of inductors. `cmake
// -DZARB_BENCH=ON`, then run build/bench/reactive_bench.
#include <benchmark/benchmark.h>

#include "bench/bench_circuit.h"

#include "reactive/accurate_roots.h"
#include "reactive/reactive_model.h"
#include "reactive/state_model.h"
#include "reactive/transfer_function.h"

namespace zarb {
namespace {

// A ladder of ten RC sections (time constants over three decades) fed by a
// VS; the output is the source current, so the numerator has degree 10 too.
DeviceList ladder() {
  DeviceList list;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value) { bench::addDevice(list, code, from, to, value); };
  add("VS ", 1, 0, 0.0f);
  float c = 1e-6f;
  for (int node = 1; node <= 10; ++node, c *= 2.0f) {
    add("RES", node, node + 1, 1000.0f);
    add("CAP", node + 1, 0, c);
  }
  list.output = {1, 2};
  return list;
}

// 40 devices: RC sections whose capacitors are each bridged by a second
// capacitor to the next section's node (capacitor loops through ground), a
// capacitor straight across the source, and inductor pairs in series
// (cutsets); ten reactive elements are independent.
DeviceList loops() {
  DeviceList list;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value) { bench::addDevice(list, code, from, to, value); };
  add("VS ", 1, 0, 0.0f);
  add("CAP", 1, 0, 1e-6f);                // across the source: a loop with it
  add("RES", 1, 2, 100.0f);
  add("IND", 2, 3, 1e-3f);                // two inductors in series: one state
  add("IND", 3, 4, 2e-3f);
  add("RES", 4, 5, 100.0f);
  add("CAP", 5, 0, 1e-6f);
  add("CAP", 5, 0, 2e-6f);                // parallel capacitors: one state
  for (int node = 5; node < 11; ++node) {
    add("RES", node, node + 1, 470.0f);
    add("CAP", node + 1, 0, 1e-7f);
    add("RES", node + 1, 0, 1e4f);
    add("RES", node + 1, 0, 2.2e4f);
  }
  add("RES", 11, 12, 1000.0f);
  add("RES", 12, 0, 1000.0f);
  add("VVS", 13, 0, 2.0f);
  list.slot(list.deviceCount).contDevice = static_cast<std::int16_t>(list.deviceCount - 1);
  add("RES", 13, 14, 1000.0f);
  add("CAP", 14, 0, 1e-7f);
  add("RES", 14, 15, 1000.0f);
  add("CAP", 15, 0, 1e-7f);
  add("CAP", 13, 15, 1e-7f);              // a loop with the VVS output
  add("RES", 15, 0, 1e5f);
  add("RES", 12, 16, 1e3f);
  add("RES", 16, 0, 1e3f);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  return list;
}

void analyse(benchmark::State& state, const DeviceList& circuit, int order) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  RootList poles, zeros;
  for (auto _ : state) {
    DeviceList list = circuit;
    ReactiveReport report;
    bool ok = buildReactiveModel(list, Program::TF, net, report) &&
              analyseReactive(net, list.output, Program::TF, analysis, report);
    ok = ok && accurateRoots(analysis.den, poles) == RootStatus::Ok;
    ok = ok && (polynomialDegree(analysis.num) < 1 || accurateRoots(analysis.num, zeros) == RootStatus::Ok);
    if (!ok || analysis.tf.order != order) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(zeros);
  }
  state.counters["devices"] = circuit.deviceCount;
}

void fullAnalysis(benchmark::State& state) { analyse(state, ladder(), 10); }
BENCHMARK(fullAnalysis);

void loopsAndCutsets(benchmark::State& state) { analyse(state, loops(), 10); }
BENCHMARK(loopsAndCutsets);

}  // namespace
}  // namespace zarb
