// The tests' own exact analysis of a reactive circuit: modified nodal
// analysis of the device list itself (branch currents for sources, inductors
// and op amps), solved with rational arithmetic at integer points and
// interpolated (exact_oracle.h), and random circuits of every device kind of
// the reactive programs to feed it.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/exact_oracle.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/typed_values.h"

namespace zarb::test {

// ---------------------------------------------------------------------------
// The oracle: M(s) x = b u, y = c(s) x + d u.

struct Mna {
  int size = 0;
  std::vector<std::vector<QPoly>> m;
  std::vector<QPoly> b, c;
  mpq_class d = 0;
  int reactive = 0;
};

inline void addTo(QPoly& p, const mpq_class& v, int power) {
  if (p.size() < 2) p.resize(2);
  p[static_cast<std::size_t>(power)] += v;
}

inline bool buildMna(const std::vector<Dev>& devs, int nodes, int outDevice, int outKind, Mna& a) {
  // Variables: node voltages 1..nodes, then one branch current per VS, IND,
  // VVS, CVS, IOA, NOA (its output), in device order.
  std::vector<int> branch(devs.size() + 1, -1);
  int n = nodes;
  for (std::size_t k = 0; k < devs.size(); ++k) {
    const std::string code = devs[k].code;
    if (code == "VS" || code == "IND" || code == "VVS" || code == "CVS" || code == "IOA" || code == "NOA")
      branch[k + 1] = n++;
  }
  a.size = n;
  a.m.assign(static_cast<std::size_t>(n), std::vector<QPoly>(static_cast<std::size_t>(n), QPoly(2)));
  a.b.assign(static_cast<std::size_t>(n), QPoly(2));
  a.c.assign(static_cast<std::size_t>(n), QPoly(2));
  auto V = [](int node) { return node - 1; };  // variable of a node voltage; -1 = ground
  auto stamp = [&](int r, int col, const mpq_class& v, int power = 0) {
    if (r >= 0 && col >= 0) addTo(a.m[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)], v, power);
  };
  // The current through device k from its + to its - node as a row of
  // coefficients over the variables (with the input's part in uPart).
  auto currentOf = [&](int k, std::vector<QPoly>& row, mpq_class& uPart) {
    row.assign(static_cast<std::size_t>(n), QPoly(2));
    uPart = 0;
    const Dev& d = devs[static_cast<std::size_t>(k - 1)];
    const std::string code = d.code;
    auto put = [&](int col, const mpq_class& v, int power) {
      if (col >= 0) addTo(row[static_cast<std::size_t>(col)], v, power);
    };
    if (branch[static_cast<std::size_t>(k)] >= 0) {
      put(branch[static_cast<std::size_t>(k)], 1, 0);
    } else if (code == "RES") {
      const mpq_class g = 1 / typedRational(d.v1);
      put(V(d.from), g, 0);
      put(V(d.to), -g, 0);
    } else if (code == "CAP") {
      put(V(d.from), typedRational(d.v1), 1);
      put(V(d.to), -typedRational(d.v1), 1);
    } else if (code == "CS") {
      uPart = 1;
    } else {
      return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < devs.size(); ++i) {
    const Dev& d = devs[i];
    const std::string code = d.code;
    const int k = static_cast<int>(i) + 1, F = V(d.from), T = V(d.to), j = branch[i + 1];
    auto kcl = [&](int col, const mpq_class& v, int power = 0) {  // current v * x(col) from F to T
      stamp(F, col, v, power);
      stamp(T, col, -v, power);
    };
    if (code == "RES") {
      const mpq_class g = 1 / typedRational(d.v1);
      kcl(F, g);
      kcl(T, -g);
    } else if (code == "CAP") {
      kcl(F, typedRational(d.v1), 1);
      kcl(T, -typedRational(d.v1), 1);
      ++a.reactive;
    } else if (code == "CS") {
      if (F >= 0) a.b[static_cast<std::size_t>(F)][0] -= 1;
      if (T >= 0) a.b[static_cast<std::size_t>(T)][0] += 1;
    } else if (code == "VS") {
      kcl(j, 1);
      stamp(j, F, 1);
      stamp(j, T, -1);
      a.b[static_cast<std::size_t>(j)][0] += 1;
    } else if (code == "IND") {
      kcl(j, 1);
      stamp(j, F, 1);
      stamp(j, T, -1);
      stamp(j, j, -typedRational(d.v1), 1);
      ++a.reactive;
    } else if (code == "VVS" || code == "VCS") {
      const Dev& c = devs[static_cast<std::size_t>(d.cont - 1)];
      const mpq_class g = typedRational(d.v1);
      if (code == "VVS") {
        kcl(j, 1);
        stamp(j, F, 1);
        stamp(j, T, -1);
        stamp(j, V(c.from), -g);
        stamp(j, V(c.to), g);
      } else {
        kcl(V(c.from), g);
        kcl(V(c.to), -g);
      }
    } else if (code == "CVS" || code == "CCS") {
      std::vector<QPoly> row;
      mpq_class uPart;
      if (!currentOf(d.cont, row, uPart)) return false;
      const mpq_class g = typedRational(d.v1);
      if (code == "CVS") {
        kcl(j, 1);
        stamp(j, F, 1);
        stamp(j, T, -1);
        for (int col = 0; col < n; ++col)
          for (int p = 0; p < 2; ++p) stamp(j, col, -g * row[static_cast<std::size_t>(col)][static_cast<std::size_t>(p)], p);
        a.b[static_cast<std::size_t>(j)][0] += g * uPart;
      } else {
        for (int col = 0; col < n; ++col)
          for (int p = 0; p < 2; ++p) kcl(col, g * row[static_cast<std::size_t>(col)][static_cast<std::size_t>(p)], p);
        if (F >= 0) a.b[static_cast<std::size_t>(F)][0] -= g * uPart;
        if (T >= 0) a.b[static_cast<std::size_t>(T)][0] += g * uPart;
      }
    } else if (code == "IOA" || code == "NOA") {
      const int O = V(d.out);
      stamp(O, j, 1);  // the output current into ground through the op amp
      if (code == "IOA") {
        stamp(j, F, 1);
        stamp(j, T, -1);
      } else {  // (s + GBP / A0) v = GBP (V+ - V-)
        const mpq_class gbp = typedRational(d.v2), a0 = typedRational(d.v1);
        stamp(j, O, 1, 1);
        stamp(j, O, gbp / a0);
        stamp(j, F, -gbp);
        stamp(j, T, gbp);
        ++a.reactive;
      }
    } else {
      return false;
    }
    (void)k;
  }
  const Dev& o = devs[static_cast<std::size_t>(outDevice - 1)];
  if (outKind == 1) {
    if (V(o.from) >= 0) a.c[static_cast<std::size_t>(V(o.from))][0] += 1;
    if (V(o.to) >= 0) a.c[static_cast<std::size_t>(V(o.to))][0] -= 1;
  } else {
    mpq_class uPart;
    if (!currentOf(outDevice, a.c, uPart)) return false;
    a.d = uPart;
  }
  return true;
}

// H = N / D exactly, D monic; false when det M(s) is identically 0.
inline bool oracleTransfer(const Mna& a, QPoly& num, QPoly& den) {
  const int degree = a.reactive + 1;
  const QPoly det = polynomialDet(a.m, degree);
  const int dd = degreeOf(det);
  if (dd < 0) return false;
  std::vector<std::vector<QPoly>> b = a.m;
  for (int i = 0; i < a.size; ++i) b[static_cast<std::size_t>(i)].push_back(a.b[static_cast<std::size_t>(i)]);
  std::vector<QPoly> last = a.c;
  last.push_back(QPoly{-a.d, 0});
  b.push_back(last);
  const QPoly theta = polynomialDet(b, degree + 1);
  const mpq_class lead = det[static_cast<std::size_t>(dd)];
  den.assign(static_cast<std::size_t>(dd) + 1, 0);
  for (int k = 0; k <= dd; ++k) den[static_cast<std::size_t>(k)] = det[static_cast<std::size_t>(k)] / lead;
  num.assign(theta.size(), 0);
  for (std::size_t k = 0; k < theta.size(); ++k) num[k] = -theta[k] / lead;
  while (!num.empty() && num.back() == 0) num.pop_back();
  return true;
}

// ---------------------------------------------------------------------------
// Random circuits.

struct Circuit {
  std::vector<Dev> devs;
  int nodes = 0;
  int outDevice = 0;
  int outKind = 1;
};

// A value of two significant digits, log-uniform in the range, made in
// single precision (a 32-bit real near such a decimal).
inline float binaryValue(std::mt19937& g, float low, float high) {
  std::uniform_real_distribution<float> e(std::log10(low), std::log10(high));
  std::uniform_real_distribution<float> m(1.0f, 9.99f);
  return std::round(m(g) * 100.0f) / 100.0f * std::pow(10.0f, std::floor(e(g)));
}

// A value as people type it: 1 to 3 significant digits, in the decades from
// low to high.
inline float randomValue(std::mt19937& g, float low, float high) {
  return typedRandom(g, static_cast<int>(std::floor(std::log10(low))), static_cast<int>(std::ceil(std::log10(high))) - 1);
}

// value: where each device value comes from, given the range of its kind
// (randomValue: decimals of 1 to 3 significant digits in the range).
using ValueSource = float (*)(std::mt19937& g, float low, float high);

inline Circuit randomCircuit(std::mt19937& g, int reactiveTarget, bool transient = false, ValueSource value = nullptr) {
  if (value == nullptr) value = randomValue;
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
      c.devs.push_back({"CAP", from, to, value(g, 1e-7f, 1e-2f)});
    } else if (reactive < reactiveTarget && r < 60 + bias) {
      ++reactive;
      c.devs.push_back({"IND", from, to, value(g, 1e-4f, 10.0f)});
    } else {
      c.devs.push_back({"RES", from, to, value(g, 1.0f, 1e5f)});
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
      c.devs.push_back({"VCS", from, to, value(g, 1e-4f, 1e-1f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
                        1 + static_cast<int>(g() % static_cast<unsigned>(count))});
    } else if (r < 76) {
      c.devs.push_back({"VVS", from, to, value(g, 0.1f, 10.0f) * (coin(g) < 50 ? -1.0f : 1.0f), 0,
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
        c.devs.push_back({"CCS", from, to, value(g, 0.1f, 10.0f), 0, sensed});
      else
        c.devs.push_back({"CVS", from, to, value(g, 10.0f, 1e4f), 0, sensed});
    } else if (r < 95 && reactive < reactiveTarget && !transient) {
      // A nonideal op amp as a buffer or an inverting amplifier of its own.
      ++reactive;
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"NOA", from, to, value(g, 1e3f, 1e5f), value(g, 1e4f, 1e7f), 0, out});
    } else {
      const int out = node();
      if (out == 0) continue;
      c.devs.push_back({"IOA", from, to, 0, 0, 0, out});
    }
  }
  // Force a loop and a cutset now and then.
  if (coin(g) < 30 && reactive < reactiveTarget) {
    ++reactive;
    c.devs.push_back({"CAP", 1, 0, value(g, 1e-7f, 1e-3f)});  // across the input
  }
  if (coin(g) < 30 && reactive + 1 < reactiveTarget && c.nodes >= 2) {
    reactive += 2;
    c.devs.push_back({"IND", 1, c.nodes + 1, value(g, 1e-3f, 1.0f)});
    c.devs.push_back({"IND", c.nodes + 1, 2, value(g, 1e-3f, 1.0f)});  // in series: a cutset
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
