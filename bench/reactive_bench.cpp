// One transfer-function analysis at order 10: modelling, the exact
// polynomials, poles and zeros (also of the slowest extreme circuit); and a
// 40-device circuit with loops of
// capacitors and voltage sources and cutsets of inductors. `cmake
// -DZARB_BENCH=ON`, then run build/bench/reactive_bench.
#include <benchmark/benchmark.h>

#include "bench/bench_circuit.h"

#include "core/exact/accurate_roots.h"
#include "reactive/reactive_model.h"
#include "tf/tf_run.h"
#include "reactive/reactive_analysis.h"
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

// 40 devices, ten of them reactive: a capacitor straight across the source,
// two parallel capacitors and a capacitor bridging a VVS output (loops of
// capacitors and voltage sources), two inductors in series (a cutset), RC
// sections and a resistive chain. Order 6.
DeviceList loops() {
  DeviceList list;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value) { bench::addDevice(list, code, from, to, value); };
  add("VS ", 1, 0, 0.0f);
  add("CAP", 1, 0, 1e-6f);
  add("RES", 1, 2, 100.0f);
  add("IND", 2, 3, 1e-3f);
  add("IND", 3, 4, 2e-3f);
  add("RES", 4, 5, 100.0f);
  add("CAP", 5, 0, 1e-6f);
  add("CAP", 5, 0, 2e-6f);
  for (int node = 5; node < 7; ++node) {
    add("RES", node, node + 1, 470.0f);
    add("CAP", node + 1, 0, 1e-7f);
    add("RES", node + 1, 0, 1e4f);
  }
  for (int node = 7; node < 19; ++node) add("RES", node, node + 1, 100.0f * static_cast<float>(node));
  add("RES", 19, 0, 1000.0f);
  for (int node = 8; node < 12; ++node) add("RES", node, 0, 3.3e4f);  // loads on the chain
  add("VVS", 20, 0, 2.0f);
  list.slot(list.deviceCount).contDevice = static_cast<std::int16_t>(list.deviceCount - 1);
  add("RES", 20, 21, 1000.0f);
  add("CAP", 21, 0, 1e-7f);
  add("RES", 21, 22, 1000.0f);
  add("CAP", 22, 0, 1e-7f);
  add("CAP", 20, 22, 1e-7f);
  add("RES", 22, 0, 1e5f);
  add("RES", 22, 23, 1e3f);
  add("RES", 23, 0, 1e3f);
  list.output = {static_cast<std::int16_t>(list.deviceCount), 1};
  return list;
}

void analyse(benchmark::State& state, const DeviceList& circuit, int order) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  RootList poles, zeros;
  for (auto _ : state) {
    DeviceList list = circuit;
    RunReport report;
    bool ok = buildReactiveModel(list, kTransferRules, net, report) &&
              analyseReactive(net, list.output, kTransferRules, analysis, report);
    ok = ok && accurateRoots(analysis.den, poles) == RootStatus::Ok;
    ok = ok && (exactDegree(analysis.num) < 1 || accurateRoots(analysis.num, zeros) == RootStatus::Ok);
    if (!ok || analysis.tf.order != order) state.SkipWithError("the analysis failed");
    benchmark::DoNotOptimize(zeros);
  }
  state.counters["devices"] = circuit.deviceCount;
}

// Poles and zeros alone, from the exact polynomials of a circuit.
void roots(benchmark::State& state, const DeviceList& circuit) {
  static ReactiveNetwork net;
  static ReactiveAnalysis analysis;
  DeviceList list = circuit;
  RunReport report;
  if (!buildReactiveModel(list, kTransferRules, net, report) || !analyseReactive(net, list.output, kTransferRules, analysis, report))
    state.SkipWithError("the analysis failed");
  RootList poles, zeros;
  for (auto _ : state) {
    bool ok = accurateRoots(analysis.den, poles) == RootStatus::Ok;
    ok = ok && (exactDegree(analysis.num) < 1 || accurateRoots(analysis.num, zeros) == RootStatus::Ok);
    if (!ok) state.SkipWithError("no roots");
    benchmark::DoNotOptimize(zeros);
  }
}

void fullAnalysis(benchmark::State& state) { analyse(state, ladder(), 10); }
BENCHMARK(fullAnalysis);

// The slowest circuit that ends, values at the ends of the 32-bit range: 37
// devices at order 10, the P and Z commands well within 0.1 s.
void extremeAnalysis(benchmark::State& state) { analyse(state, bench::extremeCircuit(10, 37), 10); }
BENCHMARK(extremeAnalysis)->Unit(benchmark::kMillisecond);

void loopsAndCutsets(benchmark::State& state) { analyse(state, loops(), 6); }
BENCHMARK(loopsAndCutsets);

void ladderRoots(benchmark::State& state) { roots(state, ladder()); }
BENCHMARK(ladderRoots);

void loopsRoots(benchmark::State& state) { roots(state, loops()); }
BENCHMARK(loopsRoots);

}  // namespace
}  // namespace zarb
