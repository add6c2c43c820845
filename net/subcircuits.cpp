/*
 * Turns a netlist with subcircuits into one flat list of cards. A first pass sorts the cards into
 * a tree of definitions; then expand walks the netlist's body in order, copies its cards to the
 * output and has instantiate put the subcircuit's own cards in the place of an X card, each
 * calling the other for deeper levels. Names inside an instance get its path in front (x1.r1),
 * ports become the caller's nodes, and expressions become numbers from a chain of scopes. The
 * first refusal ends the run.
 */
#include "net/subcircuits.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "net/node_names.h"
#include "net/spice_expression.h"
#include "net/spice_number.h"

namespace zarb {
namespace {

// Bounds on what subcircuits calling subcircuits may cost: the depth of the
// calls, the instances in all, and the depth of parameters defined in terms
// of parameters.
constexpr int kMaxNesting = 50;
// The depth alone does not bound this: ten definitions in a chain, all but the last calling the
// next twice, make 1 + 2 + ... + 512 = 1023 instances.
constexpr int kMaxInstances = 1000;
constexpr int kMaxParameterDepth = 100;

// Which tokens of an element card are nodes, and which name other elements
// (a controlling source, coupled inductors): both are local to an instance.
struct ElementForm {
  char letter;
  std::size_t nodes;       // tokens 1 .. nodes
  std::size_t references;  // the tokens after them
};
// In instance x1 the card F1 a b v1 2 has its nodes in tokens 1 and 2 and a reference in token 3;
// unless a or b is a port or a global, it becomes x1.F1 x1.a x1.b x1.v1 2.
constexpr ElementForm kForms[] = {
    {'r', 2, 0}, {'c', 2, 0}, {'l', 2, 0}, {'v', 2, 0}, {'i', 2, 0},
    {'e', 4, 0}, {'g', 4, 0}, {'f', 2, 1}, {'h', 2, 1}, {'k', 0, 2},
};

const ElementForm* formOf(const Card& c) {
  for (const ElementForm& f : kForms)
    if (f.letter == c.letter) return &f;
  return nullptr;
}

// "p=1 q={a*2} r='b+1'": names and expression texts.
struct Assignment {
  std::string name;  // folded
  std::string expression;
};

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isBlankOrComma(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ','; }

// Where a "name =" begins at i (blanks before "=" allowed, "==" is no assignment).
bool assignmentAt(std::string_view t, std::size_t i) {
  if (i >= t.size() || !isNameStart(t[i])) return false;
  while (i < t.size() && isNameChar(t[i])) ++i;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  // An "=" that ends the text counts, so that readAssignments can report the missing value.
  return i < t.size() && t[i] == '=' && (i + 1 >= t.size() || t[i + 1] != '=');
}

// Works on the card's text and not on its tokens, because a bare expression may hold blanks: "a=1
// + 2 b=3" gives a the text "1 + 2" and b the text "3". On false, out may already hold the
// assignments before the bad one.
bool readAssignments(std::string_view t, std::vector<Assignment>& out, std::string& problem) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && isBlankOrComma(t[i])) ++i;
  };
  skip();
  if (foldCase(t.substr(i, 7)) == "params:") {
    i += 7;
    skip();
  }
  while (i < t.size()) {
    if (!assignmentAt(t, i)) {
      problem = quoted(t.substr(i)) + " is no NAME=VALUE";
      return false;
    }
    // assignmentAt has found the name and its "=" within t, so the two loops that follow need no
    // test for the end.
    const std::size_t nameStart = i;
    while (isNameChar(t[i])) ++i;
    Assignment a;
    a.name = foldCase(t.substr(nameStart, i - nameStart));
    while (t[i] != '=') ++i;
    ++i;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i >= t.size()) {
      problem = a.name + "= has no value";
      return false;
    }
    const std::size_t start = i;
    if (t[i] == '{' || t[i] == '\'') {
      // A group, up to its closing brace (braces nest) or quote.
      int depth = 0;
      for (; i < t.size(); ++i) {
        // The opening brace itself brings depth to 1. In {a*{b}} it goes 1, 2, 1, 0, and the last
        // brace closes the group.
        if (t[start] == '{' && t[i] == '{') ++depth;
        if (t[start] == '{' && t[i] == '}' && --depth == 0) break;
        if (t[start] == '\'' && i > start && t[i] == '\'') break;
      }
      if (i >= t.size()) {
        problem = a.name + "=" + std::string(t.substr(start)) + " is not closed";
        return false;
      }
      a.expression = std::string(t.substr(start + 1, i - start - 1));
      // Past the closing sign; what follows must be another assignment, so "a={1} + 2" is refused
      // at the "+".
      ++i;
    } else {
      // A bare expression, up to a blank or comma outside parentheses that
      // the next "name =" follows, or the end.
      int depth = 0;
      for (; i < t.size(); ++i) {
        if (t[i] == '(') ++depth;
        if (t[i] == ')') --depth;
        if (depth <= 0 && isBlankOrComma(t[i])) {
          std::size_t j = i;
          while (j < t.size() && isBlankOrComma(t[j])) ++j;
          if (j >= t.size() || assignmentAt(t, j)) break;
        }
      }
      a.expression = std::string(t.substr(start, i - start));
    }
    out.push_back(std::move(a));
    skip();
  }
  return true;
}

