// Random DC and AC circuits whose values spread over many decades (resistors
// from 1 ohm to 10 Mohm, reactances over six decades, controlled-source gains
// from 0.01 to 1000 of either sign), solved by the nodal solution and by a
// plain modified nodal analysis written here: node voltages plus the branch
// currents of the voltage sources and of the branches the current-controlled
// sources sense. Every device voltage (current) must agree within 1e-6 of the
// largest voltage (current) of its circuit; single-precision arithmetic
// anywhere on the way misses that by orders of magnitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "tests/unit/nodal_run.h"
#include "tests/unit/spread_circuits.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/typed_values.h"

namespace zarb {
namespace {

using test::Dev;
using test::spread::Circuit;
using test::spread::controlled;
using test::spread::currentControlled;
using test::spread::isCode;
using test::spread::setsVoltage;
using test::spread::RandomCircuits;
using Complex = std::complex<double>;

constexpr double kTolerance = 1e-6;

// Every device's voltage V(from) - V(to) and current from its from node
// through it to its to node.
struct DeviceResults {
  std::vector<Complex> volts, amps;
};

double largest(const std::vector<Complex>& values) {
  double m = 0.0;
  for (const Complex& z : values) m = std::max(m, std::abs(z));
  return m;
}

// Gauss-Jordan elimination with partial pivoting on A | columns; false when
// a pivot is zero.
bool eliminate(std::vector<std::vector<Complex>>& a, std::vector<std::vector<Complex>>& columns) {
  const std::size_t m = a.size();
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < m; ++i)
      if (std::abs(a[i][k]) > std::abs(a[p][k])) p = i;
    if (std::abs(a[p][k]) == 0.0) return false;
    std::swap(a[p], a[k]);
    for (auto& col : columns) std::swap(col[p], col[k]);
    const Complex pivot = a[k][k];
    for (std::size_t i = 0; i < m; ++i) {
      if (i == k) continue;
      const Complex f = a[i][k] / pivot;
      if (f == 0.0) continue;
      for (std::size_t j = k; j < m; ++j) a[i][j] -= f * a[k][j];
      for (auto& col : columns) col[i] -= f * col[k];
    }
  }
  for (std::size_t k = 0; k < m; ++k)
    for (auto& col : columns) col[k] /= a[k][k];
  return true;
}

double columnSumNorm(const std::vector<std::vector<Complex>>& columns) {
  double norm = 0.0;
  for (const auto& col : columns) {
    double sum = 0.0;
    for (const Complex& z : col) sum += std::abs(z);
    norm = std::max(norm, sum);
  }
  return norm;
}

