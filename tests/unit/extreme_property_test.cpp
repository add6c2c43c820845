// Random reactive circuits whose values reach the ends of the 32-bit reals
// (anywhere from 1.4e-45 to 3.4e38, plain decades 1e-30 .. 1e30, ordinary
// values mixed with extreme ones): every run ends, and what the programs
// print is what the test's own exact analysis gives. The transfer-function
// program's T, P, Z and G, the transient program's terms of commands 1, 3
// and 5 and the samples of a plot: each printed number is read back and must
// lie within half a unit of its last digit of the exact value (the
// polynomials of the modified nodal analysis of mna_oracle.h, their roots
// refined here by Newton's method in 512-bit arithmetic and again in twice
// the precision until two precisions agree, the residues taken there), and
// never prints as 0 unless it is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/console/console.h"
#include "core/console/format.h"
#include "core/console/printable.h"
#include "core/exact/exact_polynomial.h"
#include "plot/sample_times.h"
#include "reactive/gain_phase.h"
#include "reactive/reactive_model.h"
#include "tf/show_roots.h"
#include "reactive/reactive_analysis.h"
#include "tests/unit/console_capture.h"
#include "tests/unit/mna_oracle.h"
#include "tests/unit/reactive_circuit.h"
#include "tf/frequency_response.h"
#include "tf/tf_run.h"
#include "tf/transfer_display.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"
#include "tr/transient_run.h"

namespace zarb {
namespace {

using test::Circuit;
using test::Dev;
using test::QPoly;

constexpr mp_bitcnt_t kBits = 512;

// ---------------------------------------------------------------------------
// Extreme values, three kinds.

float anywhere(std::mt19937& g, float, float) {
  std::uniform_int_distribution<int> e(-45, 38), pick(0, 19);
  std::uniform_real_distribution<double> m(1.0, 9.99);
  switch (pick(g)) {
    case 0: return FLT_TRUE_MIN;
    case 1: return FLT_MIN;
    case 2: return FLT_MAX;
    default: break;
  }
  const double v = std::round(m(g) * 100.0) / 100.0 * std::pow(10.0, e(g));
  if (v >= FLT_MAX) return FLT_MAX;
  const float f = static_cast<float>(v);
  return f == 0.0f ? FLT_TRUE_MIN : f;
}

float decade(std::mt19937& g, float, float) {
  std::uniform_int_distribution<int> e(-30, 30);
  return static_cast<float>(std::pow(10.0, e(g)));
}

float mixed(std::mt19937& g, float low, float high) {
  std::uniform_int_distribution<int> coin(0, 3);
  return coin(g) == 0 ? anywhere(g, low, high) : test::randomValue(g, low, high);
}

constexpr test::ValueSource kSources[] = {anywhere, decade, mixed};

// ---------------------------------------------------------------------------
// Printed numbers read back, against exact values.

// A printed field as an exact decimal: digits times 10^scale, the last digit
// worth 10^scale. Empty for a field that holds no number.
struct Printed {
  mpz_class digits;
  long scale = 0;
  bool negative = false;
};

std::optional<Printed> readField(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text.find_first_of("*IiNn") != std::string::npos) return std::nullopt;
  Printed p;
  std::size_t i = 0;
  if (text[i] == '-' || text[i] == '+') p.negative = text[i++] == '-';
  std::string digits;
  long after = -1;  // digits after the point
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      after = 0;
      continue;
    }
    digits += text[i];
    if (after >= 0) ++after;
  }
  if (digits.empty()) return std::nullopt;
  long exponent = 0;
  if (i < text.size()) {
    if (text[i] == 'E' || text[i] == 'e') ++i;
    exponent = std::stol(text.substr(i));
  }
  p.digits = mpz_class(digits, 10);
  p.scale = exponent - std::max(after, 0L);
  return p;
}

