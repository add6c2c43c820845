#include "tr/response_terms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "core/console/session.h"
#include "core/exact/decimal.h"

#include "core/exact/accurate_roots.h"
#include "core/exact/pencil.h"
#include "core/exact/exact_polynomial.h"

namespace zarb {
namespace {

constexpr std::string_view kFailureText[] = {
    "",
    "Denominator polynomial could not be factored",
    "Numerator order too high",
    "More than a double pole",
    "Pole beyond the double-precision range",
    "Poles too close together for double precision",
};

constexpr std::string_view title(ResponseKind kind) {
  switch (kind) {
    case ResponseKind::ZeroInput: return " ZERO INPUT RESPONSE";
    case ResponseKind::ZeroState: return " ZERO STATE RESPONSE";
    case ResponseKind::Complete: break;
  }
  return " COMPLETE   RESPONSE";
}

// The input's transform U(s) = Un(s) / Ud(s) and its poles, from its kind
// and parameters as typed (each parameter its decimal): a step M / s, a ramp
// S / s^2, a cosine A cos(w t + phi) = (A cos(phi) s - A w sin(phi)) /
// (s^2 + w^2). The denominators are exact; the cosine's numerator is exact
// where phi is a multiple of 90 degrees, else its two coefficients are taken
// in double precision from the decimals.
struct InputTransform {
  ExactPolynomial un{1}, ud{1};
  int poleCount = 0;
  std::array<ComplexValue, 2> poles{};
};

InputTransform inputTransform(const InputFunction& input) {
  InputTransform u;
  const Decimal magnitude = typedDecimal(input.inputParam1);
  switch (input.inputKind) {
    case 2:
    case 3:
      u.un = trimmed({rational(magnitude)});
      u.ud = input.inputKind == 2 ? ExactPolynomial{0, 1} : ExactPolynomial{0, 0, 1};
      u.poleCount = input.inputKind - 1;
      return u;
    case 4: {
      const Decimal w = typedDecimal(input.inputParam2);
      const double a = nearestDouble(magnitude), omega = nearestDouble(w);
      const double degrees = typedValue(input.inputParam3);
      double c = 0.0, sn = 0.0;
      if (std::fmod(degrees, 90.0) == 0.0) {
        constexpr double kCos[] = {1.0, 0.0, -1.0, 0.0};
        const auto quarter = static_cast<std::size_t>(((static_cast<long long>(std::fmod(degrees / 90.0, 4.0)) % 4) + 4) % 4);
        c = kCos[quarter];
        sn = kCos[(quarter + 3) % 4];
      } else {
        const double phi = degrees * (std::numbers::pi / 180.0);
        c = std::cos(phi);
        sn = std::sin(phi);
      }
      u.un = trimmed({mpq_class(-(a * omega * sn)), rational(magnitude) * mpq_class(c)});
      u.ud = {rational(product(w, w)), 0, 1};
      u.poleCount = 2;
      u.poles = {ComplexValue{0.0, omega}, ComplexValue{0.0, -omega}};
      return u;
    }
    default: return u;
  }
}

// The pole nearest to z among 1 .. count.
int nearestPole(const PoleList& poles, ComplexValue z, const std::array<int, kPoleListCapacity + 1>& taken, int limit) {
  int best = 0;
  double distance = 0.0;
  for (int k = 1; k <= poles.count; ++k) {
    if (taken[static_cast<std::size_t>(k)] >= limit) continue;
    const double d = magnitude(poles.pole[k].re - z.re, poles.pole[k].im - z.im);
    if (best == 0 || d < distance) {
      best = k;
      distance = d;
    }
  }
  return best;
}

// The double poles p (first of each pair) at which the 1/(s-p) coefficient of
// P/Q is exactly 0. With Q = R^2 S, R square-free holding the double poles and
// S(p) != 0, and R = (s - p) R1 near p, that coefficient is the slope of
// P / (R1^2 S) at p, which vanishes iff P' R1 S - 2 P R1' S - P R1 S' does;
// at p, R1 = R' and 2 R1' = R'', so iff p is a root of
// W = R' (P' S - P S') - P R'' S, that is of gcd(R, W).
std::array<bool, kPoleListCapacity + 1> vanishingSlopes(const ExactPolynomial& p, const ExactPolynomial& q,
                                                        const ExactPolynomial& r, const PoleList& poles,
                                                        RootMemo& roots) {
  std::array<bool, kPoleListCapacity + 1> flat{};
  if (exactDegree(r) < 1) return flat;
  ExactPolynomial s, rest;
  divide(q, product(r, r), s, rest);
  const ExactPolynomial r1 = derivative(r), r2 = derivative(r1);
  const ExactPolynomial slope = sum(product(p, product(derivative(s), ExactPolynomial{-1})), product(derivative(p), s));
  const ExactPolynomial w = sum(product(r1, slope), product(ExactPolynomial{-1}, product(p, product(r2, s))));
  if (w.empty()) {
    flat.fill(true);
    return flat;
  }
  if (coprime(r, w)) return flat;
  RootList common;
  if (roots.roots(gcd(r, w), common) != RootStatus::Ok) return flat;
  for (int i = 0; i < common.count; ++i) {
    const ComplexValue z{common.re[static_cast<std::size_t>(i)], common.im[static_cast<std::size_t>(i)]};
    int best = 0;
    double distance = 0.0;
    for (int k = 1; k < poles.count; ++k) {
      if (!poles.doubleFlag[k]) continue;
      const double d = magnitude(poles.pole[k].re - z.re, poles.pole[k].im - z.im);
      if (best == 0 || d < distance) {
        best = k;
        distance = d;
      }
    }
    if (best != 0) flat[static_cast<std::size_t>(best)] = true;
  }
  return flat;
}

}  // namespace

std::string_view responseFailureText(ResponseStatus status) { return kFailureText[static_cast<std::size_t>(status)]; }

ResponseStatus expandResponse(const ReactiveAnalysis& a, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out) {
  ExpansionMemo memo;
  return expandResponse(a, input, kind, out, memo);
}

ResponseStatus expandResponse(const ReactiveAnalysis& a, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out, ExpansionMemo& expansions) {
  RootMemo& memo = expansions.roots;
  out = ResponseExpansion{};
  const ExactPolynomial& den = a.den;
  const int n = std::max(exactDegree(den), 0);

  RootList roots;
  if (n >= 1) {
    const RootStatus found = memo.roots(den, roots);
    if (found == RootStatus::BeyondRange) return ResponseStatus::PoleBeyondRange;
    if (found != RootStatus::Ok) return ResponseStatus::NotFactored;
  }
  PoleList& poles = out.poles;
  for (int k = 0; k < n; ++k) poles.pole[static_cast<std::size_t>(k + 1)] = {roots.re[k], roots.im[k]};
  const InputTransform u = inputTransform(input);
  for (std::size_t i = 0; i < 2; ++i) poles.pole[static_cast<std::size_t>(n) + 1 + i] = u.poles[i];

  // Y(s) = T(s) / Q(s), exactly: the zero-input part over D, the zero-state
  // part H Un / Ud, over D Ud together.
  const bool withInput = kind != ResponseKind::ZeroInput;
  const bool withState = kind != ResponseKind::ZeroState;
  poles.count = n + (withInput ? u.poleCount : 0);
  const ExactPolynomial ud = withInput ? u.ud : ExactPolynomial{1};
  ExactPolynomial total;
  if (withState) total = product(a.zeroInput, ud);
  if (withInput) total = sum(total, product(a.num, u.un));
  const ExactPolynomial q = product(den, ud);

  // The improper part: an impulse and its derivatives at t = 0.
  ExactPolynomial improper, proper;
  divide(total, q, improper, proper);
  out.improper = improper;
  if (!improper.empty() && improper[0] != 0) {
    out.impulse = true;
    out.k0 = ratioToDouble(improper[0]);
  }
  for (std::size_t i = 1; i < improper.size() && i <= out.derivative.size(); ++i) {
    out.derivative[i - 1] = ratioToDouble(improper[i]);
    if (improper[i] != 0) out.derivativeCount = static_cast<int>(i);
  }
  if (static_cast<int>(proper.size()) > static_cast<int>(Polynomial{}.size()))
    return ResponseStatus::NumeratorTooHigh;

  // Repeated poles, exactly: the square-free factors of Q. A root of the
  // factor of multiplicity r replaces the r poles nearest to it; the longest
  // runs go first, since their roots scatter the most.
  std::array<int, kPoleListCapacity + 1> taken{};
  ExactPolynomial doubled;  // the square-free polynomial of the double poles
  if (poles.count >= 2 && !squarefree(q)) {
    const std::vector<ExactPolynomial> factors = squarefreeFactors(q);
    for (std::size_t i = factors.size(); i-- > 1;) {
      if (factors[i].size() <= 1) continue;
      out.exactMultiplicity = std::max(out.exactMultiplicity, static_cast<int>(i) + 1);
      if (i == 1) doubled = factors[1];
      RootList repeated;
      if (memo.roots(factors[i], repeated) != RootStatus::Ok) return ResponseStatus::NotFactored;
      for (int r = 0; r < repeated.count; ++r) {
        const ComplexValue z{repeated.re[static_cast<std::size_t>(r)], repeated.im[static_cast<std::size_t>(r)]};
        for (std::size_t copy = 0; copy <= i; ++copy) {
          const int k = nearestPole(poles, z, taken, 1);
          if (k == 0) return ResponseStatus::NotFactored;
          poles.pole[k] = z;
          taken[static_cast<std::size_t>(k)] = 1;
        }
      }
    }
  }
  groupPoles(poles);

  // Exact zeros: a pole that is a root of the common factor of the proper
  // numerator and Q is a mode this response does not excite.
  std::array<int, kPoleListCapacity + 1> zeroMarks{};
  if (proper.empty()) {
    for (int k = 1; k <= poles.count; ++k) zeroMarks[static_cast<std::size_t>(k)] = 2;
  } else if (!coprime(proper, q)) {
    const ExactPolynomial g = gcd(proper, q);
    RootList common;
    if (exactDegree(g) >= 1 && memo.roots(g, common) == RootStatus::Ok) {
      std::array<int, kPoleListCapacity + 1> used{};
      for (int r = 0; r < common.count; ++r) {
        const ComplexValue z{common.re[static_cast<std::size_t>(r)], common.im[static_cast<std::size_t>(r)]};
        const int k = nearestPole(poles, z, used, 1);
        if (k == 0) continue;
        used[static_cast<std::size_t>(k)] = 1;
        ++zeroMarks[static_cast<std::size_t>(k)];
      }
    }
  }
  // A pole of multiplicity r that the common factor holds g times is one of
  // multiplicity r - g in Y: its coefficients of 1/(s-p)^r .. 1/(s-p)^(r-g+1),
  // the first g of its run, are 0. A double pole's 1/(s-p) coefficient is 0
  // also where its slope vanishes.
  const std::array<bool, kPoleListCapacity + 1> flatSlope = vanishingSlopes(proper, q, doubled, poles, memo);
  ZeroResidues zeros{};
  for (int k = 1; k <= poles.count;) {
    const int r = multiplicity(poles, k);
    int marks = 0;
    for (int i = 0; i < r; ++i) marks += zeroMarks[static_cast<std::size_t>(k + i)];
    for (int i = 0; i < std::min(marks, r); ++i) zeros[static_cast<std::size_t>(k + i)] = true;
    if (r == 2 && flatSlope[static_cast<std::size_t>(k)]) zeros[static_cast<std::size_t>(k) + 1] = true;
    k += r;
  }
  computeResidues(poles, proper, q, zeros, out.residues, &expansions.refinements);
  return ResponseStatus::Ok;
}

ResponseStatus runExpansion(Session& s, ResponseKind kind, ResponseExpansion& out) {
  TransientStorage& st = transientStorage(s);
  for (const ExpansionMemo::Entry& e : st.expansions.entries)
    if (e.kind == kind && e.input == s.input) {
      out = e.expansion;
      return e.status;
    }
  const ResponseStatus status = expandResponse(st.analysis, s.input, kind, out, st.expansions);
  st.expansions.entries.push_back({kind, s.input, status, out});
  return status;
}

TermsShown responseTerms(Session& s, ResponseKind kind) {
  Console& con = s.console;
  con.line("Please stand by ...");
  ResponseExpansion expansion;
  ResponseStatus status = runExpansion(s, kind, expansion);
  // The plot draws every pole; the printed layout has no shape beyond a double one.
  // Distinct poles that round to one double look like a multiple one: the
  // exact multiplicity tells the two apart.
  if (status == ResponseStatus::Ok && highestMultiplicity(expansion.poles) > 2)
    status = expansion.exactMultiplicity > 2 ? ResponseStatus::MoreThanDoublePole : ResponseStatus::PolesTooClose;
  if (status != ResponseStatus::Ok) {
    con.line(responseFailureText(status));
    return TermsShown::Failed;
  }
  con.setTextMode();
  con.record(title(kind));
  con.emptyLine();
  con.record(" The sum of the following terms --> ");
  con.record(" All functions are valid for t >= 0");
  con.record(" t in seconds, frequency in rad/sec, phase in degrees");
  con.emptyLine();
  for (const Record& r : termRecords(expansion)) con.show(r);
  con.setCursor(23, 1);
  con.prompt(" Press <RETURN> to continue ");
  con.readLine();
  return TermsShown::Shown;
}

}  // namespace zarb