// A .subckt definition, or the netlist itself (the outermost one).
struct Definition {
  std::string name;            // folded; empty for the netlist
  std::string shownName;       // as written
  const Card* card = nullptr;  // the .subckt card
  std::vector<std::string> ports;  // folded
  std::vector<Assignment> defaults;
  // Points into the caller's cards, which must not move or change during the run.
  std::vector<const Card*> body;  // its cards, those of its own subcircuits left out
  // Held by pointer so that a definition keeps its address while the vector grows; the parent
  // links and the definition being read rely on it.
  std::vector<std::unique_ptr<Definition>> children;
  Definition* parent = nullptr;
};

// The parameters an instance sees, its own first.
class Scope {
 public:
  explicit Scope(const Scope* outer) : outer_(outer) {}

  // A parameter whose expression is evaluated when first used, in this scope.
  void define(const std::string& name, const std::string& expression, const Card* card) {
    // Replaces an earlier entry of the name. Entries must be complete before the first evaluate: a
    // value already computed from the old entry would be kept.
    entries_[name] = Entry{expression, card, false, false, {}};
  }
  // A parameter whose value is known.
  void set(const std::string& name, double value, const Card* card) {
    Entry e{"", card, true, false, {}};
    e.value.ok = true;
    e.value.value = value;
    entries_[name] = e;
  }
  bool has(const std::string& name) const { return entries_.count(name) != 0; }
  const Card* cardOf(const std::string& name) const { return entries_.at(name).card; }

  ExpressionResult evaluate(const std::string& text, int depth = 0) const {
    if (depth > kMaxParameterDepth) {
      ExpressionResult r;
      r.error = "parameters are defined in terms of parameters more than " + std::to_string(kMaxParameterDepth) +
                " deep";
      return r;
    }
    return evaluateExpression(text, [this, depth](const std::string& name) { return lookup(name, depth); });
  }

 private:
  struct Entry {
    std::string expression;
    const Card* card;
    bool done;
    bool busy;
    ExpressionResult value;
  };

  ParameterValue lookup(const std::string& name, int depth) const {
    for (const Scope* s = this; s; s = s->outer_) {
      auto it = s->entries_.find(name);
      if (it == s->entries_.end()) continue;
      Entry& e = it->second;
      ParameterValue p;
      p.known = true;
      if (!e.done) {
        // With a={b} and b={a}, asking for a marks both busy and then meets a again here; the
        // error is stored in b and in a.
        if (e.busy) {
          p.result.error = "parameter '" + name + "' is defined in terms of itself";
          return p;
        }
        e.busy = true;
        // In the scope that holds the entry, not the one that asked: with w=1 and g={2*w} in the
        // netlist, an instance with its own w=5 still gets g=2.
        e.value = s->evaluate(e.expression, depth + 1);
        // Adds the name only once along a chain: the innermost parameter is named, the ones built
        // on it pass its error on unchanged.
        if (!e.value.ok && e.value.error.rfind("parameter", 0) != 0)
          e.value.error = "parameter '" + name + "': " + e.value.error;
        e.busy = false;
        e.done = true;
      }
      p.result = e.value;
      return p;
    }
    return {};
  }