mpq_class power10(long k) {
  mpz_class t;
  mpz_ui_pow_ui(t.get_mpz_t(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  return k < 0 ? mpq_class(1, 1) / mpq_class(t) : mpq_class(t);
}

// Whether the field prints the exact value x: within half a unit of its
// last digit (a little more for x within 1e-12 of a rounding boundary), and
// 0 only for 0 (where the field has significant digits: a fixed field of
// places prints a small value as 0).
bool printsExactly(const std::string& field, const mpq_class& x, std::string& why, bool places = false) {
  const std::optional<Printed> p = readField(field);
  if (!p) {
    why = "'" + field + "' holds no number";
    return false;
  }
  const mpq_class v = mpq_class(p->digits) * power10(p->scale) * (p->negative ? -1 : 1);
  if (!places && (v == 0) != (x == 0)) {
    why = "'" + field + "' for " + x.get_str();
    return false;
  }
  const mpq_class unit = power10(p->scale);
  mpq_class slack = abs(x) / 1000000000000;
  if (abs(v - x) <= unit / 2 + slack) return true;
  why = "'" + field + "' is not " + std::to_string(x.get_d());
  return false;
}

bool printsExactly(const std::string& field, const mpf_class& x, std::string& why) {
  if (printsExactly(field, mpq_class(x), why)) return true;
  mp_exp_t e = 0;
  const std::string digits = x.get_str(e, 10, 12);  // sets e: before e is read
  why += " (exact 0." + digits + " E" + std::to_string(e) + ")";
  return false;
}

// x in extended precision, in any range it holds.
long double wide(const mpf_class& x) {
  long e = 0;
  const double m = mpf_get_d_2exp(&e, x.get_mpf_t());
  return std::ldexp(static_cast<long double>(m), static_cast<int>(std::clamp<long>(e, -20000, 20000)));
}

// What the formatter prints for one item.
std::string field(const char* format, const FormatItem& item) { return formatRecord(format, {item}).text; }

// The output of a display routine, with RETURN for its prompts.
std::string captured(const std::function<void(Console&)>& show) { return test::consoleOutput("\n\n\n", show); }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// ---------------------------------------------------------------------------
// The test's own roots: Newton's method on the exact polynomial in 512-bit
// complex arithmetic (or more), from a printed root.

struct Complex {
  mpf_class re, im;
  explicit Complex(mp_bitcnt_t bits = kBits) : re(0, bits), im(0, bits) {}
};

Complex times(const Complex& a, const Complex& b) {
  Complex c(a.re.get_prec());
  c.re = a.re * b.re - a.im * b.im;
  c.im = a.re * b.im + a.im * b.re;
  return c;
}

Complex over(const Complex& a, const Complex& b) {
  const mpf_class n = b.re * b.re + b.im * b.im;
  Complex c(a.re.get_prec());
  if (n == 0) return c;
  c.re = (a.re * b.re + a.im * b.im) / n;
  c.im = (a.im * b.re - a.re * b.im) / n;
  return c;
}

// p^(d)(z) / d! for d = 0 .. count - 1.
std::vector<Complex> derivativesAt(const QPoly& p, const Complex& z, std::size_t count) {
  std::vector<Complex> out;
  QPoly q = p;
  for (std::size_t d = 0; d < count; ++d) {
    Complex v(z.re.get_prec());
    for (std::size_t k = q.size(); k-- > 0;) {
      v = times(v, z);
      v.re += mpf_class(q[k], z.re.get_prec());
    }
    out.push_back(v);
    QPoly next;
    for (std::size_t k = 1; k < q.size(); ++k) next.push_back(q[k] * static_cast<long>(k) / static_cast<long>(d + 1));
    q = next.empty() ? QPoly{0} : next;
  }
  return out;
}

QPoly squarefreePart(const QPoly& p) {
  const ExactPolynomial e(p.begin(), p.end());
  ExactPolynomial q, r;
  divide(e, gcd(e, derivative(e)), q, r);
  return QPoly(q.begin(), q.end());
}

// from: a start nearer than (re, im), refined in less precision.
Complex refine(const QPoly& simple, double re, double im, mp_bitcnt_t bits = kBits, const Complex* from = nullptr) {
  Complex z(bits);
  z.re = re;
  z.im = im;
  if (from) {
    z.re = from->re;
    z.im = from->im;
  }
  for (int i = 0; i < 200; ++i) {
    const std::vector<Complex> v = derivativesAt(simple, z, 2);
    if (v[1].re == 0 && v[1].im == 0) break;
    const Complex step = over(v[0], v[1]);
    z.re -= step.re;
    z.im -= step.im;
    if (im == 0.0) z.im = 0;
    if (re == 0.0) z.re = 0;
    const mpf_class size = z.re * z.re + z.im * z.im, change = step.re * step.re + step.im * step.im;
    mpf_class limit(size);
    mpf_div_2exp(limit.get_mpf_t(), limit.get_mpf_t(), 2 * (bits - 16));
    if (change <= limit) break;
  }
  return z;
}

// Whether each part of a agrees with that of b to 2^-100 of its size (or
// both are 0).
bool partsAgree(const Complex& a, const Complex& b) {
  auto close = [](const mpf_class& x, const mpf_class& y) {
    mpf_class limit = abs(y);
    mpf_div_2exp(limit.get_mpf_t(), limit.get_mpf_t(), 100);
    return abs(x - y) <= limit;
  };
  return close(a.re, b.re) && close(a.im, b.im);
}

// The root refined in 512 bits, then again in twice the precision until two
// precisions agree on both parts (16384 bits at most): 512 bits resolve a
// part to 1e-154 of the root's size, and a real part 1e-190 of it is lost.
Complex refinedRoot(const QPoly& simple, double re, double im) {
  Complex z = refine(simple, re, im);
  for (mp_bitcnt_t bits = 2 * kBits; bits <= 16384; bits *= 2) {
    const Complex finer = refine(simple, re, im, bits, &z);
    const bool same = partsAgree(z, finer);
    z = finer;
    if (same) break;
  }
  return z;
}

// ---------------------------------------------------------------------------
// The transfer-function program.

struct Stats {
  int circuits = 0, numbers = 0, beyondRange = 0, gains = 0, terms = 0, samples = 0, overflows = 0;
};

void checkCoefficients(const QPoly& num, const QPoly& den, Stats& stats) {
  const std::vector<std::string> lines = linesOf(captured([&](Console& con) {
    showTransferFunction(con, ExactPolynomial(num.begin(), num.end()), ExactPolynomial(den.begin(), den.end()));
  }));
  int k = std::max(test::degreeOf(den), test::degreeOf(num));
  for (const std::string& line : lines) {
    if (line.rfind("N(", 0) != 0 || line.size() < 50 || line[4] != ')') continue;
    // "N( k)  =  " G11.5, 10X, "D( k) = " G11.5
    const std::string n = line.substr(10, 11), d = line.substr(39, 11);
    const auto i = static_cast<std::size_t>(k);
    std::string why;
    EXPECT_TRUE(printsExactly(n, i < num.size() ? num[i] : mpq_class(0), why)) << "N(" << k << "): " << why;
    EXPECT_TRUE(printsExactly(d, i < den.size() ? den[i] : mpq_class(0), why)) << "D(" << k << "): " << why;
    stats.numbers += 2;
    --k;
  }
  EXPECT_EQ(k, -1) << "a coefficient line is missing";
}

// The roots as P and Z print them, one line each, against the exact roots
// Newton finds from the program's own (to the last bit). Returns those.
std::vector<std::complex<double>> checkRoots(const QPoly& p, RootSelection which, Stats& stats) {
  std::vector<std::complex<double>> roots;
  if (test::degreeOf(p) < 1) return roots;
  RootStatus status = RootStatus::Ok;
  const std::vector<std::string> lines = linesOf(captured(
      [&](Console& con) {
        RootMemo memo;
        status = showRoots(con, ExactPolynomial(p.begin(), p.end()), which, memo);
      }));
  EXPECT_EQ(status, RootStatus::Ok) << "the roots were not found";
  RootList list;
  accurateRoots(ExactPolynomial(p.begin(), p.end()), list);
  const QPoly simple = squarefreePart(p);
  int i = 0;
  for (const std::string& line : lines) {
    const bool beyond = line == "Root beyond the double-precision range";
    if (!beyond && line.find("    +    j * ") == std::string::npos) continue;
    const auto k = static_cast<std::size_t>(i++);
    EXPECT_EQ(list.beyondRange[k], beyond) << line;
    if (beyond) {
      ++stats.beyondRange;
      continue;
    }
    roots.emplace_back(list.re[k], list.im[k]);
    const Complex z = refinedRoot(simple, list.re[k], list.im[k]);
    std::string why;
    EXPECT_TRUE(printsExactly(line.substr(0, 10), z.re, why)) << "real part: " << why;
    EXPECT_TRUE(list.im[k] == 0.0 ? line.substr(23, 10) == " 0.000    " : printsExactly(line.substr(23, 10), z.im, why))
        << "imaginary part: " << why << " in " << line;
    stats.numbers += 2;
  }
  EXPECT_EQ(i, test::degreeOf(p)) << "one line per root";
  return roots;
}

// log10 |q| for a nonzero rational, in extended precision; near 1 from
// q - 1, where the two parts below would cancel.
long double log10Of(const mpq_class& q) {
  const mpq_class near = abs(q) - 1;
  if (abs(near) < mpq_class(1, 4)) return std::log1p(static_cast<long double>(near.get_d())) / std::log(10.0L);
  long en = 0, ed = 0;
  const double mn = mpz_get_d_2exp(&en, q.get_num_mpz_t()), md = mpz_get_d_2exp(&ed, q.get_den_mpz_t());
  return std::log10(std::fabs(static_cast<long double>(mn) / md)) + static_cast<long double>(en - ed) * std::log10(2.0L);
}

// G at w: gain and phase against those of the exact H(j w).
void checkGain(const TransferFunction& tf, const QPoly& num, const QPoly& den, double w, Stats& stats) {
  if (checkFrequency(w, tf) != RangeCheck::Legal) return;
  auto at = [&](const QPoly& p) {
    mpq_class re = 0, im = 0, power = 1;
    const mpq_class x(w);
    for (std::size_t k = 0; k < p.size(); ++k, power *= x) {
      const mpq_class t = p[k] * power;
      switch (k % 4) {
        case 0: re += t; break;
        case 1: im += t; break;
        case 2: re -= t; break;
        default: im -= t; break;
      }
    }
    return std::pair{re, im};
  };
  const auto [nr, ni] = at(num);
  const auto [dr, di] = at(den);
  const mpq_class n2 = nr * nr + ni * ni, d2 = dr * dr + di * di;
  if (n2 == 0 || d2 == 0) return;
  const long double gain = 10.0L * log10Of(n2 / d2);
  const mpq_class hr = nr * dr + ni * di, hi = ni * dr - nr * di;  // H |D|^2
  // The angle of x + j y from their ratio, in any range.
  auto angle = [](const mpq_class& y, const mpq_class& x) {
    if (y == 0) return x >= 0 ? 0.0L : 3.14159265358979323846264338327950288L;
    if (x == 0) return (y > 0 ? 1.0L : -1.0L) * std::acos(0.0L);
    const long double r = std::pow(10.0L, log10Of(mpq_class(y / x)));
    return std::atan2((y > 0 ? 1.0L : -1.0L) * r, x > 0 ? 1.0L : -1.0L);
  };
  const long double phase = angle(hi, hr) * 180.0L / 3.14159265358979323846264338327950288L;
  const double ourGain = gainPhaseAt(tf, w, FrequencyQuantity::Gain);
  const double ourPhase = gainPhaseAt(tf, w, FrequencyQuantity::Phase);
  std::string why;
  EXPECT_TRUE(printsExactly(field("(G10.4)", ourGain), mpq_class(static_cast<double>(gain)), why))
      << "gain at " << w << ": " << why << " exact " << static_cast<double>(gain);
  if (std::fabs(std::fabs(phase) - 180.0L) > 1e-6L) {
    EXPECT_TRUE(printsExactly(field("(G10.4)", ourPhase), mpq_class(static_cast<double>(phase)), why))
        << "phase at " << w << ": " << why;
  }
  ++stats.gains;
}

DeviceList listOf(const Circuit& c) {
  DeviceList list = test::makeList(c.devs, false);
  list.capacity = 40;
  list.output = {static_cast<std::int16_t>(c.outDevice), static_cast<std::int16_t>(c.outKind)};
  return list;
}

void checkTransferProgram(const Circuit& c, Stats& stats) {
  test::Mna mna;
  if (!test::buildMna(c.devs, c.nodes, c.outDevice, c.outKind, mna)) return;
  DeviceList list = listOf(c);
  {
    ReactiveNetwork net;
    RunReport report;
    if (!buildReactiveModel(list, kTransferRules, net, report)) return;  // refused (limits)
  }
  const test::ReactiveRun run(list, Program::TF);
  const bool ours = run.ok;
  const ReactiveAnalysis& a = run.analysis;
  QPoly num, den;
  if (!test::oracleTransfer(mna, num, den)) {
    EXPECT_FALSE(ours);
    return;
  }
  ASSERT_TRUE(ours) << "the engine refused a circuit the oracle solves";
  ++stats.circuits;
  EXPECT_TRUE(a.den == den && a.num == num) << "the polynomials differ from the exact ones";
  checkCoefficients(num, den, stats);
  const std::vector<std::complex<double>> poles = checkRoots(den, RootSelection::Poles, stats);
  checkRoots(num, RootSelection::Zeros, stats);
  // G at 1 rad/sec and near every pole's size.
  std::vector<double> ws{1.0};
  for (const std::complex<double>& p : poles)
    if (std::abs(p) > 0.0) ws.push_back(std::ldexp(1.0, std::ilogb(std::abs(p))));
  for (double w : ws) checkGain(a.tf, num, den, w, stats);
}

// ---------------------------------------------------------------------------
// The transient program: a step of magnitude 1 from rest, so the zero-input
// response is 0 and the complete one is the zero-state one,
// Y = H(s) / s = T(s) / Q(s).

struct Expansion {
  std::vector<Complex> poles;        // refined, one per position of the pole list
  std::vector<Complex> coefficients;  // K(1..m) as the program orders them
  // Whether the coefficient is 0, or what the arithmetic here leaves of 0
  // (a mode not excited, a double pole whose slope vanishes): rounding
  // residue, which no two precisions agree on.
  std::vector<bool> residue;
};

// The coefficients of the pole's run in the given precision: N(p)/R(p)
// and its derivative for a double pole, R = Q / (s - p)^r.
std::vector<Complex> poleCoefficients(const Complex& p, int r, const QPoly& t, const QPoly& q) {
  const std::vector<Complex> tq = derivativesAt(t, p, 2), qq = derivativesAt(q, p, static_cast<std::size_t>(r) + 2);
  if (r == 1) return {over(tq[0], qq[1])};
  // r = 2: R(p) = q2, R'(p) = q3
  const Complex& r0 = qq[2];
  const Complex& r1 = qq[3];
  Complex top = times(tq[1], r0), other = times(tq[0], r1);
  top.re -= other.re;
  top.im -= other.im;
  return {over(tq[0], r0), over(top, times(r0, r0))};
}

// Whether a and b agree to 2^-100 of b (or are both 0).
bool agree(const Complex& a, const Complex& b) {
  const mpf_class dr = a.re - b.re, di = a.im - b.im;
  mpf_class size = b.re * b.re + b.im * b.im;
  mpf_div_2exp(size.get_mpf_t(), size.get_mpf_t(), 200);
  return dr * dr + di * di <= size;
}

// The exact coefficient of every position. The sums cancel where a zero
// nearly meets the pole: the pole and its coefficients are taken again in
// twice the precision until two precisions agree on them (16384 bits at
// most). A coefficient still apart there is the residue of a 0.
Expansion exactExpansion(const ResponseExpansion& e, const QPoly& t, const QPoly& q) {
  Expansion x;
  const QPoly simple = squarefreePart(q);
  for (int k = 1; k <= e.poles.count;) {
    const int r = multiplicity(e.poles, k);
    Complex p = refine(simple, e.poles.pole[k].re, e.poles.pole[k].im);
    std::vector<Complex> c = poleCoefficients(p, r, t, q);
    std::vector<bool> apart;
    for (mp_bitcnt_t bits = 2 * kBits; bits <= 16384; bits *= 2) {
      const Complex finer = refine(simple, e.poles.pole[k].re, e.poles.pole[k].im, bits, &p);
      const std::vector<Complex> more = poleCoefficients(finer, r, t, q);
      bool same = partsAgree(p, finer);
      apart.clear();
      for (std::size_t i = 0; i < c.size(); ++i) {
        apart.push_back(!agree(c[i], more[i]) || (more[i].re == 0 && more[i].im == 0));
        same = same && agree(c[i], more[i]);
      }
      p = finer;
      c = more;
      if (same) break;
    }
    x.coefficients.insert(x.coefficients.end(), c.begin(), c.end());
    x.residue.insert(x.residue.end(), apart.begin(), apart.end());
    for (int i = 0; i < r; ++i) x.poles.push_back(p);
    k += r;
  }
  return x;
}

// Splits a term line at its texts: what is left are its numbers, in order.
std::vector<std::string> numbersOf(const std::string& line) {
  constexpr std::string_view texts[] = {" * t ) * COS ( ", " * t * EXP ( ", " * t * COS ( ", " * t   +   ",
                                        " * EXP ( ",       " * COS ( ",     " * t ) ",       " * t )",
                                        " * t ",           " )",            "--> "};
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    if (piece.find_first_not_of(' ') != std::string::npos) out.push_back(piece);
    piece.clear();
  };
  for (std::size_t i = 0; i < line.size();) {
    std::size_t matched = 0;
    for (std::string_view text : texts)
      if (line.compare(i, text.size(), text) == 0) {
        matched = text.size();
        break;
      }
    if (matched > 0) {
      flush();
      i += matched;
    } else {
      piece += line[i++];
    }
  }
  flush();
  return out;
}

void checkTerms(const ResponseExpansion& e, const Expansion& x, const QPoly& t, const QPoly& q, ResponseKind kind,
                Stats& stats) {
  const ExactPolynomial common = gcd(ExactPolynomial(t.begin(), t.end()), ExactPolynomial(q.begin(), q.end()));
  const std::vector<Record> records = termRecords(e);
  std::size_t line = 0;
  for (int k = 1; k <= e.poles.count;) {
    const TermShape shape = termShape(e.poles, k);
    const int pair = isPair(shape.pole) ? 2 : 1;
    for (int row = 0; row < (shape.doubled ? 2 : 1); ++row, ++line) {
      ASSERT_LT(line, records.size());
      const std::vector<std::string> numbers = numbersOf(records[line].text);
      const auto i = static_cast<std::size_t>(k - 1 + row);
      const Complex& pole = x.poles[i];
      Complex expected = x.coefficients[i];
      if (kind == ResponseKind::ZeroInput) expected = Complex{};
      std::string why;
      // A coefficient printed as exactly 0 is a mode the response does not
      // excite: its pole is a root of the common factor of T and Q.
      const std::optional<Printed> first = readField(numbers.at(0));
      ASSERT_TRUE(first) << records[line].text;
      // Or one that the arithmetic here leaves as rounding residue.
      if (first->digits == 0 && kind != ResponseKind::ZeroInput) {
        RootList r;
        bool found = x.residue[i];
        if (!found && exactDegree(common) >= 1 && accurateRoots(common, r) == RootStatus::Ok)
          for (int j = 0; j < r.count; ++j)
            found = found || std::abs(std::complex<double>(r.re[static_cast<std::size_t>(j)] - e.poles.pole[k].re,
                                                           r.im[static_cast<std::size_t>(j)] - e.poles.pole[k].im)) <=
                                 1e-12 * std::abs(std::complex<double>(e.poles.pole[k].re, e.poles.pole[k].im));
        EXPECT_TRUE(found) << "a term of 0 whose mode is excited: " << records[line].text << " for "
                           << expected.re.get_d() << " " << expected.im.get_d();
      } else if (pair == 1) {
        EXPECT_TRUE(printsExactly(numbers[0], expected.re, why)) << why << " in " << records[line].text;
      } else {
        mpf_class m2 = 4 * (expected.re * expected.re + expected.im * expected.im);
        EXPECT_TRUE(printsExactly(numbers[0], mpf_class(sqrt(m2)), why)) << why << " in " << records[line].text;
        const long double phase = std::atan2(wide(expected.im), wide(expected.re)) *
                                  180.0L / 3.14159265358979323846264338327950288L;
        if (m2 != 0 && std::fabs(std::fabs(phase) - 180.0L) > 1e-6L) {
          EXPECT_TRUE(printsExactly(numbers.back(), mpq_class(static_cast<double>(phase)), why, true))
              << "phase: " << why << " in " << records[line].text;
        }
      }
      // The pole's parts: sigma where the shape has an exponential, omega for a pair.
      const bool exponential = hasRealPart(shape.pole);
      std::size_t n = 1;
      if (exponential) {
        EXPECT_TRUE(printsExactly(numbers.at(n++), pole.re, why)) << "sigma: " << why;
      }
      if (pair == 2) {
        EXPECT_TRUE(printsExactly(numbers.at(n), pole.im, why)) << "omega: " << why;
      }
      ++stats.terms;
    }
    k += termAdvance(shape);
  }
}

// The samples of a plot against the exact expansion at each sample time,
// in extended precision.
void checkSamples(const ResponseExpansion& e, const Expansion& x, Stats& stats) {
  long double slowest = 0;
  for (const Complex& p : x.poles)
    if (p.re != 0 && (slowest == 0 || std::fabs(wide(p.re)) < slowest)) slowest = std::fabs(wide(p.re));
  // Five time constants of the slowest pole, as a typed end time (a 32-bit real).
  if (slowest == 0) return;
  const long double end = std::clamp(5 / slowest, 1e-40L, 1e38L);
  const TimeRun run{50, static_cast<double>(static_cast<float>(end))};
  TimePlotData plot;
  const TimeStatus status = sampleResponse(e, run, plot, [](int) {});
  // The coefficients in extended precision; the rounding residue of a 0 is
  // 0 (beside a growing exponential it is no number at all).
  std::vector<std::complex<long double>> coefficients;
  for (std::size_t i = 0; i < x.coefficients.size(); ++i)
    coefficients.emplace_back(x.residue[i] ? 0.0L : wide(x.coefficients[i].re),
                              x.residue[i] ? 0.0L : wide(x.coefficients[i].im));
  long double largest = 0;
  std::vector<long double> want, size;
  for (int s = 0; s <= run.pointCount; ++s) {
    const long double time = sampleTime(plot, s);  // the time the record's sample stands for
    std::complex<long double> y = 0;
    long double terms = 0;
    for (std::size_t i = 0; i < x.poles.size();) {
      const std::complex<long double> p(wide(x.poles[i].re), wide(x.poles[i].im));
      const bool two = i + 1 < x.poles.size() && mpf_class(x.poles[i + 1].re - x.poles[i].re) == 0 &&
                       mpf_class(x.poles[i + 1].im - x.poles[i].im) == 0;
      std::complex<long double> k = coefficients[i];
      if (two) k = k * time + coefficients[i + 1];
      // k e^(p t), the two sizes together: neither may leave the range alone.
      const std::complex<long double> term = k == 0.0L ? 0.0L : std::exp(p * time + std::log(k));
      y += term;
      // What a double holds of p t (its last bit, times the size of p t)
      // is what any double evaluation of the term may miss of it.
      terms += std::abs(term) * (1 + std::abs(p) * time * 1e3L);
      i += two ? 2 : 1;
    }
    want.push_back(y.real());
    size.push_back(terms);
    largest = std::max(largest, std::fabs(y.real()));
  }
  // Samples beyond 1e20 spoil the plot, and so do terms that a double does
  // not hold, whose sum it cannot take however small it is.
  long double terms = 0;
  for (long double t : size) terms = std::max(terms, t);
  if (status == TimeStatus::Overflow) {
    ++stats.overflows;
    EXPECT_TRUE(largest > 1e19L || !(terms < 1e300L)) << "an overflow where the response stays below it";
    return;
  }
  int wrong = 0, first = -1;
  for (int s = 0; s <= run.pointCount; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const long double got = plot.plotSamples[i];
    const long double tolerance = 1.2e-7L * std::fabs(want[i]) + 1e-12L * size[i] + 1e-40L;  // 1e-12: 2^-52 times 4500
    if (!(std::fabs(got - want[i]) <= tolerance) && wrong++ == 0) first = s;
    ++stats.samples;
  }
  EXPECT_EQ(wrong, 0) << "samples off the exact expansion, the first " << first << " at t = "
                      << run.tEnd * first / run.pointCount << ": "
                      << (first >= 0 ? plot.plotSamples[static_cast<std::size_t>(first)] : 0.0f) << " for "
                      << static_cast<double>(first >= 0 ? want[static_cast<std::size_t>(first)] : 0.0L);
}

std::string describe(const Circuit& c) {
  std::string out;
  for (const Dev& d : c.devs) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %d %d %.9g %.9g cont %d out %d\n", d.code, d.from, d.to, static_cast<double>(d.v1),
                  static_cast<double>(d.v2), d.cont, d.out);
    out += line;
  }
  return out + "output " + std::to_string(c.outDevice) + (c.outKind == 1 ? " V" : " I");
}