// Modified nodal analysis: one current equation per circuit node, and one
// branch current with its own equation per voltage source, VVS, CVS and per
// branch a CVS or CCS senses. Returns the error bound that rounding in any
// double-precision nodal solution leaves on the results (relative to the
// largest of each kind): the condition of the system, with rows and columns
// scaled to unit size, times the factor by which quantities found as
// differences of node voltages magnify that error, times the rounding unit.
// Infinite for a singular system.
double solveReference(const Circuit& c, bool ac, DeviceResults& out) {
  constexpr double kSingular = std::numeric_limits<double>::infinity();
  const std::size_t count = c.devices.size();
  const Complex jw(0.0, test::typedDouble(c.omega));
  std::vector<int> branch(count, -1);
  int m = c.nodes;
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devices[k];
    if (setsVoltage(d) && branch[k] < 0) branch[k] = m++;
    if (currentControlled(d) && branch[static_cast<std::size_t>(d.cont - 1)] < 0)
      branch[static_cast<std::size_t>(d.cont - 1)] = m++;
  }
  const auto size = static_cast<std::size_t>(m);
  std::vector<std::vector<Complex>> a(size, std::vector<Complex>(size));
  std::vector<Complex> rhs(size);
  auto add = [&](int row, int column, Complex value) {
    if (row >= 0 && column >= 0) a[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] += value;
  };
  auto node = [](int n) { return n - 1; };  // ground (-1) has no equation and no unknown
  auto sensorOf = [&](const Dev& d) -> const Dev& { return c.devices[static_cast<std::size_t>(d.cont - 1)]; };
  auto sensedBranch = [&](const Dev& d) { return branch[static_cast<std::size_t>(d.cont - 1)]; };
  auto source = [&](const Dev& d) {
    return ac ? std::polar(test::typedDouble(d.v1), test::typedDouble(d.v2) * std::numbers::pi / 180.0)
              : Complex(test::typedDouble(d.v1), 0.0);
  };
  auto admittance = [&](const Dev& d) -> Complex {
    if (isCode(d, "CAP")) return jw * test::typedDouble(d.v1);
    if (isCode(d, "IND")) return 1.0 / (jw * test::typedDouble(d.v1));
    return 1.0 / test::typedDouble(d.v1);
  };
  // A current g * (V(p) - V(q)) leaving d.from and entering d.to.
  auto transconductance = [&](const Dev& d, int p, int q, Complex g) {
    add(node(d.from), node(p), g);
    add(node(d.from), node(q), -g);
    add(node(d.to), node(p), -g);
    add(node(d.to), node(q), g);
  };
  // A current g * I(branch b) leaving d.from and entering d.to.
  auto currentGain = [&](const Dev& d, int b, double g) {
    add(node(d.from), b, g);
    add(node(d.to), b, -g);
  };
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devices[k];
    const int b = branch[k];
    const double gain = test::typedDouble(d.v1);
    if (b >= 0) {
      currentGain(d, b, 1.0);
      add(b, node(d.from), 1.0);
      add(b, node(d.to), -1.0);
    }
    if (isCode(d, "RES") || isCode(d, "CAP") || isCode(d, "IND")) {
      if (b >= 0)
        add(b, b, -1.0 / admittance(d));
      else
        transconductance(d, d.from, d.to, admittance(d));
    } else if (isCode(d, "CS")) {
      if (d.from > 0) rhs[static_cast<std::size_t>(node(d.from))] -= source(d);
      if (d.to > 0) rhs[static_cast<std::size_t>(node(d.to))] += source(d);
    } else if (isCode(d, "VS")) {
      rhs[static_cast<std::size_t>(b)] = source(d);
    } else if (isCode(d, "VVS")) {
      add(b, node(sensorOf(d).from), -gain);
      add(b, node(sensorOf(d).to), gain);
    } else if (isCode(d, "CVS")) {
      add(b, sensedBranch(d), -gain);
    } else if (isCode(d, "VCS")) {
      transconductance(d, sensorOf(d).from, sensorOf(d).to, gain);
    } else if (isCode(d, "CCS")) {
      currentGain(d, sensedBranch(d), gain);
    }
  }

  // Scale rows, then columns, to a largest entry of 1; solve for the
  // solution and the inverse together.
  std::vector<double> columnScale(size, 0.0);
  for (std::size_t i = 0; i < size; ++i) {
    double biggest = 0.0;
    for (const Complex& z : a[i]) biggest = std::max(biggest, std::abs(z));
    if (biggest == 0.0) return kSingular;
    for (Complex& z : a[i]) z /= biggest;
    rhs[i] /= biggest;
    for (std::size_t j = 0; j < size; ++j) columnScale[j] = std::max(columnScale[j], std::abs(a[i][j]));
  }
  for (std::size_t j = 0; j < size; ++j) {
    if (columnScale[j] == 0.0) return kSingular;
    for (std::size_t i = 0; i < size; ++i) a[i][j] /= columnScale[j];
  }
  std::vector<std::vector<Complex>> columns(size + 1, std::vector<Complex>(size));
  columns[0] = rhs;
  for (std::size_t j = 0; j < size; ++j) columns[j + 1][j] = 1.0;
  std::vector<std::vector<Complex>> scaled;
  for (std::size_t j = 0; j < size; ++j) {
    scaled.emplace_back(size);
    for (std::size_t i = 0; i < size; ++i) scaled[j][i] = a[i][j];  // column j of the scaled matrix
  }
  if (!eliminate(a, columns)) return kSingular;
  const double condition =
      columnSumNorm(scaled) * columnSumNorm(std::vector<std::vector<Complex>>(columns.begin() + 1, columns.end()));
  std::vector<Complex> x(size);
  for (std::size_t j = 0; j < size; ++j) x[j] = columns[0][j] / columnScale[j];

  auto voltage = [&](int n) { return n > 0 ? x[static_cast<std::size_t>(node(n))] : Complex(); };
  out.volts.assign(count, {});
  out.amps.assign(count, {});
  double nodeVolts = 0.0, passiveAmps = 0.0;  // the largest node voltage and |Y| V(node) of a passive branch
  for (int n = 1; n <= c.nodes; ++n) nodeVolts = std::max(nodeVolts, std::abs(voltage(n)));
  for (std::size_t k = 0; k < count; ++k) {
    const Dev& d = c.devices[k];
    const Complex v = voltage(d.from) - voltage(d.to);
    out.volts[k] = v;
    if (branch[k] >= 0)
      out.amps[k] = x[static_cast<std::size_t>(branch[k])];
    else if (isCode(d, "CS"))
      out.amps[k] = source(d);
    else if (isCode(d, "VCS"))
      out.amps[k] = test::typedDouble(d.v1) * (voltage(sensorOf(d).from) - voltage(sensorOf(d).to));
    else if (isCode(d, "CCS"))
      out.amps[k] = test::typedDouble(d.v1) * x[static_cast<std::size_t>(sensedBranch(d))];
    else
      out.amps[k] = admittance(d) * v;
    if (branch[k] < 0 && !controlled(d) && !isCode(d, "CS"))
      passiveAmps = std::max(passiveAmps, std::abs(admittance(d)) *
                                              std::max(std::abs(voltage(d.from)), std::abs(voltage(d.to))));
  }
  const double magnification =
      std::max({1.0, nodeVolts / largest(out.volts), passiveAmps / largest(out.amps)});
  return condition * magnification * std::numeric_limits<double>::epsilon() / 2.0;
}

