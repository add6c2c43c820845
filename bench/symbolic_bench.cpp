// Results in the element symbols, every value a symbol: the transfer function
// (with its printed form) of typical circuits of 7 to 15 devices, the DC
// formulas of a bridge and of a 15-device ladder, and the same through the
// child process of a dialogue. `cmake -DZARB_BENCH=ON`, then run
// build/bench/symbolic_bench.
#include <benchmark/benchmark.h>

#include "bench/bench_circuit.h"

#include "core/devices/model_network.h"
#include "reactive/reactive_model.h"
#include "symbolic/bounded_run.h"
#include "symbolic/formula_text.h"
#include "symbolic/symbolic_dc.h"
#include "symbolic/symbolic_transfer.h"
#include "tf/tf_run.h"

namespace zarb {
namespace {

using bench::addDevice;

// A unity-gain Sallen-Key low-pass stage from node in to node out (its op-amp output).
void sallenKey(DeviceList& list, int in, int mid, int plus, int out) {
  // Each call appends exactly five devices, the IOA last. The fixed device numbers in the circuits
  // below rest on that count and order.
  addDevice(list, "RES", in, mid, 1e4f);
  addDevice(list, "RES", mid, plus, 1e4f);
  addDevice(list, "CAP", mid, out, 2e-8f);
  addDevice(list, "CAP", plus, 0, 1e-8f);
  addDevice(list, "IOA", plus, out, 0.0f);
  // addDevice sets only the two input nodes of the IOA, so its output node is filled in here.
  // deviceCount is still the number of the device just added, so no other device may be added in
  // between.
  list.slot(list.deviceCount).outNode = static_cast<std::int16_t>(out);
}

DeviceList sallenKeyCircuit() {  // 7 devices, order 2
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 0.0f);
  sallenKey(list, 1, 2, 3, 4);
  addDevice(list, "RES", 4, 0, 2e3f);
  // Device 6 is the IOA: the VS is 1, the stage takes 2 to 6 and the load resistor is 7.
  list.output = {6, 1};
  return list;
}

DeviceList rcLadder() {  // 11 devices, order 5
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 0.0f);
  for (int n = 1; n <= 5; ++n) {
    addDevice(list, "RES", n, n + 1, 1000.0f * static_cast<float>(n));
    addDevice(list, "CAP", n + 1, 0, 1e-6f);
  }
  // The VS and five sections of two give 1 + 5 * 2 = 11, so the output is the last capacitor's
  // voltage, at node 6.
  list.output = {11, 1};
  return list;
}

DeviceList cascade() {  // 15 devices, order 5: two Sallen-Key stages, a gain stage, an RC section
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 0.0f);
  sallenKey(list, 1, 2, 3, 4);
  sallenKey(list, 4, 5, 6, 7);
  addDevice(list, "RES", 7, 8, 1000.0f);
  addDevice(list, "CAP", 8, 0, 1e-7f);
  // The last argument is the controlling device: 13 is the capacitor at node 8, after the VS (1),
  // the stages (2 to 6 and 7 to 11) and the resistor (12). A device inserted earlier shifts this
  // number and the output's 15.
  addDevice(list, "VVS", 9, 0, 3.0f, 13);
  addDevice(list, "RES", 9, 0, 1e4f);
  list.output = {15, 1};
  return list;
}

void transfer(benchmark::State& state, const DeviceList& circuit) {
  DeviceList list = circuit;
  // One network shared by all callers of this function; each call rebuilds it before the timed
  // loop, so modelling is not part of the time.
  static ReactiveNetwork net;
  RunReport report;
  if (!buildReactiveModel(list, kTransferRules, net, report)) state.SkipWithError("no model");
  const SymbolList symbols = circuitSymbols(net.network, list, Program::TF, false);
  const ElementValues values(symbols);
  // GiNaC tells symbols apart by identity, not by name, so the calculation and the printer must
  // get this same object; a second symbol named "s" would not match.
  const GiNaC::symbol s("s");
  for (auto _ : state) {
    // Budget and result start afresh in each pass, so nothing carries over from the pass before.
    SymbolicBudget budget;
    SymbolicTransfer t;
    if (symbolicTransfer(net.network, net.outputElement, list.output.outputKind, values, s, budget, t) != SymbolicStatus::Ok)
      state.SkipWithError("no symbolic result");
    const FormulaPrinter text(values, s, Notation::Text);
    // Using the lengths of both texts keeps the printing inside the measured work.
    benchmark::DoNotOptimize(text.polynomial(t.den).size() + text.polynomial(t.num).size());
  }
  state.counters["devices"] = circuit.deviceCount;
  state.counters["symbols"] = static_cast<double>(symbols.size());
}

