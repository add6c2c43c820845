/*
 * Flattens a netlist and everything it includes into one list of tokenized cards, in reading
 * order. Each file is first cut into raw cards, with comments dropped and continuations joined;
 * each card is then split into tokens and either stored or, if it includes a file, followed by
 * reading that file on the spot. The recursion shares the deck, a stack of open files that detects
 * loops, and a count of files read. The first refusal records its file, line and reason and
 * returns false through every level, leaving the deck partly filled.
 */
#include "net/netlist_deck.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "net/node_names.h"

namespace zarb {
namespace {

// Includes nest no deeper than this, and no netlist reads more files than
// kMaxFiles in all: a loop of includes is refused by name, and these bound
// what a netlist that includes the same files over and over can cost.
constexpr int kMaxDepth = 16;
constexpr int kMaxFiles = 100;

// The cast matters: isspace is undefined for a negative char, which bytes above 0x7F can be.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Cuts a line at its end-of-line comment: ";" anywhere, "$" after a blank.
std::string_view withoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') return line.substr(0, i);
    // The blank keeps names with a dollar sign whole: "a$b" is not cut, while "1k $ load" ends
    // after "1k ".
    if (line[i] == '$' && (i == 0 || isBlank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

// The first word of a card, folded: enough to tell its kind before it is tokenized.
std::string firstWord(std::string_view text) {
  // Skips blanks and commas, the separators tokenizeCard also skips, so ", .LIB x" gives ".lib". A
  // line of separators alone gives an empty word.
  const std::size_t start = text.find_first_not_of(" \t\f\v\r,");
  if (start == std::string_view::npos) return {};
  std::size_t end = start;
  while (end < text.size() && !isBlank(text[end]) && text[end] != ',') ++end;
  return foldCase(text.substr(start, end - start));
}

// A file name as a card writes it: bare, or in single or double quotes.
std::string unquoted(std::string_view token) {
  // The length test keeps a lone quote character from counting as both its opening and its closing
  // quote.
  if (token.size() >= 2 && (token.front() == '\'' || token.front() == '"') && token.back() == token.front())
    return std::string(token.substr(1, token.size() - 2));
  return std::string(token);
}

// A card before it is read: its line and text.
struct RawCard {
  // The card's first line; continuations add text but leave it unchanged, so a refusal points to
  // where the card begins.
  int line = 0;
  std::string text;
};

class DeckReader {
 public:
  DeckReader(const IncludeReader& includes, Deck& deck, CardError& error)
      : includes_(includes), deck_(deck), error_(error) {}

  bool readNetlist(std::string_view text, const IncludedFile& self) {
    return readFile(text, self, nullptr, std::nullopt, 0);
  }

 private:
  bool refuse(const std::string& file, int line, std::string reason) { return error_.refuse(file, line, std::move(reason)); }

  // The cards of a file, continuations joined, up to its .end.
  bool rawCards(std::string_view text, const std::string& shown, bool isNetlist, std::vector<RawCard>& cards) {
    int lineNo = 0;
    std::size_t at = 0;
    int controlFrom = 0;  // the line of an open .control, or 0
    // The bound includes the end itself: a text ending in a newline gives one last empty line,
    // which is skipped, and an empty netlist still gets its empty title.
    while (at <= text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(at, end - at);
      at = end + 1;
      ++lineNo;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      if (isNetlist && lineNo == 1) {  // the title line, never a card
        deck_.title = std::string(raw);
        continue;
      }
      const std::string_view line = withoutComment(raw);
      const std::string word = firstWord(line);
      // Comes before the tests for .end and "+", so such lines inside a control block neither end
      // the file nor join a card.
      if (controlFrom > 0) {
        if (word == ".endc") {
          deck_.notes.push_back(where(shown) + "the .control block of lines " + std::to_string(controlFrom) + " to " +
                                std::to_string(lineNo) + " is read past: its commands are not cards of the circuit");
          controlFrom = 0;
        }
        continue;
      }
      if (word == ".control") {
        controlFrom = lineNo;
        continue;
      }
      const std::size_t first = line.find_first_not_of(" \t");
      // A comment or blank line leaves the last card in place, so a "+" line after it still
      // continues that card.
      if (first == std::string_view::npos || line[first] == '*') continue;
      if (line[first] == '+') {
        if (cards.empty()) return refuse(shown, lineNo, "a continuation line (+) with no card before it");
        // The blank keeps tokens apart: "1k" followed by "+tc=1" would otherwise read as "1ktc".
        cards.back().text += ' ';
        cards.back().text += line.substr(first + 1);
        continue;
      }
      // Ends this file only: after an included file's .end, reading goes on in the file that
      // included it.
      if (word == ".end") break;
      cards.push_back({lineNo, std::string(line)});
    }
    if (controlFrom > 0) return refuse(shown, controlFrom, "'.control' without its '.endc'");
    return true;
  }

  static std::string where(const std::string& shown) { return shown.empty() ? "" : shown + ": "; }

  // caller: the card that includes the file (none for the netlist itself).
  bool readFile(std::string_view text, const IncludedFile& file, const Card* caller,
                const std::optional<std::string>& section, int depth) {
    const bool isNetlist = caller == nullptr;
    const std::string shown = isNetlist ? std::string() : file.name;
    std::vector<RawCard> raw;
    if (!rawCards(text, shown, isNetlist, raw)) return false;
    // Pushed before the cards are read, so that a file including itself finds its own entry. A
    // refusal returns without popping, which does no harm because the whole read ends there.
    stack_.push_back({file.identity, section.value_or("")});
    // A library is read for one section: its other sections are passed over unread.
    bool inSection = false, found = false;
    for (const RawCard& r : raw) {
      const std::string word = firstWord(r.text);
      // With section TT, ".lib tt" opens it, cards pass until .endl, and ".lib ff" leaves
      // inSection false so that its cards are skipped. A three-word .lib inside the wanted section
      // goes on to be read as an include.
      if (section) {
        if (word == ".lib" && !inSection) {
          std::vector<std::string> t;
          std::vector<std::size_t> a;
          std::string problem;
          if (tokenizeCard(r.text, t, a, problem) && t.size() == 2) {
            inSection = foldCase(unquoted(t[1])) == foldCase(*section);
            found = found || inSection;
            continue;
          }
        }
        if (word == ".endl") {
          inSection = false;
          continue;
        }
        if (!inSection) continue;
      }
      Card card;
      card.file = shown;
      card.line = r.line;
      card.text = r.text;
      std::string problem;
      if (!tokenizeCard(card.text, card.tokens, card.at, problem)) return refuse(shown, r.line, problem);
      if (card.tokens.empty()) continue;  // separators alone: a blank line
      const std::string first = foldCase(card.tokens[0]);
      // Tokens are never empty strings, so the first character exists.
      card.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(card.tokens[0][0])));
      if (first == ".include" || first == ".inc") {
        if (card.tokens.size() != 2) return refuse(shown, r.line, card.tokens[0] + ": expected " + first + " FILE");
        // The folder is that of the file holding the card, so nested includes are found relative
        // to their own file, not to the netlist.
        if (!include(card, unquoted(card.tokens[1]), file.folder, std::nullopt, depth)) return false;
      } else if (first == ".lib") {
        if (card.tokens.size() == 2)
          return refuse(shown, r.line, "'.lib " + card.tokens[1] +
                                           "' begins a library section; a netlist reads one with .lib FILE SECTION");
        if (card.tokens.size() != 3) return refuse(shown, r.line, ".lib: expected .lib FILE SECTION");
        if (!include(card, unquoted(card.tokens[1]), file.folder, card.tokens[2], depth)) return false;
      } else if (first == ".endl") {
        return refuse(shown, r.line, "'.endl' with no library section open");
      } else {
        deck_.cards.push_back(std::move(card));
      }
    }
    stack_.pop_back();
    // Known only once the whole file has been read; the refusal points to the card that asked for
    // the section, not into the library.
    if (section && !found) return refuse(caller->file, caller->line, "no section '" + *section + "' in " + file.name);
    return true;
  }

  bool include(const Card& card, const std::string& name, const std::string& folder,
               const std::optional<std::string>& section, int depth) {
    const std::string what = card.tokens[0] + " " + name;
    // The netlist is at depth 0, so files at depth 16 are still read and an include inside one of
    // them is refused.
    if (depth + 1 > kMaxDepth)
      return refuse(card.file, card.line, what + ": includes nest deeper than " + std::to_string(kMaxDepth) + " files");
    // Counted before opening, and the netlist itself is not counted: the 101st include is refused.
    if (++filesRead_ > kMaxFiles)
      return refuse(card.file, card.line, what + ": the netlist includes more than " + std::to_string(kMaxFiles) + " files");
    const IncludedFile file = includes_(folder, name);
    if (!file.ok) return refuse(card.file, card.line, what + ": " + file.reason);
    // The section is part of the key, so one section of a library may include another section of
    // the same file. Only files still open are compared; including a file twice in succession is
    // no loop.
    const std::pair<std::string, std::string> key{file.identity, section ? foldCase(*section) : ""};
    for (const auto& [identity, open] : stack_)
      if (identity == key.first && foldCase(open) == key.second)
        return refuse(card.file, card.line, what + ": " + file.name + " is read already, so the includes would loop");
    // The text view and the card pointer refer to locals of this call, which last until the nested
    // read returns.
    return readFile(file.text, file, &card, section, depth + 1);
  }

  const IncludeReader& includes_;
  Deck& deck_;
  CardError& error_;
  std::vector<std::pair<std::string, std::string>> stack_;  // the files being read, with their sections
  int filesRead_ = 0;
};

}  // namespace

// Splits a card and records where each token starts in it: "V(1,2)=3" gives V ( 1 2 ) = 3 at 0, 1,
// 2, 4, 5, 6, 7. Results are appended, so callers pass empty vectors; on false, the tokens found
// before the open group remain.
bool tokenizeCard(std::string_view text, std::vector<std::string>& tokens, std::vector<std::size_t>& at,
                  std::string& problem) {
  std::string current;
  std::size_t start = 0;
  auto flush = [&] {
    if (!current.empty()) {
      tokens.push_back(current);
      at.push_back(start);
    }
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isBlank(c) || c == ',') {
      flush();
    } else if (c == '(' || c == ')' || c == '=') {
      flush();
      tokens.emplace_back(1, c);
      // A group starts only at the beginning of a token; in "a'b" the quote is an ordinary
      // character.
      at.push_back(i);
    } else if ((c == '{' || c == '\'' || c == '"') && current.empty()) {
      // A group up to its closing brace (braces nest) or quote, blanks and all.
      int depth = 0;
      std::size_t j = i;
      for (; j < text.size(); ++j) {
        if (c == '{' && text[j] == '{') ++depth;
        // In "{a*{b}}" the depth goes 1, 2, 1, 0, so the group ends at the outer brace.
        if (c == '{' && text[j] == '}' && --depth == 0) break;
        if (c != '{' && j > i && text[j] == c) break;
      }
      if (j >= text.size()) {
        problem = c == '{' ? "'{' without its '}'" : c == '"' ? "a quote (\") without its closing quote"
                                                              : "a quote (') without its closing quote";
        return false;
      }
      start = i;
      // The delimiters stay in the token, since isExpressionToken and unquoted recognise it by
      // them.
      current = std::string(text.substr(i, j - i + 1));
      flush();
      i = j;
    } else {
      if (current.empty()) start = i;
      current += c;
    }
  }
  flush();
  return true;
}