// The program's own run: the modelled network and its nodal solution.
bool solveByProgram(const Circuit& c, bool ac, DeviceResults& out, std::string& why) {
  const test::Solved r = test::solve(test::makeList(c.devices, ac, c.omega), ac ? Domain::AC : Domain::DC);
  if (r.model != ModelStatus::Ok) {
    why = "model status " + std::to_string(static_cast<int>(r.model));
    return false;
  }
  if (r.status != SolveStatus::Ok) {
    why = "solve status " + std::to_string(static_cast<int>(r.status));
    return false;
  }
  const NodalSolution& solution = r.solution;
  for (std::size_t k = 1; k <= c.devices.size(); ++k) {
    out.volts.emplace_back(solution.branchVoltage[k].re, solution.branchVoltage[k].im);
    out.amps.emplace_back(solution.branchCurrent[k].re, solution.branchCurrent[k].im);
  }
  return true;
}

std::string describe(const Circuit& c) {
  std::ostringstream s;
  s.precision(9);
  s << "omega " << c.omega << "\n";
  for (std::size_t k = 0; k < c.devices.size(); ++k) {
    const Dev& d = c.devices[k];
    s << "  " << k + 1 << ": " << d.code << " " << d.from << " " << d.to << " " << d.v1 << " " << d.v2;
    if (d.cont) s << " controlled by " << d.cont;
    s << "\n";
  }
  return s.str();
}

