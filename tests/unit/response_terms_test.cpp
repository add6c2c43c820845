#include "tr/response_terms.h"

#include <gtest/gtest.h>

namespace zarb {
namespace {

// n integrators in a chain, x1' = u, x(k+1)' = x(k), all poles at s = 0; the
// output is c x + d u.
ReactiveAnalysis integrators(int n, double d) {
  StateModel m;
  m.order = n;
  m.b[1] = 1.0;
  for (int k = 2; k <= n; ++k) m.a[k][k - 1] = 1.0;
  m.c[n] = 1.0;
  m.d = d;
  ReactiveAnalysis analysis;
  EXPECT_TRUE(analyseStateModel(m, analysis));
  return analysis;
}

InputFunction stepInput() {
  InputFunction f;
  f.inputKind = 2;
  f.inputParam1 = 1.0f;
  f.inputPoleCount = 1;
  f.inputNumerator = {1.0f, 0.0f, 0.0f};
  f.inputDenominator = {0.0f, 1.0f, 0.0f};
  return f;
}

// A resistive circuit has a response too; repeated poles of any
// multiplicity are expanded.
TEST(ExpandResponse, RepeatedPoles) {
  ResponseExpansion e;
  const InputFunction step = stepInput();
  ASSERT_EQ(expandResponse(integrators(0, 1.0), step, ResponseKind::ZeroState, e), ResponseStatus::Ok);
  ASSERT_EQ(e.poles.count, 1);
  EXPECT_EQ(e.residues[1].re, 1.0);
  // Six integrators and the step: (1 + d s^6) / s^7, that is t^6/720 + d.
  for (double d : {1.0, 0.0}) {
    ASSERT_EQ(expandResponse(integrators(6, d), step, ResponseKind::ZeroState, e), ResponseStatus::Ok);
    ASSERT_EQ(e.poles.count, 7);
    EXPECT_EQ(highestMultiplicity(e.poles), 7);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(e.residues[k].re, k == 1 ? 1.0 : k == 7 ? d : 0.0) << k;
  }
  // One integrator and the step: a double pole, 1/s^2 = t.
  ASSERT_EQ(expandResponse(integrators(1, 0.0), step, ResponseKind::ZeroState, e), ResponseStatus::Ok);
  ASSERT_EQ(e.poles.count, 2);
  EXPECT_TRUE(e.poles.doubleFlag[1]);
  EXPECT_DOUBLE_EQ(e.residues[1].re, 1.0);
  EXPECT_EQ(e.residues[2].re, 0.0);
  // Zero input ignores the input's poles.
  ASSERT_EQ(expandResponse(integrators(1, 0.0), step, ResponseKind::ZeroInput, e), ResponseStatus::Ok);
  EXPECT_EQ(e.poles.count, 1);
}

// An impulse into a circuit with d not 0: K0 = d, and what is left has a
// degree below n.
TEST(ExpandResponse, ImproperPartIsTheImpulseTerm) {
  ResponseExpansion e;
  ASSERT_EQ(expandResponse(integrators(1, 2.5), InputFunction{}, ResponseKind::Complete, e), ResponseStatus::Ok);
  EXPECT_TRUE(e.impulse);
  EXPECT_EQ(e.k0, 2.5);
  EXPECT_DOUBLE_EQ(e.residues[1].re, 1.0);  // 1/s: the integrator's step
}

// s^2 / (s + 1) under an impulse: s - 1 + 1/(s + 1), the derivative of an
// impulse, an impulse of -1 and exp(-t).
TEST(ExpandResponse, DerivativeOfTheImpulse) {
  ReactiveAnalysis run;
  run.den = {1, 1};
  run.num = {0, 0, 1};
  run.zeroInput = {};
  ResponseExpansion e;
  ASSERT_EQ(expandResponse(run, InputFunction{}, ResponseKind::ZeroState, e), ResponseStatus::Ok);
  EXPECT_TRUE(e.impulse);
  EXPECT_EQ(e.k0, -1.0);
  ASSERT_EQ(e.derivativeCount, 1);
  EXPECT_EQ(e.derivative[0], 1.0);
  ASSERT_EQ(e.poles.count, 1);
  EXPECT_EQ(e.residues[1].re, 1.0);
}

}  // namespace
}  // namespace zarb
