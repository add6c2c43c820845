/*
 * Builds response expansions pole by pole and compares the text of the resulting records,
 * character by character, with fixed lines. Records follow the order of the poles, and a conjugate
 * pair yields one record, taken from the member with positive imaginary part. The impulse comes
 * last, after a blank record.
 */
#include "tr/term_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarb {
namespace {

std::vector<std::string> texts(const std::vector<Record>& records) {
  std::vector<std::string> out;
  for (const Record& r : records) out.push_back(r.text);
  return out;
}

// The count is raised first, so entries start at index 1 and pole, flag and residue share one
// index. A double pole takes two calls in a row: the flagged entry for the t term, then the plain
// one.
void addPole(ResponseExpansion& e, ComplexValue pole, ComplexValue residue, bool flag = false) {
  const int k = ++e.poles.count;
  e.poles.pole[k] = pole;
  e.poles.doubleFlag[k] = flag;
  e.residues[k] = residue;
}

// Expected records printed by gfortran from the same layouts.
TEST(TermRecords, EveryShapeInItsLayout) {
  ResponseExpansion e;
  addPole(e, {-1000.0, 0.0}, {1.0, 0.3});                 // shape 2: only Re K
  // The residue has magnitude 0.25 and angle -45 degrees; the pair prints twice the magnitude,
  // 0.500.
  addPole(e, {-0.25, 2.5}, {0.25 * 0.70710678118654757, -0.25 * 0.70710678118654757}, true);  // shape 8
  addPole(e, {-0.25, 2.5}, {0.0, 1.0});
  addPole(e, {-0.25, -2.5}, {9.0, 9.0}, true);             // the conjugates are not printed
  addPole(e, {-0.25, -2.5}, {9.0, 9.0});
  addPole(e, {0.0, 3.0}, {-1.0, 0.0});                     // shape 3, phase 180
  addPole(e, {0.0, -3.0}, {-1.0, 0.0});
  addPole(e, {0.0, 0.0}, {0.0, 0.0}, true);                // shape 5
  // A real part of -0.0 must count as zero, so this prints as a constant without EXP.
  addPole(e, {-0.0, 0.0}, {-2.5, 0.0});
  e.impulse = true;
  e.k0 = -0.001;
  const std::vector<std::string> expected = {
      " -->  1.00     * EXP ( -.100E+04 * t ) ",
      " --> 0.500     * t * EXP ( -.250     * t ) * COS (  2.50     * t   +     -45.00 )",
      " -->  2.00     * EXP ( -.250     * t ) * COS (  2.50     * t   +      90.00 )",
      " -->  2.00     * COS (  3.00     * t   +     180.00 )",
      " -->  0.00     * t ",
      " --> -2.50    ",
      " ",
      " --> -.100E-02 times an impulse function",
  };
  EXPECT_EQ(texts(termRecords(e)), expected);
}

TEST(TermRecords, DoubleRealPoleAndZeroResidueOfAPair) {
  ResponseExpansion e;
  addPole(e, {-2.0, 0.0}, {3.0, 0.0}, true);
  addPole(e, {-2.0, 0.0}, {-0.5, 0.0});
  // A zero residue still gets its record, with amplitude 0.00 and phase 0.00.
  addPole(e, {-1.0, 1.0}, {0.0, 0.0});
  addPole(e, {-1.0, -1.0}, {0.0, 0.0});
  const std::vector<std::string> expected = {
      " -->  3.00     * t * EXP ( -2.00     * t )",
      " --> -.500     * EXP ( -2.00     * t ) ",
      " -->  0.00     * EXP ( -1.00     * t ) * COS (  1.00     * t   +       0.00 )",
  };
  EXPECT_EQ(texts(termRecords(e)), expected);
}

}  // namespace
}  // namespace zarb