  // The scope of the body with the X card, not of the place where the subcircuit is defined; null
  // for the netlist. It must outlive this one.
  const Scope* outer_;
  mutable std::map<std::string, Entry> entries_;
};

class Flattener {
 public:
  Flattener(int elementLimit, const std::string& tooMany, FlatNetlist& out, CardError& error)
      : elementLimit_(elementLimit), tooMany_(tooMany), out_(out), error_(error) {}

  bool run(const std::vector<Card>& cards) {
    if (!buildDefinitions(cards)) return false;
    // Definitions and parameters are complete before the first card is expanded, so an X card may
    // call a subcircuit, and an expression use a parameter, that comes further down.
    Scope scope(nullptr);
    if (!defineParameters(top_, scope)) return false;
    return expand(top_, "", {}, scope, 0);
  }

 private:
  bool refuse(const Card& c, std::string reason) { return error_.refuse(c.file, c.line, std::move(reason)); }

  static std::string keyword(const Card& c) { return foldCase(c.tokens[0]); }

  bool buildDefinitions(const std::vector<Card>& cards) {
    Definition* open = &top_;
    for (const Card& c : cards) {
      const std::string word = keyword(c);
      if (word == ".subckt") {
        auto d = std::make_unique<Definition>();
        if (!readSubcktCard(c, *d)) return false;
        // Only definitions directly in the same body clash; a nested one may reuse an outer name
        // and then hides it inside that body.
        for (const auto& sibling : open->children)
          if (sibling->name == d->name)
            return refuse(c, ".subckt " + d->shownName + ": a second subcircuit of this name (the first is on line " +
                                 std::to_string(sibling->card->line) + ")");
        d->parent = open;
        open->children.push_back(std::move(d));
        open = open->children.back().get();
      } else if (word == ".ends") {
        if (open == &top_) return refuse(c, "'.ends' with no .subckt open");
        if (c.tokens.size() > 1 && foldCase(c.tokens[1]) != open->name)
          return refuse(c, "'.ends " + c.tokens[1] + "' closes .subckt " + open->shownName);
        open = open->parent;
      } else if (word == ".func") {
        // Its functions would be in the expressions of other cards: it is refused before any of them.
        return refuse(c, "'" + c.tokens[0] + "' is outside the supported subset: the import reads no user functions");
      } else if (word == ".global") {
        // Gathered in this first pass, so a .global card holds for the whole netlist wherever it
        // stands.
        for (std::size_t i = 1; i < c.tokens.size(); ++i) globals_.insert(foldCase(c.tokens[i]));
      } else {
        open->body.push_back(&c);
      }
    }
    if (open != &top_) return refuse(*open->card, ".subckt " + open->shownName + " has no .ends");
    return true;
  }

  bool readSubcktCard(const Card& c, Definition& d) {
    if (c.tokens.size() < 2) return refuse(c, ".subckt: the name is missing");
    d.card = &c;
    d.shownName = c.tokens[1];
    d.name = foldCase(c.tokens[1]);
    std::size_t i = 2;
    for (; i < c.tokens.size(); ++i) {
      if (foldCase(c.tokens[i]) == "params:" || (i + 1 < c.tokens.size() && c.tokens[i + 1] == "=")) break;
      if (c.tokens[i] == "=" || c.tokens[i] == "(" || c.tokens[i] == ")" || isExpressionToken(c.tokens[i]))
        return refuse(c, ".subckt " + d.shownName + ": '" + c.tokens[i] + "' is no node name");
      d.ports.push_back(foldCase(c.tokens[i]));
    }
    std::string problem;
    if (i < c.tokens.size() && !readAssignments(std::string_view(c.text).substr(c.at[i]), d.defaults, problem))
      return refuse(c, ".subckt " + d.shownName + ": " + problem);
    return true;
  }

