// Model building and nodal solution of the largest circuits the DC and AC
// programs take: `cmake -DZARB_BENCH=ON`, then run build/bench/solver_bench.
#include <benchmark/benchmark.h>

#include "bench/bench_circuit.h"

#include "core/network/model_network.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

// A ladder: a source into node 1, then series and shunt elements node by node.
DeviceList ladder(int devices, bool ac) {
  DeviceList list;
  list.capacity = ac ? 50 : 40;
  list.pairedSlots = ac;
  clearCircuit(list);
  auto add = [&](std::string_view code, int from, int to, float value) { bench::addDevice(list, code, from, to, value); };
  add("VS ", 1, 0, 10.0f);
  for (int node = 1; list.deviceCount + 2 <= devices; ++node) {
    add("RES", node, node + 1, 100.0f);
    add(ac && node % 2 ? "CAP" : "RES", node + 1, 0, ac ? 1e-3f : 1000.0f);
  }
  return list;
}

void solveLadder(benchmark::State& state, Domain domain, const NetworkLimits& limits, int devices) {
  DeviceList list = ladder(devices, domain == Domain::AC);
  static ModelNetwork network;
  static NodalSystem system;
  static NodalSolution solution;
  for (auto _ : state) {
    buildModelNetwork(list, domain, limits, network);
    benchmark::DoNotOptimize(solveNodal(network, list, domain, limits, system, solution));
  }
}

void BM_DcLadder40(benchmark::State& s) { solveLadder(s, Domain::DC, kDcNetworkLimits, 40); }
void BM_AcLadder45(benchmark::State& s) { solveLadder(s, Domain::AC, kAcNetworkLimits, 45); }
BENCHMARK(BM_DcLadder40);
BENCHMARK(BM_AcLadder45);

}  // namespace
}  // namespace zarb
