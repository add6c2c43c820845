// Transfer functions, poles, zeros and gains of ten circuits (orders 0 to 6)
// against an independent solver. Each tests/data/tf_cross_check/NAME.cir
// holds a circuit both as our device list ("* zarb" lines) and as an ngspice
// netlist; NAME.out is what ngspice printed for it (see generate.py there):
// the poles and zeros of its pole-zero analysis and the output phasor of its
// AC analysis at each check frequency. Everything is compared within the
// digits the program prints: coefficients in G11.5, roots and G values in
// G10.4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reactive/gain_phase.h"
#include "core/exact/polynomial_roots.h"
#include "reactive/reactive_model.h"
#include "tf/tf_run.h"
#include "reactive/reactive_analysis.h"
#include "reactive/transfer_function.h"
#include "tests/unit/cross_check_files.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;
using Complex = std::complex<double>;

struct Reference {
  std::string name;
  DeviceList list;
  std::vector<Complex> poles, zeros;
  std::vector<double> omegas;
  std::vector<Complex> response;  // the output phasor for a unit input at each omega
};

Complex readComplex(const std::string& text) {
  const std::size_t comma = text.find(',');
  return {std::stod(text.substr(0, comma)), comma == std::string::npos ? 0.0 : std::stod(text.substr(comma + 1))};
}

Reference readCircuit(const fs::path& cir) {
  Reference ref;
  ref.name = cir.stem().string();
  ref.list.capacity = 40;
  std::ifstream in(cir);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words;
    const std::string what = test::zarbLine(line, words);
    if (what == "device") {
      ref.list.slot(++ref.list.deviceCount) = test::readDevice(words);
    } else if (what == "output") {
      words >> ref.list.output.outputDevice >> ref.list.output.outputKind;
    } else if (what == "omega") {
      int i;
      double w;
      words >> i >> w;
      ref.omegas.push_back(w);
    }
  }
  ref.list.slotCount = ref.list.deviceCount;

  // "zarb pol" and "zarb zer" open the root sections; a root prints as
  // "pole(i) = re,im", "zero(i) = re,im" or, alone in its analysis, "all = re,im".
  std::ifstream out(fs::path(cir).replace_extension(".out"));
  std::vector<Complex>* roots = nullptr;
  while (std::getline(out, line)) {
    if (line.rfind("zarb pol", 0) == 0) roots = &ref.poles;
    if (line.rfind("zarb zer", 0) == 0) roots = &ref.zeros;
    std::istringstream words(line);
    std::string name, equals, value;
    if (!(words >> name >> equals >> value) || equals != "=") continue;
    if (name[0] == 'h' && name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1]))) {
      ref.response.push_back(readComplex(value));
      roots = nullptr;
    } else if (roots && (name == "all" || name.rfind("pole(", 0) == 0 || name.rfind("zero(", 0) == 0)) {
      roots->push_back(readComplex(value));
    }
  }
  return ref;
}

std::vector<Reference> readAll() {
  std::vector<Reference> refs;
  for (const fs::path& f : test::crossCheckCircuits("tf_cross_check")) refs.push_back(readCircuit(f));
  return refs;
}

// One unit in the last printed digit of a value shown with the given number
// of significant digits, or the reference's own accuracy where that is larger.
double printedUnit(double ref, int digits, double floor) {
  if (ref == 0.0) return floor;
  return std::max(std::pow(10.0, std::floor(std::log10(std::fabs(ref))) - (digits - 1)), floor);
}

// The polynomial with these roots, times k, ascending; with |roots| in place
// of the roots it gives the size of the terms that make up each coefficient.
std::vector<Complex> fromRoots(const std::vector<Complex>& roots, Complex k) {
  std::vector<Complex> p{k};
  for (Complex r : roots) {
    std::vector<Complex> q(p.size() + 1);
    for (std::size_t i = 0; i < p.size(); ++i) {
      q[i + 1] += p[i];
      q[i] -= r * p[i];
    }
    p = q;
  }
  return p;
}

Complex evaluate(const std::vector<Complex>& p, Complex s) {
  Complex v = 0.0;
  for (std::size_t i = p.size(); i-- > 0;) v = v * s + p[i];
  return v;
}

// The reference is good to about 1e-9 of each term (the ideal op amp is a
// gain of 1e9 there); the terms of a coefficient can cancel.
constexpr double kReferenceAccuracy = 1e-8;

void expectCoefficients(const Polynomial& ours, const std::vector<Complex>& ref, const std::vector<Complex>& size,
                        int order, const char* which) {
  for (int k = 0; k <= order; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const double r = i < ref.size() ? ref[i].real() : 0.0;
    const double floor = i < size.size() ? kReferenceAccuracy * std::abs(size[i]) : 0.0;
    EXPECT_NEAR(ours[i], r, printedUnit(r, 5, floor)) << which << "(" << k << ")";
  }
}