void checkTransientProgram(const Circuit& c, Stats& stats) {
  SCOPED_TRACE(describe(c));
  test::Mna mna;
  if (!test::buildMna(c.devs, c.nodes, c.outDevice, c.outKind, mna)) return;
  QPoly num, den;
  if (!test::oracleTransfer(mna, num, den) || test::degreeOf(den) < 1) return;
  DeviceList list = listOf(c);
  const test::ReactiveRun run(list, Program::TR);
  if (!run.ok) return;
  const ReactiveAnalysis& analysis = run.analysis;
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  // T / Q = (N / D) / s, its proper part.
  const ExactPolynomial q = product(ExactPolynomial(den.begin(), den.end()), ExactPolynomial{0, 1});
  ExactPolynomial whole, proper;
  divide(ExactPolynomial(num.begin(), num.end()), q, whole, proper);
  const QPoly t(proper.begin(), proper.end()), qq(q.begin(), q.end());
  for (ResponseKind kind : {ResponseKind::ZeroInput, ResponseKind::ZeroState, ResponseKind::Complete}) {
    SCOPED_TRACE(kind == ResponseKind::ZeroInput ? "zero input" : kind == ResponseKind::ZeroState ? "zero state" : "complete");
    ResponseExpansion e;
    const ResponseStatus status = expandResponse(analysis, step, kind, e);
    if (status == ResponseStatus::PoleBeyondRange) {
      ++stats.beyondRange;
      return;
    }
    ASSERT_EQ(status, ResponseStatus::Ok);
    if (highestMultiplicity(e.poles) > 2) return;  // printed as "More than a double pole"
    const Expansion x = exactExpansion(e, t, qq);
    checkTerms(e, x, t, qq, kind, stats);
    if (kind == ResponseKind::ZeroState) {
      ++stats.circuits;
      checkSamples(e, x, stats);
    }
  }
}