// Always returns false, so a caller can record the refusal and leave in one statement.
bool CardError::refuse(std::string fileName, int lineNo, std::string why) {
  file = std::move(fileName);
  line = lineNo;
  reason = std::move(why);
  return false;
}

// The list is in lower case and compared exactly, so the word must be folded first.
bool isNonlinearForm(std::string_view foldedWord) {
  constexpr std::string_view kForms[] = {"poly", "value", "table", "vol", "cur"};
  return std::find(std::begin(kForms), std::end(kForms), foldedWord) != std::end(kForms);
}

bool isReadControl(std::string_view foldedKeyword) {
  constexpr std::string_view kControls[] = {".op",    ".tran",  ".pz",    ".print", ".plot",  ".options",
                                            ".option", ".title", ".save", ".width", ".probe", ".ac"};
  return std::find(std::begin(kControls), std::end(kControls), foldedKeyword) != std::end(kControls);
}

// Double quotes do not count: they mark a name, not an expression.
bool isExpressionToken(std::string_view token) {
  return token.size() >= 2 && ((token.front() == '{' && token.back() == '}') ||
                               (token.front() == '\'' && token.back() == '\''));
}

// Call only when isExpressionToken holds, as the length would wrap below two characters. The
// result views the token's storage, which must outlive it.
std::string_view expressionOf(std::string_view token) { return token.substr(1, token.size() - 2); }

bool readDeck(std::string_view text, const IncludedFile& self, const IncludeReader& includes, Deck& deck,
              CardError& error) {
  // Clears what an earlier read left behind; error is written only on a refusal, so it means
  // something only after false.
  deck = Deck{};
  return DeckReader(includes, deck, error).readNetlist(text, self);
}

}  // namespace zarb
