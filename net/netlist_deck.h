// A netlist as cards. The first line of the netlist is its title; then
// "*" comment lines, ";" comments (and "$" after a blank) at the end of a
// line, "+" continuation lines joined to their card, and .end, after which
// nothing is read. A .control ... .endc block holds a simulator's own
// commands, not cards: it is read past. ".include FILE" (or .inc) reads the cards of FILE in its
// place; ".lib FILE SECTION" the cards of FILE between ".lib SECTION" and
// ".endl". A file named without a folder, or with a relative one, is found
// from the folder of the file that names it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

// One card: a line and its "+" continuations, as tokens. Blanks and commas
// separate tokens; "(", ")" and "=" are tokens of their own; "{...}" and
// '...' (a parameter expression) are one token each, blanks and all.
struct Card {
  std::string file;  // the included file it comes from, as shown; empty: the netlist itself
  int line = 0;      // in that file
  char letter = 0;   // the first letter of its (own) name, in lower case; '.' for a control card
  std::string text;  // the card as read, continuations joined with a blank, the comment cut
  std::vector<std::string> tokens;
  std::vector<std::size_t> at;  // where each token begins in text
};

// Why a netlist is refused: the card's file and line (line 0: the netlist as a whole).
struct CardError {
  std::string file;
  int line = 0;
  std::string reason;

  // Records the refusal; false, so that a reader can return it.
  bool refuse(std::string fileName, int lineNo, std::string why);
};

// A file as an include reads it.
struct IncludedFile {
  bool ok = false;
  std::string name;      // as messages show it
  std::string identity;  // the same for every name of the same file
  std::string folder;    // the folder the names in it are found from
  std::string text;
  std::string reason;  // why it cannot be read, when not ok
};

// Opens the file a card names: name as written, folder that of the file
// holding the card.
using IncludeReader = std::function<IncludedFile(const std::string& folder, const std::string& name)>;

struct Deck {
  std::string title;
  std::vector<Card> cards;         // every card after the title, includes read in their place
  std::vector<std::string> notes;  // what was read past
};

// Reads the netlist (self: its folder and identity; its text is text) and what it
// includes. False, with error set, for a card that cannot be read or a file
// that cannot be included.
bool readDeck(std::string_view text, const IncludedFile& self, const IncludeReader& includes, Deck& deck,
              CardError& error);

// Splits text into tokens as a card holds them; false (with what is wrong)
// for a brace or quote left open.
bool tokenizeCard(std::string_view text, std::vector<std::string>& tokens, std::vector<std::size_t>& at,
                  std::string& problem);

// Whether the word after an E or G card's nodes begins a form beyond a
// linear gain ("poly", "value", "table", "vol", "cur"; folded).
bool isNonlinearForm(std::string_view foldedWord);

// Whether a control card (its folded keyword) is one the import reads:
// the analyses and outputs, which say nothing about the circuit beyond the
// .ac frequency, the .pz nodes and the .tran span.
bool isReadControl(std::string_view foldedKeyword);

// Whether a token is a parameter expression: "{...}" or '...'.
bool isExpressionToken(std::string_view token);

// The expression inside an expression token.
std::string_view expressionOf(std::string_view token);

}  // namespace zarb
