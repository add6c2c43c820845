// Circuits whose values reach the ends of the 32-bit range: their
// polynomials have coefficients far beyond what a double holds, and the root
// path must still end, with roots or a status, and never feed a value that is
// not a number to the exact decisions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/exact/accurate_roots.h"
#include "core/exact/exact_polynomial.h"
#include "tests/unit/reactive_circuit.h"
#include "core/console/printable.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

using test::Dev;

// An RC ladder of the given sections, every R and C of one value.
std::vector<Dev> ladder(int sections, float r, float c) {
  std::vector<Dev> devs{{"VS", 1, 0}};
  for (int k = 1; k <= sections; ++k) {
    devs.push_back({"RES", k, k + 1, r});
    devs.push_back({"CAP", k + 1, 0, c});
  }
  return devs;
}

struct Reproducer {
  const char* what;
  std::vector<Dev> devs;
  int output;
};

std::vector<Reproducer> reproducers() {
  std::vector<Reproducer> out;
  // The balancing of the companion matrix ran forever on an infinite entry.
  out.push_back({"four sections of 1e-45", ladder(4, 1e-45f, 1e-45f), 9});
  out.push_back({"ten sections of 1e-16", ladder(10, 1e-16f, 1e-16f), 21});
  // A candidate that was not a number reached the conversion to a rational.
  out.push_back({"mixed decades",
                 {{"VS", 1, 0},
                  {"CAP", 2, 1, 1e-22f},
                  {"RES", 3, 2, 1e-28f},
                  {"RES", 4, 1, 1e-15f},
                  {"IND", 1, 3, 1e-29f},
                  {"CAP", 3, 4, 1e-6f},
                  {"CAP", 3, 1, 1e-25f},
                  {"RES", 3, 1, 1e14f}},
                 8});
  std::vector<Dev> alternating{{"VS", 1, 0}};
  for (int k = 1; k <= 5; ++k) {
    const bool odd = k % 2 == 1;
    alternating.push_back({"RES", k, k + 1, odd ? 1.4e-45f : 3.4e38f});
    alternating.push_back({"CAP", k + 1, 0, odd ? 3.4e38f : 1.4e-45f});
  }
  out.push_back({"alternating 1.4e-45 and 3.4e38", alternating, 11});
  return out;
}

bool finite(const RootList& r) {
  for (int i = 0; i < r.count; ++i)
    if (!std::isfinite(r.re[static_cast<std::size_t>(i)]) || !std::isfinite(r.im[static_cast<std::size_t>(i)]))
      return false;
  return true;
}

TEST(ExtremeRoots, ReproducersEndWithRootsOrAStatus) {
  for (const Reproducer& c : reproducers()) {
    for (Program program : {Program::TF, Program::TR}) {
      DeviceList list = test::reactiveList(c.devs, c.output, test::kVoltage);
      test::ReactiveRun run(list, program);
      if (!run.ok) continue;  // the transient program takes nine states at most
      RootList poles;
      const RootStatus status = accurateRoots(run.analysis.den, poles);
      EXPECT_TRUE(status == RootStatus::Ok || status == RootStatus::NoConvergence) << c.what;
      if (status == RootStatus::Ok) {
        EXPECT_TRUE(finite(poles)) << c.what;
      }
      if (program != Program::TR) continue;
      InputFunction step;
      setPowerInput(step, 2, 1.0f);
      ResponseExpansion e;
      expandResponse(run.analysis, step, ResponseKind::Complete, e);
    }
  }
}

// Distinct poles closer together than the doubles tell apart (sections of
// 1.4e-45 and 3.4e38 ohms and farads, coupled ever so weakly) round to one
// double: the grouping sees a run of them, the exact multiplicity says they
// are simple, and the printed terms say which it is.
TEST(ExtremeRoots, DistinctPolesThatRoundToOneDouble) {
  std::vector<Dev> devs{{"VS", 1, 0}};
  for (int k = 1; k <= 9; ++k) {
    const bool odd = k % 2 == 1;
    devs.push_back({"RES", k, k + 1, odd ? 1.4e-45f : 3.4e38f});
    devs.push_back({"CAP", k + 1, 0, odd ? 3.4e38f : 1.4e-45f});
  }
  DeviceList list = test::reactiveList(devs, 19, test::kVoltage);
  test::ReactiveRun run(list, Program::TR);
  ASSERT_TRUE(run.ok);
  EXPECT_TRUE(squarefree(run.analysis.den));
  InputFunction step;
  setPowerInput(step, 2, 1.0f);
  ResponseExpansion e;
  ASSERT_EQ(expandResponse(run.analysis, step, ResponseKind::Complete, e), ResponseStatus::Ok);
  EXPECT_GT(highestMultiplicity(e.poles), 2);
  EXPECT_EQ(e.exactMultiplicity, 1);
}

// An impulse whose weight no double holds (nine gains of 3.4e38 in a row):
// the term prints its digits and the plot's label too, never Infinity.
TEST(ExtremeRoots, ImpulseWeightBeyondTheDoubleRange) {
  std::vector<Dev> devs{{"VS", 1, 0}};
  for (int k = 1; k <= 9; ++k) devs.push_back({"VVS", k + 1, 0, 3.4e38f, 0.0f, k});
  devs.push_back({"CAP", 10, 0, 1.0f});
  devs.push_back({"RES", 10, 0, 1.0f});
  DeviceList list = test::reactiveList(devs, 11, test::kVoltage);
  test::ReactiveRun run(list, Program::TR);
  ASSERT_TRUE(run.ok);
  InputFunction impulse;
  setUnitImpulse(impulse);
  ResponseExpansion e;
  ASSERT_EQ(expandResponse(run.analysis, impulse, ResponseKind::Complete, e), ResponseStatus::Ok);
  const std::vector<Record> lines = termRecords(e);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, " --> 0.607+347 times an impulse function");
  TimePlotData plot;
  sampleResponse(e, TimeRun{50, 1.0}, plot, [](int) {});
  ASSERT_TRUE(plot.impulseWeight);
  EXPECT_EQ(formatRecord("(1P,E9.2)", {printable(*plot.impulseWeight, plot.impulseWeightExponent)}).text, " 6.07+346");
}

}  // namespace
}  // namespace zarb