// Voltages that all vanish (or currents), so that what the reference holds
// of them is only rounding noise: less than 1e-9 of the largest current times
// the largest impedance (or of the largest voltage over the smallest one).
bool vanishes(const Circuit& c, const DeviceResults& reference) {
  double smallest = std::numeric_limits<double>::infinity(), biggest = 0.0;
  for (const Dev& d : c.devices) {
    if (!(isCode(d, "RES") || isCode(d, "CAP") || isCode(d, "IND"))) continue;
    const double w = test::typedDouble(c.omega), x = test::typedDouble(d.v1);
    const double z = isCode(d, "CAP") ? 1.0 / (w * x) : isCode(d, "IND") ? w * x : x;
    smallest = std::min(smallest, z);
    biggest = std::max(biggest, z);
  }
  const double volts = largest(reference.volts), amps = largest(reference.amps);
  return !(volts > 1e-9 * amps * biggest) || !(amps > 1e-9 * volts / smallest);
}

// The largest difference of one kind, relative to the largest reference value
// of that kind; where names the device.
double worstDifference(const std::vector<Complex>& ours, const std::vector<Complex>& reference,
                       std::size_t& where) {
  const double scale = largest(reference);
  double worst = 0.0;
  for (std::size_t k = 0; k < reference.size(); ++k) {
    const double d = std::abs(ours[k] - reference[k]) / scale;
    if (d > worst || std::isnan(d)) worst = d, where = k;
  }
  return worst;
}

void checkRandomCircuits(bool ac, std::uint32_t seed, int cases) {
  RandomCircuits generator(seed, ac);
  int solved = 0, attempts = 0, failed = 0;
  double worst = 0.0;
  std::string worstReport;
  std::vector<std::string> kinds = {"VVS", "VCS", "CVS", "CCS"};
  if (ac) kinds.insert(kinds.end(), {"CAP", "IND"});
  std::vector<int> circuitsWith(kinds.size(), 0);
  while (solved < cases && attempts < 4 * cases) {
    ++attempts;
    const Circuit c = generator.next();
    DeviceResults reference, ours;
    // A circuit so nearly singular that double precision cannot promise the
    // tolerance, or with no voltage (current) anywhere to compare: draw another.
    if (!(solveReference(c, ac, reference) <= kTolerance) || vanishes(c, reference)) continue;
    ++solved;
    for (std::size_t k = 0; k < kinds.size(); ++k)
      if (std::any_of(c.devices.begin(), c.devices.end(),
                      [&](const Dev& d) { return isCode(d, kinds[k].c_str()); }))
        ++circuitsWith[k];
    std::string why;
    if (!solveByProgram(c, ac, ours, why)) {
      ADD_FAILURE() << "no solution (" << why << ") for\n" << describe(c);
      continue;
    }
    std::size_t atV = 0, atI = 0;
    const double dv = worstDifference(ours.volts, reference.volts, atV);
    const double di = worstDifference(ours.amps, reference.amps, atI);
    const double d =
        std::isnan(dv) || std::isnan(di) ? std::numeric_limits<double>::infinity() : std::max(dv, di);
    if (d > kTolerance) ++failed;
    if (d > worst) {
      worst = d;
      const bool volts = dv >= di;
      const std::size_t at = volts ? atV : atI;
      std::ostringstream s;
      s.precision(12);
      s << "device " << at + 1 << (volts ? " voltage " : " current ") << (volts ? ours.volts : ours.amps)[at]
        << ", reference " << (volts ? reference.volts : reference.amps)[at] << " in\n" << describe(c);
      worstReport = s.str();
    }
  }
  ASSERT_EQ(solved, cases) << "too many nearly singular circuits drawn";
  for (std::size_t k = 0; k < kinds.size(); ++k)
    EXPECT_GE(circuitsWith[k], cases / 5) << "too few circuits with a " << kinds[k];
  EXPECT_EQ(failed, 0) << failed << " of " << cases << " circuits differ by more than " << kTolerance
                       << " of their largest voltage or current; the worst by " << worst << ":\n"
                       << worstReport;
}

TEST(PrecisionProperty, RandomDcCircuitsAgreeWithModifiedNodalAnalysis) {
  checkRandomCircuits(false, 20261220u, 300);
}

TEST(PrecisionProperty, RandomAcCircuitsAgreeWithModifiedNodalAnalysis) {
  checkRandomCircuits(true, 12202026u, 300);
}

}  // namespace
}  // namespace zarb
