// The printed forms of formulas in the element symbols (plain text and
// LaTeX), the wrapping of long ones, the sheet and its LaTeX file, and the
// child process that holds a symbolic result to its time budget.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "symbolic/bounded_run.h"
#include "symbolic/formula_sheet.h"
#include "tests/unit/symbolic_test_support.h"

namespace zarb {
namespace {

// R2, R3, C4, C5 in device order, as a circuit would name them.
SymbolList someSymbols() {
  // The two strings are the names printed in text and in LaTeX. The expected forms follow the
  // order of this list, R before C, not the alphabet.
  return {{2, Field::Value1, "R2", "R_{2}", 1.0f, true},
          {3, Field::Value1, "R3", "R_{3}", 1.0f, true},
          {4, Field::Value1, "C4", "C_{4}", 1.0f, true},
          {5, Field::Value1, "C5", "C_{5}", 1.0f, true}};
}

// Brings the formula to one fraction and expands both halves. So 1/(R2+R3)^2 reaches the printer
// with the denominator R2^2 + 2*R2*R3 + R3^2, and a product such as C4*(R2+R3) arrives multiplied
// out, leaving the printer to find the common factor again.
Ratio ratioOf(const ElementValues& values, const std::string& formula) {
  GiNaC::parser read(values.table());
  // A name missing from the table then raises an error instead of quietly becoming a new symbol.
  read.strict = true;
  const GiNaC::ex nd = GiNaC::normal(read(formula)).numer_denom();
  return {GiNaC::expand(nd.op(0)), GiNaC::expand(nd.op(1))};
}

// The text and latex fields are compared character by character, so order, spacing and brackets
// all count here, unlike in the tests that compare formulas as algebra.
struct PrintCase {
  const char* formula;
  const char* text;
  const char* latex;
};

// A sum whose first term would be negative has its sign taken out in front: R3-R2 becomes -(R2 -
// R3). Common numbers and symbols come out too: 6*R2*C4^2+3*R3*C4 shares 3*C4.
const PrintCase kValues[] = {
    {"R2", "R2", "R_{2}"},
    {"-R2", "-R2", "-R_{2}"},
    {"1/R2", "1/R2", "\\frac{1}{R_{2}}"},
    {"R3+R2", "R2 + R3", "R_{2} + R_{3}"},
    {"(R2+R3)/(R2*R3*C4)", "(R2 + R3)/(R2*R3*C4)", "\\frac{R_{2} + R_{3}}{R_{2} R_{3} C_{4}}"},
    {"2*R2/(3*C4)", "2*R2/(3*C4)", "\\frac{2 R_{2}}{3 C_{4}}"},
    {"(R3-R2)/C4", "-(R2 - R3)/C4", "-\\frac{R_{2} - R_{3}}{C_{4}}"},
    {"C4*R2^2", "R2^2*C4", "R_{2}^{2} C_{4}"},
    {"1/(R2+R3)^2", "1/(R2^2 + 2*R2*R3 + R3^2)", "\\frac{1}{R_{2}^{2} + 2 R_{2} R_{3} + R_{3}^{2}}"},
    {"C4*(R2+R3)", "C4*(R2 + R3)", "C_{4} \\left(R_{2} + R_{3}\\right)"},
    {"6*R2*C4^2+3*R3*C4", "3*C4*(2*R2*C4 + R3)", "3 C_{4} \\left(2 R_{2} C_{4} + R_{3}\\right)"},
    {"R2*C4+R3*C4+R2*R3", "R2*R3 + R2*C4 + R3*C4", "R_{2} R_{3} + R_{2} C_{4} + R_{3} C_{4}"},
    {"0", "0", "0"},
    {"-3/4", "-3/4", "-\\frac{3}{4}"},
};

// outside * sqrt(inside), written "outside;inside".
const PrintCase kRoots[] = {
    {"1;4*R2^2/C4", "2*R2/sqrt(C4)", "\\frac{2 R_{2}}{\\sqrt{C_{4}}}"},
    {"1;R2/C4", "sqrt(R2/C4)", "\\sqrt{\\frac{R_{2}}{C_{4}}}"},
    {"1;1/(R2*C4)", "1/sqrt(R2*C4)", "\\frac{1}{\\sqrt{R_{2} C_{4}}}"},
    {"1;2", "sqrt(2)", "\\sqrt{2}"},
    {"1;9/4", "3/2", "\\frac{3}{2}"},
    {"R2*R3*C4/(R2+R3);1/(R2*R3*C4*C5)", "sqrt(R2*R3*C4/C5)/(R2 + R3)", "\\frac{\\sqrt{\\frac{R_{2} R_{3} C_{4}}{C_{5}}}}{R_{2} + R_{3}}"},
    {"1/R2;C4/(R2+R3)", "sqrt(C4/(R2 + R3))/R2", "\\frac{\\sqrt{\\frac{C_{4}}{R_{2} + R_{3}}}}{R_{2}}"},
    {"-2;R2", "-2*sqrt(R2)", "-2 \\sqrt{R_{2}}"},
    // The squares of the numbers come out, above and below.
    {"1;50000000", "5000*sqrt(2)", "5000 \\sqrt{2}"},
    {"1;1/50000000", "1/(5000*sqrt(2))", "\\frac{1}{5000 \\sqrt{2}}"},
    {"1;12/175", "2*sqrt(3/7)/5", "\\frac{2 \\sqrt{\\frac{3}{7}}}{5}"},
    {"3;2/9", "sqrt(2)", "\\sqrt{2}"},
    {"1;72*R2^3/C4", "6*R2*sqrt(2*R2/C4)", "6 R_{2} \\sqrt{\\frac{2 R_{2}}{C_{4}}}"},
    {"1;1000003*1000003*2", "1000003*sqrt(2)", "1000003 \\sqrt{2}"},
    {"1;1000003*1000033", "sqrt(1000036000099)", "\\sqrt{1000036000099}"},
    {"1;30", "sqrt(30)", "\\sqrt{30}"},
};

// Each case printed as a value (kValues) or as a square root (kRoots).
TEST(FormulaText, ValuesAsOneFractionAndSquareRootsWithTheSquaresOut) {
  const ElementValues values(someSymbols());
  const GiNaC::symbol s("s");
  const FormulaPrinter text(values, s, Notation::Text), latex(values, s, Notation::Latex);
  for (const bool root : {false, true}) {
    // The two tables differ in length and so in type; as spans they can be the two branches of one
    // conditional.
    for (const PrintCase& c : root ? std::span<const PrintCase>(kRoots) : std::span<const PrintCase>(kValues)) {
      SCOPED_TRACE(c.formula);
      const std::string formula = c.formula;
      const std::size_t split = formula.find(';');
      // Without a ";" the whole string is the value. In "3;2/9" the part after it, 2/9, goes under
      // the root and the 3 stays outside, giving 3*sqrt(2)/3 = sqrt(2).
      const Ratio r = ratioOf(values, formula.substr(split == std::string::npos ? 0 : split + 1));
      const Ratio outside = root ? ratioOf(values, formula.substr(0, split)) : Ratio{};
      // For 12/175 = (4*3)/(25*7) the squares 4 and 25 leave the root as 2/5, and 3/7 stays
      // inside.
      EXPECT_EQ(root ? text.squareRoot(outside, r) : text.value(r), c.text);
      EXPECT_EQ(root ? latex.squareRoot(outside, r) : latex.value(r), c.latex);
    }
  }
}

TEST(FormulaText, PolynomialsInSHighestPowerFirst) {
  const ElementValues values(someSymbols());
  const GiNaC::symbol s("s");
  const FormulaPrinter text(values, s, Notation::Text), latex(values, s, Notation::Latex);
  // The index is the power of s, so the constant comes first and the 1 belongs to s^3. The zero at
  // s^1 must leave no term in the print.
  const std::vector<Ratio> p = {ratioOf(values, "-1/(R2*C4)"), ratioOf(values, "0"), ratioOf(values, "2*R3"),
                                ratioOf(values, "1")};
  EXPECT_EQ(text.polynomial(p), "s^3 + 2*s^2*R3 - 1/(R2*C4)");
  EXPECT_EQ(latex.polynomial(p), "s^{3} + 2 s^{2} R_{3} - \\frac{1}{R_{2} C_{4}}");
  // No coefficients at all still print as a zero, not as an empty string.
  EXPECT_EQ(text.polynomial({}), "0");
  // A coefficient of -1 shows only as a sign, and the constant R2 + R3 needs no brackets because
  // nothing multiplies it.
  EXPECT_EQ(text.polynomial({ratioOf(values, "R2+R3"), ratioOf(values, "-1")}), "-s + R2 + R3");
}

TEST(FormulaSheet, LongFormulasWrapWithNothingLost) {
  std::string formula;
  for (int k = 1; k <= 40; ++k) formula += (k > 1 ? " + " : "") + std::string("R2*R3*C") + std::to_string(k);
  // This denominator has no spaces and is longer than a line, so it can only be wrapped by
  // breaking inside it.
  formula += "/(R5*R6*R7*R8*R9*R10*R11*R12*R13*R14*R15*R16*R17*R18*R19*R20*R21*R22*R23*R24*R25*R26*R27)";
  const std::string head = "D(s) = ";
  // The indent of 7 is the length of "D(s) = ", which lines up the following lines under the start
  // of the formula.
  const std::vector<std::string> lines = wrapText(head + formula, kSheetWidth, 7);
  ASSERT_GT(lines.size(), 5u);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), static_cast<std::size_t>(kSheetWidth));
    if (i > 0) {
      EXPECT_EQ(lines[i].substr(0, 7), "       ");
      const std::string rest = lines[i].substr(7);
      // A break before a sign uses up the space in front of it, so that space is put back; other
      // breaks in this formula drop nothing. The joined text then equals the input only if no
      // character was lost or doubled.
      joined += (rest[0] == '+' || rest[0] == '-' ? " " : "") + rest;
    } else {
      joined = lines[i];
    }
  }
  EXPECT_EQ(joined, head + formula);
  // A sum breaks before its signs while they fill the line fairly.
  EXPECT_EQ(lines[1].substr(7, 2), "+ ");
  // A list of values breaks between its items, never inside one.
  const std::string numbers = "As numbers: R2 = 10000, R3 = 10000, C4 = 1/50000000, C5 = 1/100000000, R7 = 2000";
  // The whole list is 80 characters, too long for one line, and the break falls after the comma
  // that ends the 70th.
  EXPECT_EQ(wrapText(numbers, kSheetWidth, 2),
            (std::vector<std::string>{"As numbers: R2 = 10000, R3 = 10000, C4 = 1/50000000, C5 = 1/100000000,",
                                      "  R7 = 2000"}));
  // A word longer than the line still comes whole, in pieces.
  const std::vector<std::string> number = wrapText(std::string(200, '7'), 79, 4);
  ASSERT_EQ(number.size(), 3u);
  // The first line holds up to 79 digits and each later one 75 after its indent, so 200 digits
  // need 79 + 75 + 46. The 8 taken off is the two indents.
  EXPECT_EQ(number[0].size() + number[1].size() + number[2].size() - 8, 200u);
}

