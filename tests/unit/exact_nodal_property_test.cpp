// Random DC and AC circuits with values as people type them (1 to 3
// significant digits, over many decades), solved by the nodal solution and
// by a modified nodal analysis of the test's own in exact rationals (GMP),
// with every value read as its decimal. Every device voltage and current the
// programs print must be the exact value rounded once: equal, bit for bit,
// to the double nearest to it, and so must the magnitude and phase of the
// AC tables. An AC source's phase is its quarter turns and a rest in [0, 90)
// degrees; where every source leaves the same rest, the solution is solved
// with the quarter turns and turned by the rest (in 512-bit floats here);
// otherwise each source is its double-precision phasor taken exactly.
#include <gtest/gtest.h>

#include <gmpxx.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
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

// A phase in degrees as quarter turns (modulo 4) and the rest in [0, 90).
int quarterTurns(float degrees) {
  const mpq_class p = test::typedRational(degrees);
  mpz_class q;
  mpz_fdiv_q(q.get_mpz_t(), p.get_num_mpz_t(), mpz_class(p.get_den() * 90).get_mpz_t());
  return static_cast<int>(mpz_fdiv_ui(q.get_mpz_t(), 4));
}
mpq_class restOfTurn(float degrees) {
  const mpq_class p = test::typedRational(degrees);
  mpz_class q;
  mpz_fdiv_q(q.get_mpz_t(), p.get_num_mpz_t(), mpz_class(p.get_den() * 90).get_mpz_t());
  return p - 90 * mpq_class(q);
}

// z turned by `degrees`, and its magnitude and angle (in (-180, 180]), in
// 512-bit floats rounded to doubles.
struct Rounded {
  double re, im, magnitude, phase;
};
Rounded rounded(const CQ& z, const mpq_class& degrees) {
  mpfr_t a, b, c, s, x, y, t, pi;
  for (mpfr_ptr v : {a, b, c, s, x, y, t, pi}) mpfr_init2(v, 512);
  mpfr_set_q(a, z.re.get_mpq_t(), MPFR_RNDN);
  mpfr_set_q(b, z.im.get_mpq_t(), MPFR_RNDN);
  mpfr_set_q(t, degrees.get_mpq_t(), MPFR_RNDN);
  mpfr_cosu(c, t, 360, MPFR_RNDN);
  mpfr_sinu(s, t, 360, MPFR_RNDN);
  mpfr_mul(x, a, c, MPFR_RNDN);
  mpfr_mul(y, b, s, MPFR_RNDN);
  mpfr_sub(x, x, y, MPFR_RNDN);  // re
  mpfr_mul(y, a, s, MPFR_RNDN);
  mpfr_mul(t, b, c, MPFR_RNDN);
  mpfr_add(y, y, t, MPFR_RNDN);  // im
  Rounded r{};
  r.re = mpfr_get_d(x, MPFR_RNDN);
  r.im = mpfr_get_d(y, MPFR_RNDN);
  mpfr_hypot(t, x, y, MPFR_RNDN);
  r.magnitude = mpfr_get_d(t, MPFR_RNDN);
  mpfr_atan2(t, y, x, MPFR_RNDN);
  mpfr_const_pi(pi, MPFR_RNDN);
  mpfr_mul_ui(t, t, 180, MPFR_RNDN);
  mpfr_div(t, t, pi, MPFR_RNDN);
  r.phase = mpfr_zero_p(x) && mpfr_zero_p(y) ? 0.0 : mpfr_get_d(t, MPFR_RNDN);
  for (mpfr_ptr v : {a, b, c, s, x, y, t, pi}) mpfr_clear(v);
  return r;
}

struct Circuit {
  std::vector<Dev> devs;
  int nodes = 0;
  float omega = 1.0f;
};

