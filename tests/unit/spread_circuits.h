// Random DC and AC circuits whose values spread over many decades: a
// spanning tree of resistors, one independent source and a few more devices
// of every kind, voltage-setting devices never in a loop.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/test_circuit.h"

namespace zarb::test::spread {

// Random numbers from the raw generator only, so every library draws the
// same circuits.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_()) / 4294967296.0; }  // [0, 1)
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  bool coin() { return (engine_() & 1u) != 0; }
  double logUniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
  double signedLogUniform(double lo, double hi) { return (coin() ? 1.0 : -1.0) * logUniform(lo, hi); }

 private:
  std::mt19937 engine_;
};

struct Circuit {
  std::vector<Dev> devices;  // device k is devices[k - 1]
  int nodes = 0;             // circuit nodes 1..nodes besides ground
  float omega = 1.0f;
};

inline bool isCode(const Dev& d, const char* code) { return std::string(d.code) == code; }
inline bool currentControlled(const Dev& d) { return isCode(d, "CVS") || isCode(d, "CCS"); }
inline bool voltageControlled(const Dev& d) { return isCode(d, "VVS") || isCode(d, "VCS"); }
inline bool controlled(const Dev& d) { return currentControlled(d) || voltageControlled(d); }
// Devices that fix the voltage between their nodes: a loop of them is no circuit.
inline bool setsVoltage(const Dev& d) { return isCode(d, "VS") || isCode(d, "VVS") || isCode(d, "CVS"); }

class RandomCircuits {
 public:
  RandomCircuits(std::uint32_t seed, bool ac) : r_(seed), ac_(ac) {}

  // A spanning tree of resistors ties every node to ground; one independent
  // source and a few more devices follow. Voltage-setting devices never close
  // a loop, and a current-controlled source senses a resistor or voltage
  // source that no other one senses.
  Circuit next() {
    Circuit c;
    c.nodes = 2 + r_.below(7);
    c.omega = ac_ ? static_cast<float>(r_.logUniform(1.0, 1e4)) : 1.0f;
    std::vector<int> group(static_cast<std::size_t>(c.nodes + 1));
    std::iota(group.begin(), group.end(), 0);
    for (int n = 1; n <= c.nodes; ++n) {
      const int other = r_.below(n);
      c.devices.push_back(r_.coin() ? Dev{"RES", n, other, ohms()} : Dev{"RES", other, n, ohms()});
    }
    std::vector<bool> sensed(c.devices.size(), false);
    const int extra = 2 + r_.below(7);
    for (int i = 0; i < extra; ++i) {
      const char* code = i == 0 ? (r_.coin() ? "VS" : "CS") : pickCode();
      Dev d{code};
      if (!placeNodes(c, group, d)) {  // no place left where it closes no loop
        d = Dev{"RES"};
        placeNodes(c, group, d);
      }
      if (controlled(d) && !pickControl(c, sensed, d)) d = Dev{"RES", d.from, d.to};
      setValues(c, d);
      c.devices.push_back(d);
      sensed.push_back(false);
    }
    return c;
  }

 private:
  float ohms() { return static_cast<float>(r_.logUniform(1.0, 1e7)); }

  const char* pickCode() {
    static constexpr const char* kDc[] = {"VS", "CS", "RES", "VVS", "VCS", "CVS", "CCS"};
    static constexpr const char* kAc[] = {"VS", "CS", "RES", "CAP", "IND", "VVS", "VCS", "CVS", "CCS"};
    if (ac_) return kAc[r_.below(static_cast<int>(std::size(kAc)))];
    return kDc[r_.below(static_cast<int>(std::size(kDc)))];
  }

  static int root(std::vector<int>& group, int n) {
    while (group[static_cast<std::size_t>(n)] != n) n = group[static_cast<std::size_t>(n)];
    return n;
  }

  bool placeNodes(const Circuit& c, std::vector<int>& group, Dev& d) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      d.from = r_.below(c.nodes + 1);
      d.to = r_.below(c.nodes + 1);
      if (d.from == d.to) continue;
      if (!setsVoltage(d)) return true;
      const int a = root(group, d.from), b = root(group, d.to);
      if (a == b) continue;
      group[static_cast<std::size_t>(a)] = b;
      return true;
    }
    return false;
  }

  bool pickControl(const Circuit& c, std::vector<bool>& sensed, Dev& d) {
    std::vector<int> candidates;
    for (std::size_t k = 0; k < c.devices.size(); ++k) {
      const Dev& e = c.devices[k];
      if (controlled(e)) continue;
      if (currentControlled(d) && (sensed[k] || !(isCode(e, "RES") || isCode(e, "VS")))) continue;
      candidates.push_back(static_cast<int>(k));
    }
    if (candidates.empty()) return false;
    const int k = candidates[static_cast<std::size_t>(r_.below(static_cast<int>(candidates.size())))];
    if (currentControlled(d)) sensed[static_cast<std::size_t>(k)] = true;
    d.cont = k + 1;
    return true;
  }

  void setValues(const Circuit& c, Dev& d) {
    if (isCode(d, "RES")) {
      d.v1 = ohms();
    } else if (isCode(d, "CAP") || isCode(d, "IND")) {
      const double reactance = r_.logUniform(1.0, 1e6);
      d.v1 = static_cast<float>(isCode(d, "CAP") ? 1.0 / (c.omega * reactance) : reactance / c.omega);
    } else if (isCode(d, "VS") || isCode(d, "CS")) {
      d.v1 = static_cast<float>(ac_ ? r_.logUniform(0.1, 100.0) : r_.signedLogUniform(0.1, 100.0));
      d.v2 = ac_ ? static_cast<float>(360.0 * r_.uniform() - 180.0) : 0.0f;
    } else {
      d.v1 = static_cast<float>(r_.signedLogUniform(0.01, 1000.0));
    }
  }

  Random r_;
  bool ac_;
};

}  // namespace zarb::test::spread