  // The .param cards of a body, into its scope (a later one of a name replaces an earlier one).
  bool defineParameters(const Definition& d, Scope& scope) {
    for (const Card* c : d.body) {
      if (keyword(*c) != ".param") continue;
      if (c->tokens.size() < 2) return refuse(*c, ".param: expected .param NAME=VALUE");
      std::vector<Assignment> list;
      std::string problem;
      if (!readAssignments(std::string_view(c->text).substr(c->at[1]), list, problem))
        return refuse(*c, ".param: " + problem);
      for (const Assignment& a : list) {
        // A subcircuit's .param cards are read anew for each instance and may replace a default or
        // a given value; no note is written for those.
        if (scope.has(a.name) && d.card == nullptr)
          out_.notes.push_back(".param " + a.name + " on line " + std::to_string(c->line) + " replaces the one on line " +
                               std::to_string(scope.cardOf(a.name)->line));
        scope.define(a.name, a.expression, c);
      }
    }
    return true;
  }

  const Definition* findDefinition(const Definition& from, const std::string& name) const {
    // From the calling body outwards, so the nearest definition wins. A subcircuit can find itself
    // through its parent, which is why instantiate checks active_.
    for (const Definition* d = &from; d; d = d->parent)
      for (const auto& child : d->children)
        if (child->name == name) return child.get();
    return nullptr;
  }

  std::string node(const std::string& token, const std::string& prefix,
                   const std::map<std::string, std::string>& ports) const {
    const std::string key = foldCase(token);
    // Ground and globals come before the ports, so they keep one name in the whole netlist even
    // when a port is called the same.
    if (prefix.empty() || isGroundName(token) || globals_.count(key)) return token;
    auto it = ports.find(key);
    // With prefix x1. and port in tied to node a, "IN" becomes a and "mid" becomes x1.mid.
    return it != ports.end() ? it->second : prefix + token;
  }

  // Replaces each expression token by its value.
  bool substitute(Card& c, const Scope& scope, const std::string& who) {
    for (std::size_t i = 1; i < c.tokens.size(); ++i) {
      if (!isExpressionToken(c.tokens[i])) continue;
      const ExpressionResult r = scope.evaluate(std::string(expressionOf(c.tokens[i])));
      if (!r.ok) return refuse(c, who + ": " + c.tokens[i] + ": " + r.error);
      c.tokens[i] = spiceValue(r.value);
    }
    return true;
  }

  bool expand(const Definition& d, const std::string& prefix, const std::map<std::string, std::string>& ports,
              const Scope& scope, int depth) {
    for (const Card* source : d.body) {
      const std::string word = keyword(*source);
      if (word == ".param") continue;
      if (source->letter == 'x') {
        if (!instantiate(d, *source, prefix, ports, scope, depth)) return false;
        continue;
      }
      Card c = *source;
      c.tokens[0] = prefix + c.tokens[0];
      // A control card the import does not read (.func, .meas, ...) is
      // refused by name, whatever its expressions hold.
      const bool unread = c.letter == '.' && !isReadControl(word);
      if (!unread && !substitute(c, scope, c.tokens[0])) return false;
      if (const ElementForm* f = formOf(c); f && !prefix.empty()) {
        // A nonlinear E or G has two nodes before its form: the parser refuses it by name.
        const bool nonlinear = c.tokens.size() > 3 && isNonlinearForm(foldCase(c.tokens[3]));
        const std::size_t nodes = nonlinear ? 2 : f->nodes;
        for (std::size_t i = 1; i <= nodes && i < c.tokens.size(); ++i) c.tokens[i] = node(c.tokens[i], prefix, ports);
        for (std::size_t i = nodes + 1; i <= nodes + f->references && i < c.tokens.size(); ++i)
          c.tokens[i] = prefix + c.tokens[i];
      }
      // The parser counts the devices of the netlist's own cards; this only
      // stops instances from adding more than a program could ever hold.
      if (c.letter != '.' && c.letter != 'k' && ++elements_ > elementLimit_ && !prefix.empty())
        return refuse(c, c.tokens[0] + ": " + tooMany_);
      out_.cards.push_back(std::move(c));
    }
    return true;
  }

