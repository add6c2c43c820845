#include "net/netlist_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>

#include "net/netlist_writer.h"
#include "net/node_names.h"
#include "net/spice_number.h"

namespace zarb {
namespace {

// One card: a line and its "+" continuations, as tokens. Blanks and commas
// separate tokens; "(", ")" and "=" are tokens of their own.
struct Card {
  int line = 0;
  std::vector<std::string> tokens;
};

void tokenize(std::string_view text, std::vector<std::string>& tokens) {
  std::string current;
  auto flush = [&] {
    if (!current.empty()) tokens.push_back(current);
    current.clear();
  };
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      flush();
    } else if (c == '(' || c == ')' || c == '=') {
      flush();
      tokens.emplace_back(1, c);
    } else {
      current += c;
    }
  }
  flush();
}

// The files hold 32-bit reals: what rounds to a finite one is in range.
// Halfway between the largest float and 2^128 rounds (to even) to infinity.
bool fitsCircuitFile(double x) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  return std::fabs(x) < kRoundsToInfinity;
}

// Cuts a line at its end-of-line comment: ";" anywhere, "$" after a blank.
std::string_view withoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';') return line.substr(0, i);
    if (line[i] == '$' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return line.substr(0, i);
  }
  return line;
}

// Elements outside the subset, by first letter, for the refusal.
struct Unsupported {
  char letter;
  std::string_view what;
};
constexpr Unsupported kUnsupported[] = {
    {'a', "a code model"},        {'b', "a behavioural source"}, {'d', "a diode"},
    {'j', "a JFET"},              {'m', "a MOSFET"},             {'o', "a lossy transmission line"},
    {'q', "a bipolar transistor"}, {'s', "a switch"},            {'t', "a transmission line"},
    {'u', "a distributed RC line"}, {'w', "a switch"},           {'x', "a subcircuit call"},
    {'z', "a MESFET"},
};

// Analysis and output cards that say nothing about the circuit.
constexpr std::string_view kIgnoredControls[] = {".op", ".tran", ".pz", ".print", ".plot", ".options", ".option",
                                                 ".title", ".save", ".width", ".probe", ".ac"};

// Controlled-source forms beyond a linear gain.
constexpr std::string_view kNonlinearForms[] = {"poly", "value", "table", "vol", "cur"};

// A device before numbering.
struct Pending {
  int line = 0;
  std::string name;  // as written
  char letter = 0;   // lower case
  std::string code;  // "RES", "VS", ...
  int from = 0, to = 0, out = 0;
  double v1 = 0.0, v2 = 0.0;
  int cf = 0, ct = 0;   // E, G: controlling nodes
  std::string sense;    // F, H: controlling source
  int from2 = 0, to2 = 0;  // ML companion
  double l2 = 0.0;
  bool removed = false;    // an inductor taken into an ML
  int device = 0;          // its number once numbered
  int contDevice = 0;
};

// What a V or I card gives: DC value, AC phasor, transient waveform.
struct SourceValues {
  bool hasDc = false;
  double dc = 0.0;
  bool hasAc = false;
  double acMag = 0.0, acPhase = 0.0;
  std::string wave;  // "pulse", "sin", "pwl", ... (lower case), empty when none
  std::vector<double> args;
};

constexpr std::string_view kWaveforms[] = {"pulse", "sin", "pwl", "exp", "sffm", "am", "trnoise", "trrandom"};

class Parser {
 public:
  Parser(Program program, const ImportLimits& limits, const std::optional<OutputChoice>& output)
      : program_(program), limits_(limits), output_(output) {}

  NetlistImport run(std::string_view text, DeviceList& list, InputFunction& input) {
    if (!readCards(text) || !readElements() || !coupleInductors() || !classifySources(input) ||
        !numberDevices() || !resolveCurrentControl() || !resolveVoltageControl() || !chooseOutput()) {
      result_.ok = false;
      return result_;
    }
    fill(list);
    std::vector<std::string> notes;
    // The title first, then the node mapping, then what became of what.
    if (!result_.notes.empty()) notes.push_back(result_.notes.front());
    for (const std::string& line : nodes_.mappingLines()) notes.push_back("node " + line);
    notes.insert(notes.end(), result_.notes.begin() + (result_.notes.empty() ? 0 : 1), result_.notes.end());
    result_.notes = std::move(notes);
    result_.ok = true;
    return result_;
  }

