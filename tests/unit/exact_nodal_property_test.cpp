// Random DC and AC circuits with values as people type them (1 to 3
// significant digits, over many decades), solved by the nodal solution and
// by a modified nodal analysis of the test's own in exact rationals (GMP),
// with every value read as its decimal. Every device voltage and current the
// programs print must be the exact value rounded once: equal, bit for bit,
// to the double nearest to it.
#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/devices/model_network.h"
#include "core/network/complex.h"
#include "core/network/nodal.h"
#include "tests/unit/nodal_run.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/typed_values.h"

namespace zarb {
namespace {

using test::Dev;

struct CQ {
  mpq_class re, im;
};
CQ operator+(const CQ& a, const CQ& b) { return {a.re + b.re, a.im + b.im}; }
CQ operator-(const CQ& a, const CQ& b) { return {a.re - b.re, a.im - b.im}; }
CQ operator*(const CQ& a, const CQ& b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
CQ operator/(const CQ& a, const CQ& b) {
  const mpq_class n = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}
bool isZero(const CQ& a) { return a.re == 0 && a.im == 0; }

// q rounded to the nearest double (ties to even): the truncated double and
// its neighbours, compared exactly.
double nearest(const mpq_class& q) {
  const double t = q.get_d();
  double best = t;
  for (double c : {std::nextafter(t, -INFINITY), std::nextafter(t, INFINITY)}) {
    const mpq_class dc = abs(mpq_class(c) - q), db = abs(mpq_class(best) - q);
    int e = 0;
    if (dc < db || (dc == db && std::fmod(std::ldexp(std::frexp(c, &e), 53), 2.0) == 0.0)) best = c;
  }
  return best;
}

bool isCode(const Dev& d, const char* code) { return std::string(d.code) == code; }

struct Circuit {
  std::vector<Dev> devs;
  int nodes = 0;
  float omega = 1.0f;
};

// The exact device voltages and currents, or false for a singular system.
bool exactSolution(const Circuit& c, bool ac, std::vector<CQ>& volts, std::vector<CQ>& amps) {
  const std::size_t count = c.devs.size();
  std::vector<int> branch(count, -1);
  int m = c.nodes;
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devs[k];
    if (isCode(d, "VS") || isCode(d, "VVS") || isCode(d, "CVS")) branch[k] = m++;
    if ((isCode(d, "CVS") || isCode(d, "CCS")) && branch[static_cast<std::size_t>(d.cont - 1)] < 0)
      branch[static_cast<std::size_t>(d.cont - 1)] = m++;
  }
  const auto n = static_cast<std::size_t>(m);
  std::vector<std::vector<CQ>> a(n, std::vector<CQ>(n + 1));
  auto add = [&](int r, int col, const CQ& v) {
    if (r >= 0 && col >= 0) a[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] + v;
  };
  auto rhs = [&](int r, const CQ& v) { add(r, m, v); };
  auto node = [](int k) { return k - 1; };
  const CQ w{test::typedRational(c.omega), 0}, j{0, 1}, one{1, 0};
  auto value = [](float v) { return CQ{test::typedRational(v), 0}; };
  auto admittance = [&](const Dev& d) {
    if (isCode(d, "CAP")) return j * w * value(d.v1);
    if (isCode(d, "IND")) return one / (j * w * value(d.v1));
    return one / value(d.v1);
  };
  // The source phasor: exact at a quarter turn, else its double-precision parts.
  auto source = [&](const Dev& d) {
    if (!ac) return value(d.v1);
    const double p = test::typedDouble(d.v2), mag = test::typedDouble(d.v1);
    if (std::fmod(p, 90.0) == 0.0) {
      const int q = static_cast<int>(std::fmod(std::fmod(p / 90.0, 4.0) + 4.0, 4.0));
      const CQ turns[] = {one, j, CQ{-1, 0}, CQ{0, -1}};
      return value(d.v1) * turns[q];
    }
    return CQ{mpq_class(phasorRe(mag, p)), mpq_class(phasorIm(mag, p))};
  };
  auto conductance = [&](const Dev& d, int p, int q, const CQ& g) {  // g (V(p) - V(q)) from d.from to d.to
    add(node(d.from), node(p), g);
    add(node(d.from), node(q), CQ{} - g);
    add(node(d.to), node(p), CQ{} - g);
    add(node(d.to), node(q), g);
  };
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devs[k];
    const int b = branch[k];
    if (b >= 0) {
      add(node(d.from), b, one);
      add(node(d.to), b, CQ{-1, 0});
      add(b, node(d.from), one);
      add(b, node(d.to), CQ{-1, 0});
    }
    const Dev* sensor = d.cont > 0 ? &c.devs[static_cast<std::size_t>(d.cont - 1)] : nullptr;
    if (isCode(d, "RES") || isCode(d, "CAP") || isCode(d, "IND")) {
      if (b >= 0) add(b, b, CQ{} - one / admittance(d));
      else conductance(d, d.from, d.to, admittance(d));
    } else if (isCode(d, "CS")) {
      rhs(node(d.from), CQ{} - source(d));
      rhs(node(d.to), source(d));
    } else if (isCode(d, "VS")) {
      rhs(b, source(d));
    } else if (isCode(d, "VVS")) {
      add(b, node(sensor->from), CQ{} - value(d.v1));
      add(b, node(sensor->to), value(d.v1));
    } else if (isCode(d, "CVS")) {
      add(b, branch[static_cast<std::size_t>(d.cont - 1)], CQ{} - value(d.v1));
    } else if (isCode(d, "VCS")) {
      conductance(d, sensor->from, sensor->to, value(d.v1));
    } else if (isCode(d, "CCS")) {
      add(node(d.from), branch[static_cast<std::size_t>(d.cont - 1)], value(d.v1));
      add(node(d.to), branch[static_cast<std::size_t>(d.cont - 1)], CQ{} - value(d.v1));
    }
  }
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t p = col;
    while (p < n && isZero(a[p][col])) ++p;
    if (p == n) return false;
    std::swap(a[p], a[col]);
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col || isZero(a[r][col])) continue;
      const CQ f = a[r][col] / a[col][col];
      for (std::size_t k = col; k <= n; ++k) a[r][k] = a[r][k] - f * a[col][k];
    }
  }
  std::vector<CQ> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = a[i][n] / a[i][i];
  auto voltage = [&](int k) { return k > 0 ? x[static_cast<std::size_t>(node(k))] : CQ{}; };
  volts.assign(count, {});
  amps.assign(count, {});
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devs[k];
    const Dev* sensor = d.cont > 0 ? &c.devs[static_cast<std::size_t>(d.cont - 1)] : nullptr;
    volts[k] = voltage(d.from) - voltage(d.to);
    if (branch[k] >= 0) amps[k] = x[static_cast<std::size_t>(branch[k])];
    else if (isCode(d, "CS")) amps[k] = source(d);
    else if (isCode(d, "VCS")) amps[k] = value(d.v1) * (voltage(sensor->from) - voltage(sensor->to));
    else if (isCode(d, "CCS")) amps[k] = value(d.v1) * x[static_cast<std::size_t>(branch[static_cast<std::size_t>(d.cont - 1)])];
    else amps[k] = admittance(d) * volts[k];
  }
  return true;
}

