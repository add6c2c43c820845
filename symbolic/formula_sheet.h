// A page of formulas as text: a title, notes, and formulas each in plain
// text and LaTeX; the lines shown and listed (wrapped at 80 columns) and the
// LaTeX file (one equation per formula).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarb {

struct FormulaSheet {
  struct Formula {
    std::string label;       // "D(s)"
    std::string latexLabel;  // "D(s)", "\\omega_{0}"
    std::string text;
    std::string latex;
    bool gap = false;        // a blank line before it
  };
  std::string title;
  std::vector<std::string> notes;  // lines under the title, in both files as well
  std::vector<Formula> formulas;
};

inline constexpr int kSheetWidth = 79;  // columns a line may fill

// The text broken into lines of at most width columns: before a sign of a
// sum, else at a blank (none beside an "=": "R7 = 2000" stays whole), where
// that leaves a fair part of the line filled,
// else after a "*" or before a "/", else at the width; the lines after the
// first are indented by indent.
std::vector<std::string> wrapText(std::string_view text, int width, int indent);

// The sheet's lines in blocks that a page break should not split: the title
// with the notes, then each formula (with its blank line before it).
std::vector<std::vector<std::string>> sheetBlocks(const FormulaSheet& sheet);
std::vector<std::string> sheetLines(const FormulaSheet& sheet);

// The LaTeX file: the title and notes as comments, then one equation per formula.
std::string sheetLatex(const FormulaSheet& sheet);

}  // namespace zarb