 private:
  bool refuse(int line, std::string reason) {
    result_.line = line;
    result_.reason = std::move(reason);
    return false;
  }
  void note(std::string text) { result_.notes.push_back(std::move(text)); }

  bool available(std::string_view code) const {
    std::string code3(code);
    code3.resize(3, ' ');
    return findDevice(code3, program_) != nullptr;
  }

  std::string_view programName() const {
    switch (program_) {
      case Program::DC: return "DC";
      case Program::AC: return "AC";
      case Program::TR: return "transient";
      case Program::TF: return "transfer-function";
    }
    return "";
  }

  bool readCards(std::string_view text) {
    int lineNo = 0;
    std::size_t at = 0;
    bool ended = false;
    while (at <= text.size() && !ended) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(at, end - at);
      at = end + 1;
      ++lineNo;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      if (lineNo == 1) {  // the title line, never a card
        note("title: " + std::string(raw));
        continue;
      }
      std::string_view line = withoutComment(raw);
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos || line[first] == '*') continue;
      if (line[first] == '+') {
        if (cards_.empty()) return refuse(lineNo, "a continuation line (+) with no card before it");
        tokenize(line.substr(first + 1), cards_.back().tokens);
        continue;
      }
      Card card;
      card.line = lineNo;
      tokenize(line, card.tokens);
      if (card.tokens.empty()) continue;  // separators alone: a blank line
      if (foldCase(card.tokens.front()) == ".end") {
        ended = true;
        break;
      }
      cards_.push_back(std::move(card));
      if (end == text.size()) break;
    }
    return true;
  }

  std::optional<int> node(const Card& c, std::size_t i) {
    if (i >= c.tokens.size()) return std::nullopt;
    const std::string& t = c.tokens[i];
    if (t == "(" || t == ")" || t == "=") return std::nullopt;
    const int n = nodes_.numberOf(t);
    if (n > limits_.nodeLimit) {
      refuse(c.line, "node '" + t + "' would be node " + std::to_string(n) + "; the " + std::string(programName()) +
                         " program numbers nodes up to " + std::to_string(limits_.nodeLimit));
      nodeLimitHit_ = true;
      return std::nullopt;
    }
    return n;
  }

  bool nodesOf(const Card& c, std::size_t first, std::size_t count, std::vector<int>& out) {
    for (std::size_t i = first; i < first + count; ++i) {
      std::optional<int> n = node(c, i);
      if (!n) return nodeLimitHit_ ? false : refuse(c.line, c.tokens[0] + ": expected " + std::to_string(count) + " node names");
      out.push_back(*n);
    }
    return true;
  }

  bool value(const Card& c, std::size_t i, double& v, std::string_view what) {
    if (i >= c.tokens.size()) return refuse(c.line, c.tokens[0] + ": " + std::string(what) + " is missing");
    std::optional<double> x = parseSpiceNumber(c.tokens[i]);
    if (!x) return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is not a number");
    if (!fitsCircuitFile(*x))
      return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is beyond the range of the circuit files");
    v = *x;
    return true;
  }

  bool noMore(const Card& c, std::size_t i) {
    if (i < c.tokens.size()) return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is outside the supported subset");
    return true;
  }

  bool readElements() {
    for (const Card& c : cards_) {
      const std::string first = foldCase(c.tokens[0]);
      if (first[0] == '.') {
        if (std::find(std::begin(kIgnoredControls), std::end(kIgnoredControls), first) == std::end(kIgnoredControls))
          return refuse(c.line, "'" + c.tokens[0] + "' is outside the supported subset");
        if (first == ".ac" && !readFrequency(c)) return false;
        continue;
      }
      for (const Pending& p : pending_)
        if (foldCase(p.name) == first) return refuse(c.line, c.tokens[0] + ": a second element of this name");
      if (!readElement(c)) return false;
    }
    if (pending_.empty()) return refuse(0, "the netlist has no elements");
    return true;
  }

  bool readFrequency(const Card& c) {
    if (program_ != Program::AC) return true;
    // .ac lin|dec|oct points fstart fstop
    double points = 0.0, from = 0.0, to = 0.0;
    if (c.tokens.size() != 5) return refuse(c.line, ".ac: expected .ac lin 1 FREQ FREQ");
    if (!value(c, 2, points, "the number of points") || !value(c, 3, from, "the start frequency") ||
        !value(c, 4, to, "the stop frequency"))
      return false;
    if (from != to)
      return refuse(c.line, ".ac sweeps from " + spiceValue(from) + " to " + spiceValue(to) +
                                " Hz; the AC program solves at one frequency");
    frequency_ = 2.0 * std::numbers::pi * from;
    hasFrequency_ = true;
    return true;
  }

  bool readElement(const Card& c) {
    const std::string& name = c.tokens[0];
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    for (const Unsupported& u : kUnsupported)
      if (u.letter == letter)
        return refuse(c.line, name + ": " + std::string(u.what) +
                                  " is outside the supported subset (R, C, L, V, I, E, G, F, H, K)");
    Pending p;
    p.line = c.line;
    p.name = name;
    p.letter = letter;
    std::vector<int> n;
    switch (letter) {
      case 'r':
      case 'c':
      case 'l': {
        p.code = letter == 'r' ? "RES" : letter == 'c' ? "CAP" : "IND";
        if (!available(p.code))
          return refuse(c.line, name + ": the " + std::string(programName()) + " program has no " +
                                    (letter == 'c' ? "capacitors" : "inductors"));
        if (!nodesOf(c, 1, 2, n) || !value(c, 3, p.v1, "the value")) return false;
        std::size_t i = 4;
        if (letter != 'r' && c.tokens.size() >= i + 3 && foldCase(c.tokens[i]) == "ic" && c.tokens[i + 1] == "=") {
          double ic = 0.0;
          if (!value(c, i + 2, ic, "the initial value")) return false;
          if (program_ == Program::TR) p.v2 = ic;
          i += 3;
        }
        if (!noMore(c, i)) return false;
        break;
      }
      case 'v':
      case 'i':
        p.code = letter == 'v' ? "VS" : "CS";
        if (!nodesOf(c, 1, 2, n)) return false;
        if (!readSource(c)) return false;
        break;
      case 'e':
      case 'g': {
        double gain = 0.0;
        if (letter == 'e' && c.tokens.size() > 3 && isOutputMarker(c, 'e')) return true;
        if (c.tokens.size() > 3 && std::find(std::begin(kNonlinearForms), std::end(kNonlinearForms),
                                             foldCase(c.tokens[3])) != std::end(kNonlinearForms))
          return refuse(c.line, name + ": '" + c.tokens[3] + "' sources are outside the supported subset");
        if (!nodesOf(c, 1, 4, n) || !value(c, 5, gain, "the gain") || !noMore(c, 6)) return false;
        p.code = letter == 'e' ? "VVS" : "VCS";
        p.v1 = gain;
        p.cf = n[2];
        p.ct = n[3];
        if (letter == 'e' && gain == kNullorGain) return readNullor(p, n);
        break;
      }
      case 'f':
      case 'h': {
        if (letter == 'h' && c.tokens.size() > 3 && isOutputMarker(c, 'h')) return true;
        if (!nodesOf(c, 1, 2, n)) return false;
        if (c.tokens.size() < 4) return refuse(c.line, name + ": the controlling voltage source is missing");
        p.sense = c.tokens[3];
        if (!value(c, 4, p.v1, "the gain") || !noMore(c, 5)) return false;
        p.code = letter == 'f' ? "CCS" : "CVS";
        break;
      }
      case 'k': {
        if (!hasTwoSlotDevices(program_))
          return refuse(c.line, name + ": coupled inductors exist only in the AC program");
        if (c.tokens.size() < 4) return refuse(c.line, name + ": expected K NAME L1 L2 COUPLING");
        p.sense = c.tokens[1] + " " + c.tokens[2];
        if (!value(c, 3, p.v1, "the coupling") || !noMore(c, 4)) return false;
        couplings_.push_back(p);
        return true;
      }
      default:
        return refuse(c.line, name + ": not an element of the supported subset (R, C, L, V, I, E, G, F, H, K)");
    }
    if (!n.empty()) {
      p.from = n[0];
      p.to = n[1];
    }
    pending_.push_back(p);
    return true;
  }

  // A gain of 1e9 is how zarbnet writes an ideal op amp (E OUT 0 IN+ IN-)
  // and a nullator-norator pair (E NOR+ NOR- NUL+ NUL-): they read back as such.
  bool readNullor(Pending& p, const std::vector<int>& n) {
    p.v1 = 0.0;
    p.cf = p.ct = 0;
    if (n[1] == 0) {
      p.code = "IOA";
      p.out = n[0];
      p.from = n[2];
      p.to = n[3];
      note(p.name + " (gain 1e9) becomes an ideal op amp (IOA)");
      pending_.push_back(p);
      return true;
    }
    Pending nul = p;
    nul.code = "NUL";
    nul.name = p.name + " (nullator)";
    nul.from = n[2];
    nul.to = n[3];
    Pending nor = p;
    nor.code = "NOR";
    nor.from = n[0];
    nor.to = n[1];
    note(p.name + " (gain 1e9) becomes a nullator (NUL) and a norator (NOR)");
    pending_.push_back(nul);
    pending_.push_back(nor);
    return true;
  }

  // "Eout out 0 A B 1" or "Hout out 0 VNAME 1": the output as zarbnet writes it.
  bool isOutputMarker(const Card& c, char letter) {
    const std::string name = foldCase(c.tokens[0]);
    if (name != std::string(1, letter) + "out" || foldCase(c.tokens[1]) != "out" || !isGroundName(c.tokens[2])) return false;
    if (program_ != Program::TF && program_ != Program::TR) return false;
    const std::size_t gainAt = letter == 'e' ? 5 : 4;
    if (c.tokens.size() != gainAt + 1) return false;
    std::optional<double> gain = parseSpiceNumber(c.tokens[gainAt]);
    if (!gain || *gain != 1.0) return false;
    marker_.line = c.line;
    marker_.letter = letter;
    marker_.sense = letter == 'h' ? c.tokens[3] : "";
    if (letter == 'e') {
      std::vector<int> n;
      if (!nodesOf(c, 3, 2, n)) return false;
      marker_.cf = n[0];
      marker_.ct = n[1];
    }
    hasMarker_ = true;
    return true;
  }

  bool readSource(const Card& c) {
    SourceValues s;
    std::size_t i = 3;
    const std::size_t n = c.tokens.size();
    while (i < n) {
      const std::string word = foldCase(c.tokens[i]);
      if (word == "dc") {
        if (!value(c, i + 1, s.dc, "the DC value")) return false;
        s.hasDc = true;
        i += 2;
      } else if (word == "ac") {
        if (!value(c, i + 1, s.acMag, "the AC magnitude")) return false;
        s.hasAc = true;
        i += 2;
        if (i < n && parseSpiceNumber(c.tokens[i])) {
          if (!value(c, i, s.acPhase, "the AC phase")) return false;
          ++i;
        }
      } else if (std::find(std::begin(kWaveforms), std::end(kWaveforms), word) != std::end(kWaveforms)) {
        s.wave = word;
        ++i;
        const bool parens = i < n && c.tokens[i] == "(";
        if (parens) ++i;
        while (i < n && c.tokens[i] != ")") {
          std::optional<double> x = parseSpiceNumber(c.tokens[i]);
          if (!x) {
            if (!parens) break;
            return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is not a number");
          }
          if (!fitsCircuitFile(*x))
            return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is beyond the range of the circuit files");
          s.args.push_back(*x);
          ++i;
        }
        if (parens) {
          if (i >= n) return refuse(c.line, c.tokens[0] + ": ')' is missing");
          ++i;
        }
      } else if (!s.hasDc && parseSpiceNumber(c.tokens[i])) {
        if (!value(c, i, s.dc, "the value")) return false;
        s.hasDc = true;
        ++i;
      } else {
        return refuse(c.line, c.tokens[0] + ": '" + c.tokens[i] + "' is outside the supported subset");
      }
    }
    sources_.push_back({pending_.size(), s});
    return true;
  }

  // Which sources drive the program's analysis, with their values; the
  // others are zero there and become shorts (V) or opens (I).
  bool classifySources(InputFunction& input) {
    int inputs = 0;
    std::string firstInput;
    for (auto& [index, s] : sources_) {
      Pending& p = pending_[index];
      const bool vs = p.code == "VS";
      bool live = false;
      switch (program_) {
        case Program::DC:
          p.v1 = s.dc;
          live = s.dc != 0.0;
          break;
        case Program::AC:
          p.v1 = s.acMag;
          p.v2 = s.acPhase;
          live = s.acMag != 0.0;
          break;
        case Program::TF: live = s.hasAc && s.acMag != 0.0; break;
        case Program::TR: live = !s.wave.empty() || s.dc != 0.0; break;
      }
      if (!live) {
        p.code = vs ? "SCR" : "OCR";
        p.v1 = p.v2 = 0.0;
        note(p.name + " is zero in the " + std::string(programName()) + " analysis: " +
             (vs ? "a short circuit (SCR)" : "an open circuit (OCR)"));
        continue;
      }
      if (program_ == Program::TF || program_ == Program::TR) {
        if (++inputs > 1)
          return refuse(p.line, p.name + ": a second input source (the first is " + firstInput + "); the " +
                                    std::string(programName()) + " program takes exactly one");
        firstInput = p.name;
        p.v1 = p.v2 = 0.0;  // the input carries no value of its own
        if (program_ == Program::TR && !readWaveform(p, s, input)) return false;
      }
    }
    if (program_ == Program::TF && inputs == 0) return refuse(0, "no source has an AC value: the transfer-function program needs one input source");
    return true;
  }

  // The input of the transient program, from the source's waveform; what it
  // holds (the cosine's w^2 among them) must fit the circuit files too.
  bool readWaveform(const Pending& p, const SourceValues& s, InputFunction& input) {
    if (!waveformInput(p, s, input)) return false;
    if (!isFinite(input))
      return refuse(p.line, p.name + ": the input this " + (s.wave.empty() ? std::string("step") : s.wave) +
                                " waveform makes is beyond the range of the circuit files");
    return true;
  }

  bool waveformInput(const Pending& p, const SourceValues& s, InputFunction& input) {
    const std::vector<double>& a = s.args;
    auto arg = [&](std::size_t i) { return i < a.size() ? a[i] : 0.0; };
    auto toFloat = [](double x) { return static_cast<float>(x); };
    if (s.wave.empty()) {
      setPowerInput(input, 2, toFloat(s.dc));
      note(p.name + " is the input: a step of " + spiceValue(s.dc));
      return true;
    }
    if (s.wave == "sin" && a.size() >= 3 && arg(0) == 0.0 && arg(3) == 0.0 && arg(4) == 0.0) {
      // A sin(2 pi f t + phase) = A cos(2 pi f t + phase - 90 degrees)
      setCosineInput(input, toFloat(arg(1)), toFloat(2.0 * std::numbers::pi * arg(2)), toFloat(arg(5) - 90.0));
      note(p.name + " is the input: a cosine");
      return true;
    }
    if (s.wave == "pulse" && a.size() >= 6 && arg(0) == 0.0 && arg(2) == 0.0) {
      const double area = arg(1) * (arg(5) + (arg(3) + arg(4)) / 2.0);
      if (std::fabs(area - 1.0) > 1e-3)
        return refuse(p.line, p.name + ": a pulse is read as the unit impulse and needs area 1; this one has area " +
                                  spiceValue(area));
      setUnitImpulse(input);
      note(p.name + " is the input: a unit impulse");
      return true;
    }
    if (s.wave == "pwl" && a.size() >= 4 && a.size() % 2 == 0 && arg(0) == 0.0) {
      // A straight line from the origin is a ramp; a constant is a step.
      bool ramp = arg(1) == 0.0, step = true;
      const double slope = arg(3) / arg(2);
      for (std::size_t i = 2; i < a.size(); i += 2) {
        ramp = ramp && a[i] > 0.0 && std::fabs(a[i + 1] - slope * a[i]) <= 1e-6 * std::fabs(a[i + 1]);
        step = step && a[i + 1] == arg(1);
      }
      if (ramp && std::isfinite(slope)) {
        setPowerInput(input, 3, toFloat(slope));
        note(p.name + " is the input: a ramp of slope " + spiceValue(slope));
        return true;
      }
      if (step) {
        setPowerInput(input, 2, toFloat(arg(1)));
        note(p.name + " is the input: a step of " + spiceValue(arg(1)));
        return true;
      }
    }
    return refuse(p.line, p.name + ": this " + s.wave +
                              " waveform is none of the transient program's inputs (unit impulse, step, ramp from 0, "
                              "cosine)");
  }

  Pending* find(std::string_view name, char letter) {
    const std::string key = foldCase(name);
    for (Pending& p : pending_)
      if (foldCase(p.name) == key && p.letter == letter) return &p;
    return nullptr;
  }

  bool coupleInductors() {
    for (const Pending& k : couplings_) {
      const std::size_t blank = k.sense.find(' ');
      Pending* a = find(k.sense.substr(0, blank), 'l');
      Pending* b = find(k.sense.substr(blank + 1), 'l');
      if (!a || !b) return refuse(k.line, k.name + ": both coupled elements must be inductors of this netlist");
      if (a == b) return refuse(k.line, k.name + ": an inductor cannot be coupled to itself");
      if (a->code == "ML " || a->removed || b->code == "ML " || b->removed)
        return refuse(k.line, k.name + ": an inductor can be coupled to one other inductor only");
      if (a > b) std::swap(a, b);  // the ML takes the place of the first
      // M = k sqrt(L1 L2): two inductances of opposite signs have no M.
      const double product = a->v1 * b->v1;
      const double mutual = k.v1 * std::sqrt(product);
      if (product < 0.0)
        return refuse(k.line, k.name + ": " + a->name + " and " + b->name + " have inductances of opposite signs");
      if (!fitsCircuitFile(mutual))
        return refuse(k.line, k.name + ": the mutual inductance " + spiceValue(mutual) +
                                  " is beyond the range of the circuit files");
      a->code = "ML ";
      a->from2 = b->from;
      a->to2 = b->to;
      a->l2 = b->v1;
      a->v2 = mutual;
      b->removed = true;
      note(k.name + " couples " + a->name + " and " + b->name + " into coupled coils (ML), M = " + spiceValue(a->v2));
    }
    return true;
  }

  int slotsOf(const Pending& p) const { return p.code == "ML " ? 2 : 1; }

  bool numberDevices() {
    int device = 0;
    for (Pending& p : pending_) {
      if (p.removed) continue;
      if (!available(p.code))
        return refuse(p.line, p.name + ": the " + std::string(programName()) + " program has no " + p.code);
      p.device = ++device;
      slots_ += slotsOf(p);
      if (slots_ > limits_.deviceLimit) return capacityRefusal(p.line);
    }
    return true;
  }

  bool capacityRefusal(int line) {
    return refuse(line, std::string("the circuit needs more than the ") + std::to_string(limits_.deviceLimit) +
                            (hasTwoSlotDevices(program_) ? " device slots" : " devices") + " of the " +
                            std::string(programName()) + " program");
  }

  bool resolveCurrentControl() {
    for (Pending& p : pending_) {
      if (p.code != "CCS" && p.code != "CVS") continue;
      Pending* v = find(p.sense, 'v');
      if (!v) return refuse(p.line, p.name + ": '" + p.sense + "' is no voltage source of this netlist");
      p.contDevice = v->device;
      usedAsControl_.push_back(v->device);
    }
    return true;
  }

  // Whether the device can give a controlled source its voltage, or its current.
  bool senses(const Pending& q, bool current = false) const {
    std::string code3 = q.code;
    code3.resize(3, ' ');
    const CatalogEntry* e = findDevice(code3, program_);
    return e && canBeControllingDevice(e->kind, program_, current);
  }
  bool currentSensor(const Pending& q) const { return senses(q, true) && q.code != "VVS" && q.code != "CVS"; }

  bool resolveVoltageControl() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      Pending& p = pending_[i];
      if (p.code != "VVS" && p.code != "VCS") continue;
      // A passive device or a source across the nodes before any other, the
      // same way round before the other.
      int chosen = 0;
      for (int pass = 0; pass < 4 && chosen == 0; ++pass)
        for (const Pending& q : pending_) {
          if (&q == &p || q.removed || q.device == 0 || !senses(q) || (pass < 2 && !currentSensor(q))) continue;
          if (std::find(usedAsControl_.begin(), usedAsControl_.end(), q.device) != usedAsControl_.end()) continue;
          const bool same = q.from == p.cf && q.to == p.ct, reversed = q.from == p.ct && q.to == p.cf;
          if ((pass % 2 == 0 && same) || (pass % 2 == 1 && reversed)) {
            chosen = q.device;
            if (pass % 2 == 1) p.v1 = -p.v1;  // sensed the other way round
            break;
          }
        }
      if (chosen == 0) {
        Pending open;
        open.line = p.line;
        open.name = p.name + " (sensing)";
        open.code = "OCR";
        open.from = p.cf;
        open.to = p.ct;
        open.device = static_cast<int>(++extraDevices_) + deviceCount();
        slots_ += 1;
        if (slots_ > limits_.deviceLimit) return capacityRefusal(p.line);
        chosen = open.device;
        note(p.name + " senses its controlling nodes through an added open circuit (OCR), device #" +
             std::to_string(open.device));
        extras_.push_back(open);
      }
      p.contDevice = chosen;
      usedAsControl_.push_back(chosen);
    }
    return true;
  }

  int deviceCount() const {
    int n = 0;
    for (const Pending& p : pending_)
      if (!p.removed) ++n;
    return n;
  }

  // Finds the device whose voltage or current the output is.
  bool chooseOutput() {
    if (program_ != Program::TF && program_ != Program::TR) return true;
    if (output_) {
      const std::string key = foldCase(output_->element);
      for (const Pending& p : pending_)
        if (!p.removed && foldCase(p.name) == key) {
          outputDevice_ = p.device;
          outputKind_ = output_->current ? 2 : 1;
          return true;
        }
      return refuse(0, "no element named '" + output_->element + "' to take the output from");
    }
    if (!hasMarker_) {
      note("no output is selected: choose one in the editor");
      return true;
    }
    if (marker_.letter == 'h') {
      Pending* v = find(marker_.sense, 'v');
      if (!v) return refuse(marker_.line, "Hout: '" + marker_.sense + "' is no voltage source of this netlist");
      outputDevice_ = v->device;
      outputKind_ = 2;
      return true;
    }
    for (const Pending& p : pending_) {
      const bool opAmp = p.code == "IOA";
      if (p.removed || p.device == 0) continue;
      if ((opAmp && p.out == marker_.cf && marker_.ct == 0) || (!opAmp && p.from == marker_.cf && p.to == marker_.ct)) {
        outputDevice_ = p.device;
        outputKind_ = 1;
        return true;
      }
    }
    return refuse(marker_.line, "Eout: no device lies across the nodes it measures");
  }

  void put(DeviceList& list, int slot, const Pending& p) {
    Device& d = list.slot(slot);
    d.setCode(p.code);
    d.fromNode = static_cast<std::int16_t>(p.from);
    d.toNode = static_cast<std::int16_t>(p.to);
    d.outNode = static_cast<std::int16_t>(p.out);
    d.contDevice = static_cast<std::int16_t>(p.contDevice);
    d.value1 = static_cast<float>(p.v1);
    d.value2 = static_cast<float>(p.v2);
  }

  void fill(DeviceList& list) {
    clearCircuit(list);
    int slot = 0;
    for (const Pending& p : pending_) {
      if (p.removed) continue;
      put(list, ++slot, p);
      if (p.code == "ML ") {
        Device& c = list.slot(++slot);
        c.fromNode = static_cast<std::int16_t>(p.from2);
        c.toNode = static_cast<std::int16_t>(p.to2);
        c.value1 = static_cast<float>(p.l2);
      }
    }
    for (const Pending& p : extras_) put(list, ++slot, p);
    list.deviceCount = static_cast<std::int16_t>(deviceCount() + static_cast<int>(extras_.size()));
    list.slotCount = static_cast<std::int16_t>(slot);
    if (program_ == Program::AC) {
      if (hasFrequency_) {
        list.frequency = static_cast<float>(frequency_);
      } else {
        note("no .ac card: the frequency is 1 rad/sec (set it with S in the editor)");
      }
    }
    list.output.outputDevice = static_cast<std::int16_t>(outputDevice_);
    list.output.outputKind = static_cast<std::int16_t>(outputKind_);
  }

  Program program_;
  ImportLimits limits_;
  const std::optional<OutputChoice>& output_;
  NetlistImport result_;
  std::vector<Card> cards_;
  std::vector<Pending> pending_;
  std::vector<Pending> couplings_;
  std::vector<Pending> extras_;
  std::vector<std::pair<std::size_t, SourceValues>> sources_;
  std::vector<int> usedAsControl_;
  NodeNumbering nodes_;
  Pending marker_;
  bool hasMarker_ = false;
  bool nodeLimitHit_ = false;
  std::size_t extraDevices_ = 0;
  int slots_ = 0;
  double frequency_ = 1.0;
  bool hasFrequency_ = false;
  int outputDevice_ = 0;
  int outputKind_ = 0;
};

}  // namespace

NetlistImport parseNetlist(std::string_view text, Program program, const ImportLimits& limits,
                           const std::optional<OutputChoice>& output, DeviceList& list, InputFunction& input) {
  return Parser(program, limits, output).run(text, list, input);
}

}  // namespace zarb
