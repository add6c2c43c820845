/*
 * Lays a sheet of formulas out as lines of limited width and as LaTeX source. sheetLines flattens
 * what sheetBlocks builds, and sheetBlocks passes each note and formula through wrapText, which
 * asks breakAt for one cut at a time. sheetLatex works from the sheet directly and wraps nothing.
 * No state is kept between calls.
 */
#include "symbolic/formula_sheet.h"

#include <algorithm>

namespace zarb {
namespace {

// Where the line that may hold limit characters ends (wrapText).
std::size_t breakAt(std::string_view text, std::size_t limit) {
  std::size_t sum = 0, space = 0, product = 0;
  for (std::size_t i = 1; i < text.size() && i <= limit; ++i) {
    if (text[i] == ' ' && i + 2 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') && text[i + 2] == ' ')
      sum = i;
    else if (text[i] == ' ' && text[i - 1] != '=' && (i + 1 == text.size() || text[i + 1] != '='))
      space = i;  // never inside "NAME = value"
    else if (text[i - 1] == '*' || text[i] == '/')
      product = i;
  }
  // A sign or blank in the first third is passed over because it would leave a short line: with
  // limit 79, a sign counts from position 27 on. Without a product break, the last return still
  // prefers such an early one to cutting at limit.
  if (sum > limit / 3) return sum;
  if (space > limit / 3) return space;
  if (product > 0) return product;
  return sum > 0 ? sum : space > 0 ? space : limit;
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, int width, int indent) {
  std::vector<std::string> lines;
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  std::size_t room = static_cast<std::size_t>(width);
  // Each cut must be above 0 for the text to shrink, so width has to be greater than indent.
  while (text.size() > room) {
    const std::size_t cut = breakAt(text, room);
    lines.push_back((lines.empty() ? "" : pad) + std::string(text.substr(0, cut)));
    // The blanks at the cut are dropped, so that a continuation line starts with its sign or word
    // right after the pad.
    text = text.substr(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    room = static_cast<std::size_t>(width - indent);
  }
  lines.push_back((lines.empty() ? "" : pad) + std::string(text));
  return lines;
}

std::vector<std::vector<std::string>> sheetBlocks(const FormulaSheet& sheet) {
  std::vector<std::vector<std::string>> blocks(1, {sheet.title, ""});
  for (const std::string& note : sheet.notes)
    for (const std::string& line : wrapText(note, kSheetWidth, 2)) blocks[0].push_back(line);
  if (!sheet.notes.empty()) blocks[0].push_back("");
  for (const FormulaSheet::Formula& f : sheet.formulas) {
    std::vector<std::string> block;
    // The title block already ends with a blank line, so the first formula adds none.
    if (f.gap && &f != &sheet.formulas.front()) block.push_back("");
    const std::string head = f.label + " = ";
    // Long labels do not take the room of every continuation line.
    const int indent = std::min(static_cast<int>(head.size()), 12);
    for (const std::string& line : wrapText(head + f.text, kSheetWidth, indent)) block.push_back(line);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<std::string> sheetLines(const FormulaSheet& sheet) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& block : sheetBlocks(sheet)) lines.insert(lines.end(), block.begin(), block.end());
  return lines;
}

std::string sheetLatex(const FormulaSheet& sheet) {
  std::string out = "% " + sheet.title + "\n";
  for (const std::string& note : sheet.notes) out += "% " + note + "\n";
  for (const FormulaSheet::Formula& f : sheet.formulas)
    out += "\\begin{equation}\n" + f.latexLabel + " = " + f.latex + "\n\\end{equation}\n";
  return out;
}

}  // namespace zarb