void dcFormulas(benchmark::State& state, const DeviceList& list) {
  static ModelNetwork net;
  if (buildModelNetwork(list, Domain::DC, kDcNetworkLimits, net).status != ModelStatus::Ok) state.SkipWithError("no model");
  const SymbolList symbols = circuitSymbols(net, list, Program::DC, true);
  const ElementValues values(symbols);
  std::vector<int> devices;
  // Device numbers count from 1, so this asks for the formulas of the whole circuit.
  for (int k = 1; k <= list.deviceCount; ++k) devices.push_back(k);
  for (auto _ : state) {
    SymbolicBudget budget;
    std::vector<DeviceFormulas> out;
    if (symbolicDc(net, list, values, devices, budget, out) != SymbolicStatus::Ok) state.SkipWithError("no formulas");
    benchmark::DoNotOptimize(out);
  }
  state.counters["devices"] = list.deviceCount;
}

DeviceList bridge() {  // 6 devices
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 10.0f);
  addDevice(list, "RES", 1, 2, 100.0f);
  addDevice(list, "RES", 2, 0, 200.0f);
  addDevice(list, "RES", 1, 3, 150.0f);
  addDevice(list, "RES", 3, 0, 250.0f);
  // The link between the two dividers. Without it node 2 would stand at 10 * 200 / 300 = 6.67 V
  // and node 3 at 10 * 250 / 400 = 6.25 V, so the bridge is unbalanced and the link carries
  // current.
  addDevice(list, "RES", 2, 3, 50.0f);
  return list;
}

DeviceList resistorLadder() {  // 15 devices
  DeviceList list;
  clearCircuit(list);
  addDevice(list, "VS ", 1, 0, 10.0f);
  // Seven sections of a series and a shunt resistor, with the VS: 1 + 7 * 2 = 15 devices.
  for (int n = 1; n <= 7; ++n) {
    addDevice(list, "RES", n, n + 1, 100.0f * static_cast<float>(n));
    addDevice(list, "RES", n + 1, 0, 1000.0f);
  }
  return list;
}

void sallenKeyTransfer(benchmark::State& state) { transfer(state, sallenKeyCircuit()); }
BENCHMARK(sallenKeyTransfer)->Unit(benchmark::kMillisecond);

void rcLadderTransfer(benchmark::State& state) { transfer(state, rcLadder()); }
BENCHMARK(rcLadderTransfer)->Unit(benchmark::kMillisecond);

void cascadeTransfer(benchmark::State& state) { transfer(state, cascade()); }
BENCHMARK(cascadeTransfer)->Unit(benchmark::kMillisecond);

void bridgeFormulas(benchmark::State& state) { dcFormulas(state, bridge()); }
BENCHMARK(bridgeFormulas)->Unit(benchmark::kMillisecond);

void ladderFormulas(benchmark::State& state) { dcFormulas(state, resistorLadder()); }
BENCHMARK(ladderFormulas)->Unit(benchmark::kMillisecond);

// The dialogue's way: the same in a child process, its sheet sent back.
void cascadeInChild(benchmark::State& state) {
  DeviceList list = cascade();
  static ReactiveNetwork net;
  RunReport report;
  if (!buildReactiveModel(list, kTransferRules, net, report)) state.SkipWithError("no model");
  const SymbolList symbols = circuitSymbols(net.network, list, Program::TF, false);
  for (auto _ : state) {
    // Each pass pays for the child process and the return of its sheet as well as the algebra.
    // Unlike transfer, it also rebuilds the element values and prints only the denominator, so the
    // two times differ by more than the process overhead.
    const SheetResult r = computeWithinBudget([&](SymbolicBudget& budget) {
      const ElementValues values(symbols);
      const GiNaC::symbol s("s");
      SymbolicTransfer t;
      // The 1 repeats the output kind set in cascade; change both together. This initializer also
      // fills t, which the next line prints.
      SheetResult out{symbolicTransfer(net.network, net.outputElement, 1, values, s, budget, t), {}};
      out.sheet.formulas.push_back({"D(s)", "D(s)", FormulaPrinter(values, s, Notation::Text).polynomial(t.den), ""});
      return out;
    });
    // Checked here in the parent, since an error set on state inside the child would be lost with
    // that process.
    if (r.status != SymbolicStatus::Ok) state.SkipWithError("no symbolic result");
  }
}
BENCHMARK(cascadeInChild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarb
