#include "tr/response_terms.h"

#include <array>
#include <string_view>

#include "core/console/session.h"
#include "reactive/polynomial_roots.h"

namespace zarb {
namespace {

constexpr std::string_view kFailureText[] = {
    "",
    "Denominator polynomial could not be factored",
    "Numerator order too high",
    "More than a double pole",
};

constexpr std::string_view title(ResponseKind kind) {
  switch (kind) {
    case ResponseKind::ZeroInput: return " ZERO INPUT RESPONSE";
    case ResponseKind::ZeroState: return " ZERO STATE RESPONSE";
    case ResponseKind::Complete: break;
  }
  return " COMPLETE   RESPONSE";
}

Quadratic widened(const std::array<float, 3>& q) { return {q[0], q[1], q[2]}; }

// Ud(s) as the product of (s - p) over the input's poles, in double
// precision: the record's single-precision w^2 of a cosine would not vanish
// at its own poles +-jw, and the complete response would gain two terms of
// rounding residue.
Quadratic inputDenominator(const InputFunction& input) {
  Quadratic q{1.0, 0.0, 0.0};
  for (int k = 0; k < input.inputPoleCount && k < 2; ++k) {
    const ComplexPair p = input.inputPoles[static_cast<std::size_t>(k)];
    if (p.im != 0.0f && k == 0 && input.inputPoleCount == 2) {  // a conjugate pair
      const double re = p.re, im = p.im;
      return {re * re + im * im, -2.0 * re, 1.0};
    }
    q = {-double{p.re} * q[0], q[0] - double{p.re} * q[1], q[1]};
  }
  return q;
}

}  // namespace

std::string_view responseFailureText(ResponseStatus status) { return kFailureText[static_cast<std::size_t>(status)]; }

ResponseStatus expandResponse(const TransientRun& run, const InputFunction& input, ResponseKind kind,
                              ResponseExpansion& out, ExpansionUse use) {
  out = ResponseExpansion{};
  const StateModel& model = run.model;
  const int n = model.order;
  const Polynomial& den = run.tf.den;

  RootList roots;
  const bool inputAlone = n == 0 && use == ExpansionUse::Samples;
  if (!inputAlone && polynomialRoots(den, n, roots) != RootStatus::Ok) return ResponseStatus::NotFactored;
  PoleList& poles = out.poles;
  for (int k = 0; k < n; ++k) poles.pole[static_cast<std::size_t>(k + 1)] = {roots.re[k], roots.im[k]};
  for (std::size_t i = 0; i < 2; ++i)
    poles.pole[static_cast<std::size_t>(n) + 1 + i] = {input.inputPoles[i].re, input.inputPoles[i].im};

  ResponsePolynomial zeroInput{};
  ResponsePolynomial zeroState{};
  const bool withInput = kind != ResponseKind::ZeroInput;
  const bool withState = kind != ResponseKind::ZeroState;
  poles.count = n + (withInput ? input.inputPoleCount : 0);
  if (withState) zeroInput = numeratorPolynomial(model, run.tf, run.terms, model.x0, 0.0);
  if (withInput) {
    zeroState = numeratorPolynomial(model, run.tf, run.terms, model.b, model.d);
    multiplyQuadratic(zeroState, widened(input.inputNumerator));
  }
  // Over the common denominator D(s) Ud(s).
  if (kind == ResponseKind::Complete) multiplyQuadratic(zeroInput, inputDenominator(input));
  ResponsePolynomial numerator{};
  for (std::size_t i = 0; i < numerator.size(); ++i) numerator[i] = zeroInput[i] + zeroState[i];

  // The improper part, an impulse in the response: only an impulse input
  // with d not 0 reaches degree m, and then D(m) = 1.
  const auto m = static_cast<std::size_t>(poles.count);
  if (numerator[m] != 0.0 && den[m] != 0.0) {
    out.impulse = true;
    out.k0 = numerator[m] / den[m];
    for (std::size_t i = 0; i <= m; ++i) numerator[i] -= out.k0 * den[i];
  }
  for (std::size_t i = 6; i < numerator.size() && use == ExpansionUse::Terms; ++i)
    if (numerator[i] != 0.0) return ResponseStatus::NumeratorTooHigh;
  joinDoubleRoots(poles, n);
  if (!groupPoles(poles)) return ResponseStatus::MoreThanDoublePole;
  computeResidues(poles, numerator, out.residues);
  return ResponseStatus::Ok;
}

int responseTerms(Session& s, ResponseKind kind) {
  Console& con = s.console;
  con.line("Please stand by ...");
  ResponseExpansion expansion;
  const ResponseStatus status = expandResponse(transientStorage(s).run, s.input, kind, expansion);
  if (status != ResponseStatus::Ok) {
    con.line(responseFailureText(status));
    return 1;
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
  return 0;
}

}  // namespace zarb
