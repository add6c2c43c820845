// Model building and nodal solution of circuits at the DC and AC programs'
// capacity (40 devices, 50 slots): `cmake -DZARB_BENCH=ON`, then run
// build/bench/solver_bench. The chains give the largest voltage systems (DC 30
// node voltages, AC 25 complex ones), the controlled sources the largest
// norator systems that still fit beside them.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/bench_circuit.h"

#include "core/network/model_network.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

class Builder {
 public:
  explicit Builder(bool ac) {
    list_.capacity = ac ? 50 : 40;
    list_.pairedSlots = ac;
    clearCircuit(list_);
    list_.frequency = 1000.0f;
  }
  void add(std::string_view code, int from, int to, float value, int cont = 0) {
    bench::addDevice(list_, code, from, to, value, cont);
  }
  int count() const { return list_.deviceCount; }
  const DeviceList& list() const { return list_; }

 private:
  DeviceList list_;
};

// A source into node 1, series elements on to the last node, and shunts to
// ground from every node until the list is full.
DeviceList chain(bool ac) {
  Builder b(ac);
  const int last = ac ? 25 : 30, devices = ac ? 50 : 40;
  b.add("VS ", 1, 0, 10.0f);
  for (int n = 1; n < last; ++n) b.add(ac && n % 2 ? "IND" : "RES", n, n + 1, ac && n % 2 ? 0.1f : 100.0f);
  for (int n = last; b.count() < devices; n = n > 1 ? n - 1 : last)
    b.add(ac && n % 2 ? "CAP" : "RES", n, 0, ac && n % 2 ? 1e-6f : 1000.0f);
  return b.list();
}

// Sections of a series resistor, a shunt (AC: a capacitor) and a VCS from the
// next node to ground sensing the series resistor; in AC they take all 50
// model nodes, and a last resistor fills the list.
DeviceList controlled(bool ac) {
  Builder b(ac);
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

void solve(benchmark::State& state, const DeviceList& list, Domain domain) {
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
  }
}

void BM_DcChain40(benchmark::State& s) { solve(s, chain(false), Domain::DC); }
void BM_DcControlled40(benchmark::State& s) { solve(s, controlled(false), Domain::DC); }
void BM_AcChain50(benchmark::State& s) { solve(s, chain(true), Domain::AC); }
void BM_AcControlled50(benchmark::State& s) { solve(s, controlled(true), Domain::AC); }
BENCHMARK(BM_DcChain40);
BENCHMARK(BM_DcControlled40);
BENCHMARK(BM_AcChain50);
BENCHMARK(BM_AcControlled50);

}  // namespace
}  // namespace zarb
