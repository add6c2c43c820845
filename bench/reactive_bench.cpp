// One transfer-function analysis at order 10: modelling, state model,
// polynomials, poles and zeros. `cmake -DZARB_BENCH=ON`, then run
// build/bench/reactive_bench.
#include <benchmark/benchmark.h>

#include "bench/bench_circuit.h"

#include <span>

#include "reactive/polynomial_roots.h"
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

void fullAnalysis(benchmark::State& state) {
  const DeviceList circuit = ladder();
  static ReactiveNetwork net;
  static StateModel model;
  static TransferFunction tf;
  static AdjugateTerms terms;
  RootList poles, zeros;
  for (auto _ : state) {
    DeviceList list = circuit;
    ReactiveReport report;
    bool ok = buildReactiveModel(list, Program::TF, net, report) &&
              buildStateModel(net, list.output, Program::TF, model, report) &&
              computeTransferFunction(model, Program::TF, tf, terms, report);
    const int dn = polynomialDegree(tf.den), nn = polynomialDegree(tf.num);
    ok = ok && polynomialRoots(std::span<const double>(tf.den.data(), dn + 1), dn, poles) == RootStatus::Ok;
    ok = ok && polynomialRoots(std::span<const double>(tf.num.data(), nn + 1), nn, zeros) == RootStatus::Ok;
    if (!ok || model.order != 10 || dn != 10) state.SkipWithError("the order-10 analysis failed");
    benchmark::DoNotOptimize(zeros);
  }
}
BENCHMARK(fullAnalysis);

}  // namespace
}  // namespace zarb