// A connected circuit: a path through every node, a source at node 1, and
// more passive devices, sources and controlled sources between random nodes.
Circuit randomCircuit(std::mt19937& g, bool ac) {
  Circuit c;
  std::uniform_int_distribution<int> coin(0, 99);
  c.nodes = 2 + static_cast<int>(g() % 6);
  auto node = [&] { return static_cast<int>(g() % static_cast<unsigned>(c.nodes + 1)); };
  auto phase = [&] {  // mostly quarter turns, where the phasor is exact
    const int r = coin(g);
    return r < 60 ? static_cast<float>(90 * (r % 4) - 90) : test::typedRandom(g, -1, 2) * (r % 2 ? 1.0f : -1.0f);
  };
  auto passive = [&](int from, int to) {
    const int r = coin(g);
    if (ac && r < 25) c.devs.push_back({"CAP", from, to, test::typedRandom(g, -9, -3)});
    else if (ac && r < 50) c.devs.push_back({"IND", from, to, test::typedRandom(g, -6, 0)});
    else c.devs.push_back({"RES", from, to, test::typedRandom(g, -1, 6)});
  };
  c.devs.push_back({coin(g) < 70 ? "VS" : "CS", 1, 0, test::typedRandom(g, -2, 2), ac ? phase() : 0.0f});
  for (int k = 1; k < c.nodes; ++k) passive(k, k + 1);
  passive(c.nodes, 0);
  const int extra = 2 + static_cast<int>(g() % 6);
  for (int e = 0; e < extra; ++e) {
    const int from = node(), to = node(), r = coin(g);
    if (from == to) continue;
    const int count = static_cast<int>(c.devs.size());
    const int sensed = 1 + static_cast<int>(g() % static_cast<unsigned>(count));
    const float gain = test::typedRandom(g, -2, 2) * (coin(g) < 50 ? -1.0f : 1.0f);
    if (r < 50) passive(from, to);
    else if (r < 60) c.devs.push_back({"CS", from, to, test::typedRandom(g, -3, 1), ac ? phase() : 0.0f});
    else if (r < 70) c.devs.push_back({"VCS", from, to, gain, 0.0f, sensed});
    else if (r < 80) c.devs.push_back({"VVS", from, to, gain, 0.0f, sensed});
    else if (isCode(c.devs[static_cast<std::size_t>(sensed - 1)], "RES"))
      c.devs.push_back({r < 90 ? "CCS" : "CVS", from, to, gain, 0.0f, sensed});
  }
  c.omega = ac ? test::typedRandom(g, 0, 5) : 1.0f;
  return c;
}

