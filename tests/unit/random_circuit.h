// Random circuits of the transfer-function program: every device kind, loops
// of capacitors and voltage sources, cutsets of inductors and current sources,
// with values of three digits spread over decades.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/test_circuit.h"

namespace zarb::test {

struct Circuit {
  std::vector<Dev> devs;
  int nodes = 0;
  int outDevice = 0;
  int outKind = 1;
};

inline float randomValue(std::mt19937& g, float low, float high) {
  std::uniform_real_distribution<float> e(std::log10(low), std::log10(high));
  std::uniform_real_distribution<float> m(1.0f, 9.99f);
  return std::round(m(g) * 100.0f) / 100.0f * std::pow(10.0f, std::floor(e(g)));
}

inline Circuit randomCircuit(std::mt19937& g, int reactiveTarget, bool transient = false) {
  Circuit c;
  std::uniform_int_distribution<int> coin(0, 99);
  c.nodes = 2 + static_cast<int>(g() % static_cast<unsigned>(3 + reactiveTarget / 2));
  auto node = [&] { return static_cast<int>(g() % static_cast<unsigned>(c.nodes + 1)); };
  const bool voltageInput = coin(g) < 60;
  c.devs.push_back({voltageInput ? "VS" : "CS", 1, 0});
  // A spanning path keeps every node connected.
  int reactive = 0;
  auto twoTerminal = [&](int from, int to) {
    const int r = coin(g);
    const int bias = reactiveTarget >= 6 ? 20 : 0;  // high orders need most branches reactive
    if (reactive < reactiveTarget && r < 35 + bias) {
      ++reactive;
      c.devs.push_back({"CAP", from, to, randomValue(g, 1e-7f, 1e-2f)});
    } else if (reactive < reactiveTarget && r < 60 + bias) {
      ++reactive;
      c.devs.push_back({"IND", from, to, randomValue(g, 1e-4f, 10.0f)});
    } else {
      c.devs.push_back({"RES", from, to, randomValue(g, 1.0f, 1e5f)});
    }
  };
  for (int k = 1; k < c.nodes; ++k) twoTerminal(k, k + 1);
  twoTerminal(c.nodes, 0);
  const int extra = 2 + reactiveTarget / 2 + static_cast<int>(g() % 6);
  for (int e = 0; e < extra; ++e) {
    const int r = coin(g);
    const int from = node(), to = node();
    if (from == to) continue;
    const int count = static_cast<int>(c.devs.size());
    if (r < 60) {
      twoTerminal(from, to);
    } else if (r < 68) {
      c.devs.push_back({"VCS", from, to, randomValue(g, 1e-4f, 1e-1f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
                        1 + static_cast<int>(g() % static_cast<unsigned>(count))});
    } else if (r < 76) {
      c.devs.push_back({"VVS", from, to, randomValue(g, 0.1f, 10.0f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
                        1 + static_cast<int>(g() % static_cast<unsigned>(count))});
    } else if (r < 90) {
      // A current-controlled source senses a resistor (each one at most once).
      std::vector<int> free;
      for (int k = 1; k <= count; ++k) {
        if (std::string(c.devs[static_cast<std::size_t>(k - 1)].code) != "RES") continue;
        bool taken = false;
        for (const Dev& d : c.devs)
          if ((std::string(d.code) == "CCS" || std::string(d.code) == "CVS") && d.cont == k) taken = true;
        if (!taken) free.push_back(k);
      }
      if (free.empty()) continue;
      const int sensed = free[g() % free.size()];
      if (r < 83)
        c.devs.push_back({"CCS", from, to, randomValue(g, 0.1f, 10.0f), 0, sensed});
      else
        c.devs.push_back({"CVS", from, to, randomValue(g, 10.0f, 1e4f), 0, sensed});
    } else if (r < 95 && reactive < reactiveTarget && !transient) {
      // A nonideal op amp as a buffer or an inverting amplifier of its own.
      ++reactive;
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"NOA", from, to, randomValue(g, 1e3f, 1e5f), randomValue(g, 1e4f, 1e7f), 0, out});
    } else {
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"IOA", from, to, 0, 0, 0, out});
    }
  }
  // Force a loop and a cutset now and then.
  if (coin(g) < 30 && reactive < reactiveTarget) {
    ++reactive;
    c.devs.push_back({"CAP", 1, 0, randomValue(g, 1e-7f, 1e-3f)});  // across the input
  }
  if (coin(g) < 30 && reactive + 1 < reactiveTarget && c.nodes >= 2) {
    reactive += 2;
    c.devs.push_back({"IND", 1, c.nodes + 1, randomValue(g, 1e-3f, 1.0f)});
    c.devs.push_back({"IND", c.nodes + 1, 2, randomValue(g, 1e-3f, 1.0f)});  // in series: a cutset
    ++c.nodes;
  }
  // The output: a device voltage or the current of a device that carries one.
  for (int tries = 0; tries < 20; ++tries) {
    const int k = 1 + static_cast<int>(g() % c.devs.size());
    const std::string code = c.devs[static_cast<std::size_t>(k - 1)].code;
    if (code == "VCS" || code == "CCS" || code == "IOA" || code == "NOA") continue;
    c.outDevice = k;
    c.outKind = (code == "RES" || code == "CAP" || code == "IND" || code == "VS" || code == "CS") && coin(g) < 50 ? 2 : 1;
    break;
  }
  return c;
}

}  // namespace zarb::test