void expectRoots(const Polynomial& p, const std::vector<Complex>& ref, const char* which) {
  RootList roots;
  int degree = kPolynomialSize - 1;
  while (degree > 0 && p[static_cast<std::size_t>(degree)] == 0.0) --degree;
  ASSERT_EQ(degree, static_cast<int>(ref.size())) << which;
  if (degree == 0) return;  // "None found"
  ASSERT_EQ(polynomialRoots(p, degree, roots), RootStatus::Ok) << which;
  std::vector<bool> used(ref.size());
  for (int j = 0; j < roots.count; ++j) {
    const Complex ours(roots.re[static_cast<std::size_t>(j)], roots.im[static_cast<std::size_t>(j)]);
    std::size_t best = 0;
    for (std::size_t i = 1; i < ref.size(); ++i)
      if (used[best] || (!used[i] && std::abs(ref[i] - ours) < std::abs(ref[best] - ours))) best = i;
    used[best] = true;
    const Complex r = ref[best];
    const double floor = kReferenceAccuracy * std::abs(r);
    EXPECT_NEAR(ours.real(), r.real(), printedUnit(r.real(), 4, floor)) << which << " " << ours;
    if (r.imag() == 0.0)
      EXPECT_EQ(ours.imag(), 0.0) << which << " " << ours;  // a real root prints 0.000 as its imaginary part
    else
      EXPECT_NEAR(ours.imag(), r.imag(), printedUnit(r.imag(), 4, floor)) << which << " " << ours;
  }
}

TEST(TfCrossCheck, PolynomialsRootsAndGainsAgreeWithAnIndependentSolver) {
  const std::vector<Reference> refs = readAll();
  ASSERT_GE(refs.size(), 8u);
  int orders[kMaxStates + 1] = {};
  for (const Reference& ref : refs) {
    SCOPED_TRACE(ref.name);
    DeviceList list = ref.list;
    ReactiveNetwork net;
    RunReport report;
    ReactiveAnalysis analysis;
    ASSERT_TRUE(buildReactiveModel(list, kTransferRules, net, report));
    ASSERT_TRUE(analyseReactive(net, list.output, kTransferRules, analysis, report));
    const TransferFunction& tf = analysis.tf;
    ASSERT_EQ(tf.order, static_cast<int>(ref.poles.size()));
    ++orders[tf.order];
    ASSERT_EQ(ref.response.size(), ref.omegas.size());
    ASSERT_FALSE(ref.omegas.empty());

    // den = the monic product over the poles; num = K times the product over
    // the zeros, K from the response at the first check frequency.
    const std::vector<Complex> den = fromRoots(ref.poles, 1.0);
    const Complex s0(0.0, ref.omegas[0]);
    const Complex k = ref.response[0] * evaluate(den, s0) / evaluate(fromRoots(ref.zeros, 1.0), s0);
    std::vector<Complex> absPoles, absZeros;
    for (Complex p : ref.poles) absPoles.push_back(-std::abs(p));
    for (Complex z : ref.zeros) absZeros.push_back(-std::abs(z));
    expectCoefficients(tf.den, den, fromRoots(absPoles, 1.0), tf.order, "D");
    expectCoefficients(tf.num, fromRoots(ref.zeros, k), fromRoots(absZeros, std::abs(k)), tf.order, "N");
    EXPECT_LT(std::abs(k.imag()), 1e-6 * std::abs(k));

    expectRoots(tf.den, ref.poles, "pole");
    expectRoots(tf.num, ref.zeros, "zero");

    for (std::size_t i = 0; i < ref.omegas.size(); ++i) {
      const double w = ref.omegas[i];
      const Complex h = ref.response[i];
      const double gain = 20.0 * std::log10(std::abs(h)), phase = std::arg(h) * 180.0 / M_PI;
      EXPECT_NEAR(gainPhaseAt(tf, w, FrequencyQuantity::Gain), gain, printedUnit(gain, 4, 1e-7)) << "G at " << w;
      const double ours = gainPhaseAt(tf, w, FrequencyQuantity::Phase);
      EXPECT_NEAR(std::remainder(ours - phase, 360.0), 0.0, printedUnit(phase, 4, 1e-6)) << "phase at " << w;
      EXPECT_LE(std::fabs(ours), 180.0);
    }
  }
  for (int n : {0, 1, 2, 3, 6}) EXPECT_GE(orders[n], 1) << "a circuit of order " << n;
}

}  // namespace
}  // namespace zarb