std::string describe(const Circuit& c) {
  std::string s = "omega " + test::shortestText(c.omega) + "\n";
  for (const Dev& d : c.devs)
    s += std::string(d.code) + " " + std::to_string(d.from) + " " + std::to_string(d.to) + " " + test::shortestText(d.v1) +
         " " + test::shortestText(d.v2) + " " + std::to_string(d.cont) + "\n";
  return s;
}

TEST(ExactNodalProperty, PrintedValuesAreTheExactSolutionRoundedOnce) {
  for (const bool ac : {false, true}) {
    std::mt19937 g(ac ? 2502 : 2501);
    int solved = 0, singular = 0, values = 0, zeros = 0, refused = 0;
    for (int trial = 0; trial < 600; ++trial) {
      const Circuit c = randomCircuit(g, ac);
      const test::Solved run = test::solve(test::makeList(c.devs, ac, c.omega), ac ? Domain::AC : Domain::DC);
      if (run.model != ModelStatus::Ok) continue;
      const SolveStatus status = run.status;
      const NodalSolution& sol = run.solution;
      std::vector<CQ> volts, amps;
      if (!exactSolution(c, ac, volts, amps)) {
        ++singular;
        EXPECT_NE(status, SolveStatus::Ok) << "the exact system is singular\n" << describe(c);
        continue;
      }
      if (status != SolveStatus::Ok) {
        ++refused;  // a status of the structure (a loop of sources): no values to compare
        continue;
      }
      ++solved;
      for (std::size_t k = 0; k < c.devs.size(); ++k) {
        const auto at = static_cast<std::size_t>(k + 1);
        const std::pair<ComplexValue, CQ> pairs[] = {{sol.branchVoltage[at], volts[k]}, {sol.branchCurrent[at], amps[k]}};
        for (const auto& [got, want] : pairs) {
          EXPECT_EQ(got.re, nearest(want.re)) << "device " << k + 1 << "\n" << describe(c);
          EXPECT_EQ(got.im, ac ? nearest(want.im) : 0.0) << "device " << k + 1 << "\n" << describe(c);
          values += ac ? 2 : 1;
          zeros += (want.re == 0 ? 1 : 0) + (ac && want.im == 0 ? 1 : 0);
        }
      }
    }
    std::printf("%s: %d circuits solved, %d singular, %d refused by structure; %d values, %d of them exactly 0\n",
                ac ? "AC" : "DC", solved, singular, refused, values, zeros);
    EXPECT_GE(solved, 300);
  }
}

}  // namespace
}  // namespace zarb