TEST(FormulaSheet, ListingAndLatexFile) {
  FormulaSheet sheet;
  sheet.title = "TITLE";
  sheet.notes = {"a note"};
  // Each formula carries its name and its right side twice, plain and in LaTeX; the listing uses
  // the plain pair and the LaTeX file the other.
  sheet.formulas = {{"N(s)", "N(s)", "1/R2", "\\frac{1}{R_{2}}"},
                    {"w0", "\\omega_{0}", "1/sqrt(R2*C4)", "\\frac{1}{\\sqrt{R_{2} C_{4}}}", true}};
  EXPECT_EQ(sheetLines(sheet), (std::vector<std::string>{"TITLE", "", "a note", "", "N(s) = 1/R2", "",
                                                          "w0 = 1/sqrt(R2*C4)"}));
  EXPECT_EQ(sheetLatex(sheet), "% TITLE\n% a note\n\\begin{equation}\nN(s) = \\frac{1}{R_{2}}\n\\end{equation}\n"
                               "\\begin{equation}\n\\omega_{0} = \\frac{1}{\\sqrt{R_{2} C_{4}}}\n\\end{equation}\n");
}

TEST(BoundedRun, TheChildsSheetComesBack) {
  FormulaSheet sheet;
  sheet.title = "T";
  // The parent has to read while the child is still writing. If it first waited for the child to
  // end, the child would block on the full pipe and neither would go on.
  sheet.notes = {"one", std::string(70000, 'x')};  // more than one pipe's worth
  sheet.formulas = {{"a", "b", "c", "d", true}, {"e", "f", "g", "h", false}};
  const SheetResult r = computeWithinBudget([&](SymbolicBudget&) { return SheetResult{SymbolicStatus::Ok, sheet}; });
  ASSERT_EQ(r.status, SymbolicStatus::Ok);
  // The two renderings together cover the title, the notes and both forms of each name and
  // formula.
  EXPECT_EQ(sheetLatex(r.sheet), sheetLatex(sheet));
  EXPECT_EQ(sheetLines(r.sheet), sheetLines(sheet));
  // A result other than Ok has to come back as it is, even with an empty sheet.
  EXPECT_EQ(computeWithinBudget([](SymbolicBudget&) { return SheetResult{SymbolicStatus::Singular, {}}; }).status,
            SymbolicStatus::Singular);
}

TEST(BoundedRun, AChildStillRunningAtTheDeadlineIsStopped) {
  SymbolicLimits limits;
  limits.seconds = 0.3;
  const auto start = std::chrono::steady_clock::now();
  const SheetResult r = computeWithinBudget(
      [](SymbolicBudget&) -> SheetResult {
        // The loop never looks at its budget, so only a stop from outside can end it.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // as a GiNaC call that does not end
      },
      limits);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, SymbolicStatus::OverBudget);
  // The limit is 0.3 s and one sleep lasts at least 1 s, so staying under 1 s shows that the child
  // was stopped in the middle of a sleep.
  EXPECT_LT(took, 1.0);
  // An exception thrown in the computation becomes a Failed status and does not reach the caller.
  EXPECT_EQ(computeWithinBudget([](SymbolicBudget&) -> SheetResult { throw std::runtime_error("pole"); }).status,
            SymbolicStatus::Failed);
}

}  // namespace
}  // namespace zarb