TEST(ExtremeProperty, TransferFunctionProgramPrintsTheExactValues) {
  std::mt19937 g(2323);
  Stats stats;
  for (int trial = 0; trial < 600 && stats.circuits < 240; ++trial) {
    const Circuit c = test::randomCircuit(g, 1 + trial % 10, false, kSources[trial % 3]);
    if (c.outDevice == 0) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    checkTransferProgram(c, stats);
  }
  std::printf("extreme transfer functions: %d circuits, %d printed numbers, %d gains, %d roots beyond the range\n",
              stats.circuits, stats.numbers, stats.gains, stats.beyondRange);
  EXPECT_GE(stats.circuits, 200);
}

TEST(ExtremeProperty, TransientProgramPrintsTheExactTerms) {
  std::mt19937 g(4545);
  Stats stats;
  for (int trial = 0; trial < 600 && stats.circuits < 160; ++trial) {
    const Circuit c = test::randomCircuit(g, 1 + trial % 9, true, kSources[trial % 3]);
    if (c.outDevice == 0) continue;
    SCOPED_TRACE("trial " + std::to_string(trial));
    checkTransientProgram(c, stats);
  }
  std::printf("extreme transient responses: %d circuits, %d terms, %d samples, %d overflows, %d beyond the range\n",
              stats.circuits, stats.terms, stats.samples, stats.overflows, stats.beyondRange);
  EXPECT_GE(stats.circuits, 120);
}

