/*
 * Reads the user's choice of symbols or devices as a line of words and asks again until every word
 * is understood. Both dialogs split the line with words and tell numbers from names with isNumber;
 * an empty line means all.
 */
#include "symbolic/dialog/symbol_choice.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "core/circuit/file_names.h"
#include "core/console/console.h"
#include "symbolic/dialog/formula_pages.h"

namespace zarb {
namespace {

// Runs of separators give no empty words: "R2, C4" yields "R2" and "C4", and a line of blanks
// yields nothing, which callers treat as RETURN.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) out.push_back(word), word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// Four digits at most keep stoi within int; "12345" is therefore tried as a name by chooseSymbols
// and refused by chooseDevices.
bool isNumber(std::string_view w) {
  return !w.empty() && w.size() <= 4 && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void chooseSymbols(Console& con, SymbolList& symbols) {
  std::string names = "Element symbols:";
  for (const ElementSymbol& x : symbols) names += " " + x.name;
  for (const std::string& line : wrapText(names, kSheetWidth, 2)) con.line(line);
  for (;;) {
    con.prompt(" Keep symbolic (RETURN = all; names or device numbers; 0 = none) : ");
    const std::vector<std::string> answer = words(con.readLine());
    if (answer.empty()) {
      for (ElementSymbol& x : symbols) x.symbolic = true;
      return;
    }
    // Collected apart from the symbols, so that a line with an unknown word changes none of them.
    std::vector<bool> keep(symbols.size(), false);
    std::string unknown;
    for (const std::string& w : answer) {
      // "0" is accepted but matches no device, so alone it clears every flag, while "0 R2" keeps
      // R2.
      bool found = w == "0";
      for (std::size_t i = 0; i < symbols.size(); ++i) {
        // A number can match several symbols: 5 keeps both A5 and GBP5.
        const bool match = isNumber(w) ? symbols[i].device == std::stoi(w) : equalNoCase(symbols[i].name, w);
        if (match) keep[i] = found = true;
      }
      if (!found && unknown.empty()) unknown = w;
    }
    if (!unknown.empty()) {
      con.line("No symbol or device " + escapedText(unknown) + " here: type names such as " + symbols.front().name +
               ", or device numbers");
      continue;
    }
    for (std::size_t i = 0; i < symbols.size(); ++i) symbols[i].symbolic = keep[i];
    return;
  }
}

std::vector<int> chooseDevices(Console& con, int deviceCount) {
  for (;;) {
    con.prompt(" Devices to show (RETURN = all; or device numbers) : ");
    const std::vector<std::string> answer = words(con.readLine());
    std::vector<int> devices;
    if (answer.empty())
      for (int k = 1; k <= deviceCount; ++k) devices.push_back(k);
    bool ok = true;
    for (const std::string& w : answer) {
      // A word that is not a number becomes 0 and fails the range test, as does a typed 0. Repeats
      // are dropped and the typed order is kept: "3 1 3" gives 3, 1.
      const int k = isNumber(w) ? std::stoi(w) : 0;
      if (k < 1 || k > deviceCount) ok = false;
      else if (std::find(devices.begin(), devices.end(), k) == devices.end()) devices.push_back(k);
    }
    if (ok) return devices;
    con.line("Expected device numbers from 1 to " + std::to_string(deviceCount));
  }
}

}  // namespace zarb
