// Model building and nodal solution of circuits at the DC and AC programs'
// capacity (40 devices, 50 slots), alone and with the result tables of R:
// `cmake -DZARB_BENCH=ON`, then run build/bench/solver_bench. The chains give
// the largest voltage systems (DC 30 node voltages, AC 25 complex ones), the
// controlled sources the largest norator systems that still fit beside them.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/bench_circuit.h"

#include "ac/ac_menu.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "dc/dc_run.h"

namespace zarb {
namespace {

// Sections of a series resistor, a shunt (AC: a capacitor) and a VCS from the
// next node to ground sensing the series resistor; in AC they take all 50
// model nodes, and a last resistor fills the list.
DeviceList controlled(bool ac) {
  bench::CapacityBuilder b(ac);
  const int devices = ac ? 50 : 40;
  b.add("VS ", 1, 0, 10.0f);
  for (int n = 1; b.count() + 3 <= devices; ++n) {
    b.add("RES", n, n + 1, 100.0f);
    const int series = b.count();
    b.add(ac ? "CAP" : "RES", n + 1, 0, ac ? 1e-6f : 1000.0f);
    b.add("VCS", n + 1, 0, 0.005f, series);
  }
  while (b.count() < devices) b.add("RES", b.count() % 5 + 1, 0, 470.0f);
  return b.list();
}

// The tables R shows: DC one table of every device, AC the voltages and the currents.
std::size_t resultTables(const DeviceList& list, const NodalSolution& solution, Domain domain) {
  if (domain == Domain::DC) return dcResultTable(list, solution, 1, list.deviceCount).size();
  return phasorTable(list, solution, 'V', 1, list.deviceCount).size() +
         phasorTable(list, solution, 'C', 1, list.deviceCount).size();
}

void solve(benchmark::State& state, const DeviceList& list, Domain domain, bool tables = false) {
  const NetworkLimits& limits = domain == Domain::DC ? kDcNetworkLimits : kAcNetworkLimits;
  static ModelNetwork network;
  static NodalSystem system;
  static NodalSolution solution;
  if (buildModelNetwork(list, domain, limits, network).status != ModelStatus::Ok ||
      solveNodal(network, list, domain, limits, system, solution) != SolveStatus::Ok) {
    state.SkipWithError("the circuit does not solve");
    return;
  }
  state.counters["equations"] = domain == Domain::AC ? 2 * system.variableCount : system.variableCount;
  state.counters["norators"] = system.noratorCount;
  for (auto _ : state) {
    buildModelNetwork(list, domain, limits, network);
    benchmark::DoNotOptimize(solveNodal(network, list, domain, limits, system, solution));
    if (tables) benchmark::DoNotOptimize(resultTables(list, solution, domain));
  }
}

DeviceList chain(bool ac) { return bench::capacityChain(ac); }

void BM_DcChain40(benchmark::State& s) { solve(s, chain(false), Domain::DC); }
void BM_DcControlled40(benchmark::State& s) { solve(s, controlled(false), Domain::DC); }
void BM_AcChain50(benchmark::State& s) { solve(s, chain(true), Domain::AC); }
void BM_AcControlled50(benchmark::State& s) { solve(s, controlled(true), Domain::AC); }
BENCHMARK(BM_DcChain40);
BENCHMARK(BM_DcControlled40);
BENCHMARK(BM_AcChain50);
BENCHMARK(BM_AcControlled50);

// The main menu's R at capacity: the solution and its tables.
void BM_DcRunWithTable40(benchmark::State& s) { solve(s, chain(false), Domain::DC, true); }
void BM_AcRunWithTables50(benchmark::State& s) { solve(s, chain(true), Domain::AC, true); }
BENCHMARK(BM_DcRunWithTable40);
BENCHMARK(BM_AcRunWithTables50);

}  // namespace
}  // namespace zarb