// Circuits of wider sweeps (other seeds, 1500 trials each) that once failed,
// checked the same way.
TEST(ExtremeProperty, CircuitsOfWiderSweeps) {
  struct Found {
    const char* what;
    Program program;
    Circuit circuit;
  };
  const Found found[] = {
      {"roots whose real parts (-4.7e-199) lie below what 512 bits resolve of their size", Program::TF,
       {{{"VS", 1, 0},
         {"CAP", 1, 2, 3.40282347e+38f},
         {"CAP", 2, 3, 6.18999989e-34f},
         {"CAP", 3, 4, 5.18999987e-31f},
         {"CAP", 4, 0, 5.16999989e-08f},
         {"RES", 1, 0, 2.37000006e+18f},
         {"IND", 4, 0, 2.93000007e+30f},
         {"CAP", 1, 3, 1.40129846e-45f},
         {"IND", 1, 2, 9.07000007e-13f},
         {"IND", 1, 2, 9.34000022e-15f},
         {"RES", 2, 3, 1.40129846e-45f},
         {"RES", 0, 4, 9.34000459e-40f},
         {"VCS", 0, 4, -4.37e-25f, 0, 4}},
        4, 7, 2}},
      {"a pair whose residue's squares underflow: 2 |K| printed as 0.00 for 0.980-189", Program::TR,
       {{{"VS", 1, 0},
         {"CAP", 1, 2, 9.50080359e-43f},
         {"IND", 2, 3, 3.20999997e-11f},
         {"RES", 3, 4, 1.05999961e-39f},
         {"IND", 4, 5, 4.69434986e-43f},
         {"CAP", 5, 6, 4.20389539e-45f},
         {"IND", 6, 0, 3.18000003e+28f},
         {"CAP", 3, 6, 1.04000001e+18f},
         {"RES", 0, 6, 1.17549435e-38f},
         {"CAP", 2, 3, 3.40282347e+38f},
         {"VVS", 3, 5, -5.03999983e-36f, 0, 10},
         {"RES", 3, 6, 1.69999995e-21f},
         {"RES", 4, 3, 1.40129846e-45f},
         {"VVS", 6, 5, -95900000.0f, 0, 7}},
        6, 7, 2}},
      {"a pair whose residue's square is the smallest subnormal: 0.445-161 for 0.422-161", Program::TR,
       {{{"VS", 1, 0},
         {"IND", 1, 2, 6.94999998e+22f},
         {"IND", 2, 3, 2.88999994e-26f},
         {"CAP", 3, 4, 5.06000001e+25f},
         {"IND", 4, 5, 6.55000013e-11f},
         {"CAP", 5, 6, 8.84999975e-25f},
         {"CAP", 6, 7, 6.82999996e+27f},
         {"CAP", 7, 0, 3.40282347e+38f},
         {"RES", 0, 7, 1.17549435e-38f},
         {"CCS", 0, 5, 1.38000013e-39f, 0, 9},
         {"RES", 4, 7, 3.40282347e+38f},
         {"VVS", 0, 5, -5.40999981e-35f, 0, 1}},
        7, 7, 1}},
      {"a real pole at -1e-46, printed as a constant: sampled as one too, over 2e36 s", Program::TR,
       {{{"VS", 1, 0},
         {"RES", 1, 2, 10000.0f},
         {"RES", 2, 3, 1.00000005e-18f},
         {"IND", 3, 0, 1.00000003e+26f},
         {"RES", 2, 3, 9.99999968e-21f},
         {"CCS", 3, 1, 1.00000002e+21f, 0, 5},
         {"CCS", 2, 3, 1000.0f, 0, 2}},
        3, 5, 2}},
      {"real poles at -6e-50 and +5e-51 beside -6e-46, sampled as constants", Program::TR,
       {{{"CS", 1, 0},
         {"CAP", 1, 2, 5.79999994e+37f},
         {"CAP", 2, 3, 3.41000008e-32f},
         {"RES", 3, 4, 5.69000016e+18f},
         {"CAP", 4, 0, 5.31000019e+13f},
         {"CCS", 2, 1, 3.17001739e-41f, 0, 4},
         {"IND", 3, 4, 54500000.0f},
         {"VCS", 1, 3, -2.85999994e-37f, 0, 3},
         {"VCS", 3, 4, -2.90999996e+37f, 0, 8},
         {"RES", 0, 1, 9.01000039e+25f},
         {"CAP", 1, 0, 1.73999994e+23f}},
        4, 4, 1}},
      {"a double imaginary pair, whose t * COS line the test did not read", Program::TR,
       {{{"CS", 1, 0},
         {"IND", 1, 2, 9.99999998e+18f},
         {"CAP", 2, 3, 1e-29f},
         {"CAP", 3, 0, 0.00999999978f},
         {"CAP", 1, 3, 9.99999984e+16f},
         {"CAP", 3, 0, 1.00000003e-22f},
         {"IND", 1, 3, 1.00000003e-27f}},
        3, 3, 1}},
      {"growing modes not excited, whose rounding residue made the test's samples NaN", Program::TR,
       {{{"VS", 1, 0},
         {"IND", 1, 2, 9.99999984e+17f},
         {"CAP", 2, 3, 9.99999975e-06f},
         {"CAP", 3, 4, 1e+10f},
         {"IND", 4, 5, 1e-28f},
         {"RES", 5, 0, 1000.0f},
         {"CAP", 4, 5, 1.00000005e-18f},
         {"VVS", 3, 0, 9.99999983e+12f, 0, 4},
         {"CCS", 3, 5, 9.99999983e+12f, 0, 6},
         {"RES", 3, 2, 0.00999999978f},
         {"RES", 0, 3, 9.99999972e-10f},
         {"CCS", 2, 1, 9.99999994e-09f, 0, 10}},
        5, 1, 1}},
  };
  Stats stats;
  for (const Found& f : found) {
    SCOPED_TRACE(f.what);
    if (f.program == Program::TF)
      checkTransferProgram(f.circuit, stats);
    else
      checkTransientProgram(f.circuit, stats);
  }
  EXPECT_EQ(stats.circuits, static_cast<int>(std::size(found)));
}

}  // namespace
}  // namespace zarb