  bool instantiate(const Definition& from, const Card& c, const std::string& prefix,
                   const std::map<std::string, std::string>& ports, const Scope& scope, int depth) {
    const std::string name = prefix + c.tokens[0];
    // X N1 N2 ... NAME [params:] p=1 ...: NAME is the token before the first assignment.
    std::size_t sub = c.tokens.size() - 1, assignFrom = c.tokens.size();
    // In X1 a b div p=2 the first assignment is token 4, so sub is 3 and the two tokens before it
    // are the nodes; without one, the last token is the name.
    for (std::size_t j = 1; j < c.tokens.size(); ++j)
      if (foldCase(c.tokens[j]) == "params:" || (j + 1 < c.tokens.size() && c.tokens[j + 1] == "=")) {
        sub = j - 1;
        assignFrom = j;
        break;
      }
    if (sub < 1) return refuse(c, name + ": the subcircuit name is missing");
    const Definition* d = findDefinition(from, foldCase(c.tokens[sub]));
    if (!d) return refuse(c, name + ": no subcircuit named '" + c.tokens[sub] + "'");
    if (sub - 1 != d->ports.size())
      return refuse(c, name + ": subcircuit " + d->shownName + " has " + std::to_string(d->ports.size()) +
                           " nodes; " + std::to_string(sub - 1) + " are given");
    // active_ holds the chain of definitions now being expanded, so a circle through others, a
    // calling b calling a, is caught as well.
    if (std::find(active_.begin(), active_.end(), d) != active_.end())
      return refuse(c, name + ": subcircuit " + d->shownName + " calls itself");
    if (depth + 1 > kMaxNesting)
      return refuse(c, name + ": subcircuits nest deeper than " + std::to_string(kMaxNesting));
    if (++instances_ > kMaxInstances)
      return refuse(c, name + ": more than " + std::to_string(kMaxInstances) + " subcircuit instances");

    std::vector<Assignment> given;
    std::string problem;
    if (assignFrom < c.tokens.size() &&
        !readAssignments(std::string_view(c.text).substr(c.at[assignFrom]), given, problem))
      return refuse(c, name + ": " + problem);

    Scope inner(&scope);
    for (const Assignment& a : d->defaults) inner.define(a.name, a.expression, d->card);
    for (const Assignment& a : given) {
      // inner holds just the defaults at this point: a name that only a .param card in the body
      // sets is added later and cannot be given here.
      if (!inner.has(a.name)) return refuse(c, name + ": '" + a.name + "' is no parameter of subcircuit " + d->shownName);
      // In the caller's scope, so that r={r} hands the caller's r down; in inner it would refer to
      // itself.
      const ExpressionResult r = scope.evaluate(a.expression);
      if (!r.ok) return refuse(c, name + ": " + a.name + "=" + a.expression + ": " + r.error);
      inner.set(a.name, r.value, &c);
    }
    if (!defineParameters(*d, inner)) return false;
    // The instance's parameters, evaluated now: a default that cannot be is refused on its .subckt card.
    std::string values;
    for (const Assignment& a : d->defaults) {
      // A name alone is an expression too; this reads the final value, after given values and
      // .param cards have replaced defaults.
      const ExpressionResult r = inner.evaluate(a.name);
      if (!r.ok) return refuse(*d->card, name + ": " + r.error);
      values += " " + a.name + "=" + spiceValue(r.value);
    }
    out_.notes.push_back(name + ": subcircuit " + d->shownName + (values.empty() ? "" : "," + values));

    std::map<std::string, std::string> inside;
    // node resolves with the caller's prefix and ports, so inside holds final names: if x1 ties
    // its port in to a, an x2 within it placed on in gets a directly.
    for (std::size_t k = 0; k < d->ports.size(); ++k) inside[d->ports[k]] = node(c.tokens[k + 1], prefix, ports);
    // Must match the pop after expand, or a second instance of d beside this one would be refused
    // as calling itself.
    active_.push_back(d);
    const bool ok = expand(*d, name + ".", inside, inner, depth + 1);
    active_.pop_back();
    return ok;
  }

  int elementLimit_;
  std::string tooMany_;
  FlatNetlist& out_;
  CardError& error_;
  Definition top_;
  std::set<std::string> globals_;
  std::vector<const Definition*> active_;
  int instances_ = 0;
  // The netlist's own elements count too, but only one inside an instance is refused for the
  // limit.
  int elements_ = 0;
};

}  // namespace

bool flattenSubcircuits(const std::vector<Card>& cards, int elementLimit, const std::string& tooMany,
                        FlatNetlist& out, CardError& error) {
  out = FlatNetlist{};
  return Flattener(elementLimit, tooMany, out, error).run(cards);
}

}  // namespace zarb
