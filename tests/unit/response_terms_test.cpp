#include "tr/response_terms.h"

#include <gtest/gtest.h>

namespace zarb {
namespace {

// n integrators in a chain, x1' = u, x(k+1)' = x(k), all poles at s = 0; the
// output is c x + d u.
TransientRun integrators(int n, double d) {
  TransientRun run;
  StateModel& m = run.model;
  m.order = n;
  m.b[1] = 1.0;
  for (int k = 2; k <= n; ++k) m.a[k][k - 1] = 1.0;
  m.c[n] = 1.0;
  m.d = d;
  ReactiveReport report;
  EXPECT_TRUE(computeTransferFunction(m, Program::TR, run.tf, run.terms, report));
  return run;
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

// The checks run in order: factoring, the numerator's degree, the poles.
TEST(ExpandResponse, FailuresInTheirOrder) {
  ResponseExpansion e;
  const InputFunction step = stepInput();
  EXPECT_EQ(expandResponse(integrators(0, 1.0), step, ResponseKind::ZeroState, e), ResponseStatus::NotFactored);
  // Six poles at the origin and, with d = 1, a numerator s^6 times the step's.
  EXPECT_EQ(expandResponse(integrators(6, 1.0), step, ResponseKind::ZeroState, e), ResponseStatus::NumeratorTooHigh);
  EXPECT_EQ(expandResponse(integrators(6, 0.0), step, ResponseKind::ZeroState, e), ResponseStatus::MoreThanDoublePole);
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

// The samples of a plot have no printed layout to fit: a numerator of degree 6
// is expanded, and a circuit without poles of its own responds as its input.
TEST(ExpandResponse, SamplesHaveNoPrintedLimits) {
  ResponseExpansion e;
  const InputFunction step = stepInput();
  // Seven decoupled states x' = -k x from x = 1, all in the output: the
  // zero-input numerator has degree 6, the response is the sum of e^(-k t).
  TransientRun seven;
  seven.model.order = 7;
  for (int k = 1; k <= 7; ++k) {
    seven.model.a[k][k] = -k;
    seven.model.x0[k] = seven.model.c[k] = 1.0;
  }
  ReactiveReport report;
  ASSERT_TRUE(computeTransferFunction(seven.model, Program::TR, seven.tf, seven.terms, report));
  EXPECT_EQ(expandResponse(seven, step, ResponseKind::ZeroInput, e), ResponseStatus::NumeratorTooHigh);
  ASSERT_EQ(expandResponse(seven, step, ResponseKind::ZeroInput, e, ExpansionUse::Samples), ResponseStatus::Ok);
  ASSERT_EQ(e.poles.count, 7);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_NEAR(e.residues[k].re, 1.0, 1e-9) << "pole " << e.poles.pole[k].re;
    EXPECT_NEAR(e.residues[k].im, 0.0, 1e-12);
  }
  // Order 0 with d = 2 under the step: the constant 2.
  ASSERT_EQ(expandResponse(integrators(0, 2.0), step, ResponseKind::ZeroState, e, ExpansionUse::Samples),
            ResponseStatus::Ok);
  ASSERT_EQ(e.poles.count, 1);
  EXPECT_EQ(e.residues[1].re, 2.0);
  // Under an impulse: the impulse term alone.
  ASSERT_EQ(expandResponse(integrators(0, 2.0), InputFunction{}, ResponseKind::Complete, e, ExpansionUse::Samples),
            ResponseStatus::Ok);
  EXPECT_EQ(e.poles.count, 0);
  EXPECT_TRUE(e.impulse);
  EXPECT_EQ(e.k0, 2.0);
}


}  // namespace
}  // namespace zarb
