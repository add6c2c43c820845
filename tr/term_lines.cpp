#include "tr/term_lines.h"

#include <array>
#include <string_view>

#include "core/console/printable.h"

namespace zarb {
namespace {

// One printed line of a term: its layout and its items in order, each a
// letter: K the real part of the residue, M twice its magnitude, p its angle
// in degrees, s and w the real and imaginary parts of the pole.
struct TermLine {
  std::string_view format;
  std::string_view items;
};

struct TermShapeLines {
  TermLine first;   // with the residue of the term's first pole
  TermLine second;  // double poles: with the residue of the next pole
};

constexpr TermLine kConstant{"(1X, '--> ', G9.3 )", "K"};
constexpr TermLine kExponential{"(1X, '--> ', G9.3, ' * EXP ( ', G9.3, ' * t ) ' )", "Ks"};
constexpr TermLine kCosine{"(1X, '--> ', G9.3, ' * COS ( ', G9.3, ' * t   +   ', F8.2, ' )')", "Mwp"};
constexpr TermLine kDampedCosine{
    "(1X, '--> ', G9.3, ' * EXP ( ', G9.3, ' * t ) * COS ( ', G9.3, ' * t   +   ', F8.2, ' )')", "Mswp"};

// By the term's shape: simple terms then double ones, each in the order of PoleClass.
constexpr std::array<std::array<TermShapeLines, 4>, 2> kShapes{{
    {{{kConstant, {}}, {kExponential, {}}, {kCosine, {}}, {kDampedCosine, {}}}},
    {{{{"(1X, '--> ', G9.3, ' * t ' )", "K"}, kConstant},
      {{"(1X, '--> ', G9.3, ' * t * EXP ( ', G9.3, ' * t )' )", "Ks"}, kExponential},
      {{"(1X, '--> ', G9.3, ' * t * COS ( ', G9.3, ' * t   +   ', F8.2, ' )')", "Mwp"}, kCosine},
      {{"(1X, '--> ', G9.3, ' * t * EXP ( ', G9.3, ' * t ) * COS ( ', G9.3, ' * t   +   ', F8.2, ' )')", "Mswp"},
       kDampedCosine}}},
}};

const TermShapeLines& linesOf(TermShape shape) {
  return kShapes[shape.doubled ? 1 : 0][static_cast<std::size_t>(shape.pole)];
}

// A residue's items print from its value and binary exponent: beyond the
// double range by their own digits.
Record termRecord(const TermLine& line, const Residue& residue, ComplexValue pole) {
  std::array<FormatItem, 4> items{};
  std::size_t count = 0;
  for (char item : line.items) {
    FormatItem v;
    switch (item) {
      case 'K': v = printable(residue.re, residue.exponent); break;
      case 'M': v = printable(magnitude(residue.re, residue.im), residue.exponent + 1); break;  // 2 |K|
      case 'p': v = phaseDegrees(residue.re, residue.im); break;
      case 's': v = pole.re; break;
      default: v = pole.im; break;
    }
    items[count++] = v;
  }
  return formatRecord(line.format, std::span<const FormatItem>(items.data(), count));
}

// The weight of the k-th derivative of the impulse (k0 for k = 0).
FormatItem weight(const ResponseExpansion& e, int k) {
  const auto i = static_cast<std::size_t>(k);
  if (i < e.improper.size()) return printable(e.improper[i]);
  return k == 0 ? e.k0 : e.derivative[static_cast<std::size_t>(k - 1)];
}

}  // namespace

std::vector<Record> termRecords(const ResponseExpansion& e) {
  std::vector<Record> out;
  const int m = e.poles.count;
  for (int k = 1; k <= m;) {
    const TermShape shape = termShape(e.poles, k);
    const TermShapeLines& lines = linesOf(shape);
    const ComplexValue pole = e.poles.pole[k];
    out.push_back(termRecord(lines.first, e.residues[k], pole));
    if (!lines.second.format.empty()) out.push_back(termRecord(lines.second, e.residues[k + 1], pole));
    k += termAdvance(shape);
  }
  // A response without poles or impulse (a resistive circuit at rest) is 0.
  if (m == 0 && !e.impulse && e.derivativeCount == 0) out.push_back(termRecord(kConstant, {}, {}));
  if (e.impulse || e.derivativeCount > 0) out.push_back(Record{" ", false});
  if (e.impulse) out.push_back(formatRecord("(1X, '--> ', G9.3, ' times an impulse function' )", {weight(e, 0)}));
  for (int k = 1; k <= e.derivativeCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (i < e.improper.size() ? e.improper[i] == 0 : e.derivative[i - 1] == 0.0) continue;
    if (k == 1)
      out.push_back(formatRecord("(1X, '--> ', G9.3, ' times the derivative of an impulse function' )", {weight(e, k)}));
    else
      out.push_back(formatRecord("(1X, '--> ', G9.3, ' times derivative ', I1, ' of an impulse function' )",
                                 {weight(e, k), static_cast<long long>(k)}));
  }
  return out;
}

}  // namespace zarb