// The exact device voltages and currents, or false for a singular system.
bool exactSolution(const Circuit& c, bool ac, bool turned, std::vector<CQ>& volts, std::vector<CQ>& amps) {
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
  // The source: its magnitude times its quarter turns where the rest turns
  // the whole solution, else its double-precision phasor.
  auto source = [&](const Dev& d) {
    if (!ac) return value(d.v1);
    if (turned) {
      const CQ turns[] = {one, j, CQ{-1, 0}, CQ{0, -1}};
      return value(d.v1) * turns[quarterTurns(d.v2)];
    }
    const double p = test::typedDouble(d.v2), mag = test::typedDouble(d.v1);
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
    int solved = 0, singular = 0, values = 0, zeros = 0, refused = 0, turnedValues = 0;
    for (int trial = 0; trial < 600; ++trial) {
      const Circuit c = randomCircuit(g, ac);
      const test::Solved run = test::solve(test::makeList(c.devs, ac, c.omega), ac ? Domain::AC : Domain::DC);
      if (run.model != ModelStatus::Ok) continue;
      const SolveStatus status = run.status;
      const NodalSolution& sol = run.solution;
      // AC: one rest of a quarter turn for every source, or none.
      bool turned = ac, first = true;
      mpq_class rest = 0;
      for (const Dev& d : c.devs) {
        if (!ac || !(isCode(d, "VS") || isCode(d, "CS")) || d.v1 == 0.0f) continue;
        const mpq_class r = restOfTurn(d.v2);
        if (!first && r != rest) turned = false;
        rest = r;
        first = false;
      }
      if (!turned) rest = 0;
      std::vector<CQ> volts, amps;
      if (!exactSolution(c, ac, turned, volts, amps)) {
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
        const std::tuple<ComplexValue, Polar, CQ> quantities[] = {{sol.branchVoltage[at], sol.voltagePolar[at], volts[k]},
                                                             {sol.branchCurrent[at], sol.currentPolar[at], amps[k]}};
        for (const auto& [got, polar, want] : quantities) {
          if (!ac) {
            EXPECT_EQ(got.re, nearest(want.re)) << "device " << k + 1 << "\n" << describe(c);
            EXPECT_EQ(got.im, 0.0);
            ++values;
            zeros += want.re == 0 ? 1 : 0;
            continue;
          }
          const Rounded r = rounded(want, rest);
          // Exactly 0 where the exact value is: a rest of 0, or of 45 on a diagonal.
          const bool reZero = (rest == 0 && want.re == 0) || (rest == 45 && want.re == want.im) || isZero(want);
          const bool imZero = (rest == 0 && want.im == 0) || (rest == 45 && want.re == -want.im) || isZero(want);
          EXPECT_EQ(got.re, reZero ? 0.0 : rest == 0 ? nearest(want.re) : r.re) << "device " << k + 1 << "\n" << describe(c);
          EXPECT_EQ(got.im, imZero ? 0.0 : rest == 0 ? nearest(want.im) : r.im) << "device " << k + 1 << "\n" << describe(c);
          EXPECT_EQ(polar.magnitude, r.magnitude) << "device " << k + 1 << "\n" << describe(c);
          if (!isZero(want)) {
            // The phase as rounded, or across +-180 the same angle.
            const bool same = polar.phase == r.phase || (std::fabs(polar.phase) == 180.0 && std::fabs(r.phase) == 180.0);
            EXPECT_TRUE(same) << polar.phase << " " << r.phase << " device " << k + 1 << "\n" << describe(c);
          }
          values += 4;
          zeros += (reZero ? 1 : 0) + (imZero ? 1 : 0);
          turnedValues += rest != 0 ? 4 : 0;
        }
      }
    }
    std::printf("%s: %d circuits solved, %d singular, %d refused by structure; %d values, %d of them exactly 0, %d turned\n",
                ac ? "AC" : "DC", solved, singular, refused, values, zeros, turnedValues);
    EXPECT_GE(solved, 300);
  }
}

}  // namespace
}  // namespace zarb
