#include "net/netlist_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>

#include "net/netlist_writer.h"
#include "net/node_names.h"
#include "net/operating_point.h"
#include "net/spice_number.h"
#include "net/subcircuits.h"

namespace zarb {
namespace {

// A value worked out from the netlist's (a mutual inductance, a slope), as
// the circuit file stores it: the shortest decimal of its 32-bit real, so
// that a note does not show the double's last-digit noise.
std::string storedText(double x) {
  return fitsCircuitFile(x) ? spiceValue(static_cast<float>(x)) : spiceValue(x);
}

// Why a value the file cannot hold is refused.
std::string outsideCircuitFiles(double x) {
  return std::fabs(x) < 1.0 ? "is too small for the circuit files (their 32-bit reals would hold 0)"
                            : "is beyond the range of the circuit files";
}

// Elements outside the subset, by first letter, for the refusal.
struct Unsupported {
  // Lower case, because it is compared with the lowered first letter of the element name.
  char letter;
  std::string_view what;
};
constexpr Unsupported kUnsupported[] = {
    {'a', "a code model"},        {'b', "a behavioural source"}, {'d', "a diode"},
    {'j', "a JFET"},              {'m', "a MOSFET"},             {'o', "a lossy transmission line"},
    {'q', "a bipolar transistor"}, {'s', "a switch"},            {'t', "a transmission line"},
    {'u', "a distributed RC line"}, {'w', "a switch"},           {'z', "a MESFET"},
};


// A device before numbering.
struct Pending {
  std::string file;  // where its card is
  int line = 0;
  std::string name;  // as written (with its instance path)
  char letter = 0;   // lower case
  std::string code;  // "RES", "VS", ...
  int from = 0, to = 0, out = 0;
  double v1 = 0.0, v2 = 0.0;
  int cf = 0, ct = 0;   // E, G: controlling nodes
  std::string sense;    // F, H: controlling source
  int from2 = 0, to2 = 0;  // ML companion
  double l2 = 0.0;
  bool removed = false;    // an inductor taken into an ML
  bool hasIc = false;      // C, L: an ic= was written
  int device = 0;          // its number once numbered
  int contDevice = 0;
};

// What a V or I card gives: DC value, AC phasor, transient waveform.
struct SourceValues {
  // Set by "DC value" or by a bare number. Once it is set, another bare number on the card is
  // refused.
  bool hasDc = false;
  double dc = 0.0;
  bool hasAc = false;
  double acMag = 0.0, acPhase = 0.0;
  std::string wave;  // "pulse", "sin", "pwl", ... (lower case), empty when none
  std::vector<double> args;
};

// All of these are recognised on a source card, so a program that ignores waveforms can still read
// the card. The transient program goes on to accept only certain forms of pulse, sin and pwl.
constexpr std::string_view kWaveforms[] = {"pulse", "sin", "pwl", "exp", "sffm", "am", "trnoise", "trrandom"};

// Source options for a distortion analysis, which a linear one does not use.
constexpr std::string_view kDistortionOptions[] = {"distof1", "distof2"};

// The .tran card: .tran TSTEP TSTOP [TSTART [TMAX]] [UIC].
struct TransientSpan {
  std::string file;
  int line = 0;
  double step = 0.0, stop = 0.0;
  bool uic = false;  // start from the ic= values, not from the operating point
};

// sin(x degrees), exactly 0, 1 or -1 at the multiples of 90 degrees.
double sineOfDegrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  if (r == 0.0 || r == 180.0) return 0.0;
  if (r == 90.0) return 1.0;
  if (r == 270.0) return -1.0;
  return std::sin(degrees * std::numbers::pi / 180.0);
}

// Two nodes named by a card (.pz, or the Eout marker), once numbered.
struct NodePair {
  std::string file;
  int line = 0;
  std::string first, second;  // as written
};

class Parser {
 public:
  Parser(Program program, const ImportLimits& limits, const ImportChoices& choices)
      : program_(program), limits_(limits), choices_(choices) {}

  NetlistImport run(std::string_view text, const NetlistSource& source, DeviceList& list, InputFunction& input) {
    const auto refused = [&] {
      result_.ok = false;
      result_.file = error_.file;
      result_.line = error_.line;
      result_.reason = error_.reason;
      return result_;
    };
    if (!readCards(text, source) || !readElements() || !coupleInductors() || !classifySources(input) ||
        !numberDevices() || !resolveCurrentControl() || !resolveVoltageControl() || !chooseOutput())
      return refused();
    fill(list);
    if (!chooseInitialState(list)) return refused();
    std::vector<std::string> notes;
    // The title first, then the node mapping, then what became of what.
    notes.push_back("title: " + title_);
    for (const std::string& line : nodes_.mappingLines()) notes.push_back("node " + line);
    notes.insert(notes.end(), result_.notes.begin(), result_.notes.end());
    result_.notes = std::move(notes);
    result_.ok = true;
    return result_;
  }

 private:
  bool refuse(const std::string& file, int line, std::string reason) { return error_.refuse(file, line, std::move(reason)); }
  bool refuse(const Card& c, std::string reason) { return refuse(c.file, c.line, std::move(reason)); }
  bool refuse(const Pending& p, std::string reason) { return refuse(p.file, p.line, std::move(reason)); }
  bool refuseNetlist(std::string reason) { return refuse("", 0, std::move(reason)); }
  void note(std::string text) { result_.notes.push_back(std::move(text)); }

  // Whether a waveform's parameter fits the circuit file; the last that does not is kept for the refusal.
  bool fitsFile(double x) {
    if (fitsCircuitFile(x)) return true;
    unfit_ = x;
    return false;
  }

  // The step input of the given value, the source at `atZero` at t = 0 (its
  // operating point); how it was read follows in `how` (may be empty).
  bool stepInput(double value, double atZero, const std::string& how, InputFunction& input, std::string& what,
                 bool& fits) {
    what = "a step of " + spiceValue(value) + how;
    inputAtZero_ = atZero;
    if ((fits = fitsFile(value))) setPowerInput(input, 2, static_cast<float>(value));
    return true;
  }

  // The code is padded with blanks to three characters for the catalog lookup, so "VS" is looked
  // up as "VS ".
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
    // Reached only if program_ holds a value outside the enumeration.
    return "";
  }

  bool readCards(std::string_view text, const NetlistSource& source) {
    Deck deck;
    FlatNetlist flat;
    // Room for every device and a marker or two; beyond that no instance may add.
    const int elementLimit = limits_.deviceLimit + 2;
    if (!readDeck(text, source.self, source.includes, deck, error_) ||
        !flattenSubcircuits(deck.cards, elementLimit, capacityReason(), flat, error_))
      return false;
    title_ = deck.title;
    for (std::string& n : deck.notes) note(std::move(n));
    cards_ = std::move(flat.cards);
    for (std::string& n : flat.notes) note(std::move(n));
    return true;
  }

  std::optional<int> node(const Card& c, std::size_t i) {
    if (i >= c.tokens.size()) return std::nullopt;
    const std::string& t = c.tokens[i];
    if (t == "(" || t == ")" || t == "=") return std::nullopt;
    const int n = nodes_.numberOf(t);
    if (n > limits_.nodeLimit) {
      refuse(c, "node '" + t + "' would be node " + std::to_string(n) + "; the " + std::string(programName()) +
                    " program numbers nodes up to " + std::to_string(limits_.nodeLimit));
      nodeLimitHit_ = true;
      return std::nullopt;
    }
    return n;
  }

  bool nodesOf(const Card& c, std::size_t first, std::size_t count, std::vector<int>& out) {
    for (std::size_t i = first; i < first + count; ++i) {
      std::optional<int> n = node(c, i);
      if (!n) return nodeLimitHit_ ? false : refuse(c, c.tokens[0] + ": expected " + std::to_string(count) + " node names");
      out.push_back(*n);
    }
    return true;
  }

  bool value(const Card& c, std::size_t i, double& v, std::string_view what) {
    if (i >= c.tokens.size()) return refuse(c, c.tokens[0] + ": " + std::string(what) + " is missing");
    std::optional<double> x = parseSpiceNumber(c.tokens[i]);
    if (!x) return notANumber(c, i);
    if (!fitsCircuitFile(*x)) return refuse(c, c.tokens[0] + ": '" + c.tokens[i] + "' " + outsideCircuitFiles(*x));
    v = *x;
    return true;
  }

  bool notANumber(const Card& c, std::size_t i) {
    return refuse(c, c.tokens[0] + ": '" + c.tokens[i] + "' " +
                         (isSpiceNumberTooLarge(c.tokens[i]) ? outsideCircuitFiles(HUGE_VAL) : "is not a number"));
  }

  // A value the circuit file stores, worked out from what the card gives.
  bool stored(const Card& c, double v, const std::string& what) {
    if (fitsCircuitFile(v)) return true;
    return refuse(c, c.tokens[0] + ": " + what + " " + spiceValue(v) + " " + outsideCircuitFiles(v));
  }

  bool isNumber(const Card& c, std::size_t i) const { return i < c.tokens.size() && parseSpiceNumber(c.tokens[i]); }
  // "key = value": whether token i is followed by "=".
  static bool assigns(const Card& c, std::size_t i) { return i + 1 < c.tokens.size() && c.tokens[i + 1] == "="; }

  bool noMore(const Card& c, std::size_t i) {
    if (i < c.tokens.size()) return refuse(c, c.tokens[0] + ": '" + c.tokens[i] + "' is outside the supported subset");
    return true;
  }

  bool readElements() {
    for (const Card& c : cards_) {
      const std::string first = foldCase(c.tokens[0]);
      if (c.letter == '.') {
        if (!isReadControl(first)) return refuse(c, "'" + c.tokens[0] + "' is outside the supported subset");
        if (first == ".ac" && !readFrequency(c)) return false;
        if (first == ".pz" && !readPoleZero(c)) return false;
        if (first == ".tran" && !readTransient(c)) return false;
        continue;
      }
      for (const Pending& p : pending_)
        if (foldCase(p.name) == first) return refuse(c, c.tokens[0] + ": a second element of this name");
      if (!readElement(c)) return false;
      // Every element read so far takes a slot at least: past the limit, the
      // circuit cannot fit, however many cards follow.
      if (static_cast<int>(pending_.size()) > limits_.deviceLimit) return refuse(c, capacityReason());
    }
    if (pending_.empty()) return refuseNetlist("the netlist has no elements");
    return true;
  }

  bool readFrequency(const Card& c) {
    if (program_ != Program::AC || sawAc_) return true;
    sawAc_ = true;
    // .ac lin|dec|oct points fstart fstop
    double points = 0.0, from = 0.0, to = 0.0;
    const std::string kind = c.tokens.size() > 1 ? foldCase(c.tokens[1]) : "";
    if (c.tokens.size() != 5 || (kind != "lin" && kind != "dec" && kind != "oct"))
      return refuse(c, ".ac: expected .ac LIN|DEC|OCT POINTS FSTART FSTOP");
    if (!value(c, 2, points, "the number of points") || !value(c, 3, from, "the start frequency") ||
        !value(c, 4, to, "the stop frequency"))
      return false;
    if (choices_.omega) return true;
    if (!(from > 0.0))
      return refuse(c, ".ac starts at " + spiceValue(from) +
                           " Hz, a frequency the AC program does not take: choose one with --frequency F or --omega W");
    const double omega = 2.0 * std::numbers::pi * from;
    if (!stored(c, omega, "the angular frequency")) return false;
    frequency_ = omega;
    hasFrequency_ = true;
    if (from != to || points != 1.0)
      note(".ac sweeps from " + spiceValue(from) + " to " + spiceValue(to) + " Hz: the AC program solves at one "
           "frequency and takes the first, " + spiceValue(from) + " Hz (" + spiceValue(static_cast<float>(omega)) +
           " rad/sec); --frequency F or --omega W chooses another");
    return true;
  }

  // The transient program's span (for a pulse) and where it starts: the
  // first .tran card.
  bool readTransient(const Card& c) {
    if (program_ != Program::TR || tran_) return true;
    const std::size_t n = c.tokens.size();
    TransientSpan t{c.file, c.line};
    t.uic = n > 1 && foldCase(c.tokens[n - 1]) == "uic";
    const std::size_t values = n - 1 - (t.uic ? 1 : 0);
    if (values < 2 || values > 4) return refuse(c, ".tran: expected .tran TSTEP TSTOP [TSTART [TMAX]] [UIC]");
    double ignored = 0.0;
    if (!value(c, 1, t.step, "the time step") || !value(c, 2, t.stop, "the stop time") ||
        (values > 2 && !value(c, 3, ignored, "the start time")) ||
        (values > 3 && !value(c, 4, ignored, "the largest step")))
      return false;
    if (!(t.step > 0.0) || !(t.stop > 0.0)) return refuse(c, ".tran: the time step and the stop time must be above 0");
    tran_ = t;
    return true;
  }

  // .pz IN+ IN- OUT+ OUT- VOL|CUR POL|ZER|PZ: where the input and output are.
  bool readPoleZero(const Card& c) {
    if (program_ != Program::TF && program_ != Program::TR) return true;
    if (c.tokens.size() != 7) return refuse(c, ".pz: expected .pz IN+ IN- OUT+ OUT- VOL|CUR POL|ZER|PZ");
    poleZeroIn_ = NodePair{c.file, c.line, c.tokens[1], c.tokens[2]};
    poleZeroOut_ = NodePair{c.file, c.line, c.tokens[3], c.tokens[4]};
    poleZeroCurrent_ = foldCase(c.tokens[5]) == "cur";
    return true;
  }

  bool readElement(const Card& c) {
    const std::string& name = c.tokens[0];
    const char letter = c.letter;
    for (const Unsupported& u : kUnsupported)
      if (u.letter == letter)
        return refuse(c, name + ": " + std::string(u.what) +
                             " is outside the supported subset (R, C, L, V, I, E, G, F, H, K)");
    Pending p;
    p.file = c.file;
    p.line = c.line;
    p.name = name;
    p.letter = letter;
    std::vector<int> n;
    switch (letter) {
      case 'r':
      case 'c':
      case 'l':
        if (!nodesOf(c, 1, 2, n) || !readPassive(c, p)) return false;
        break;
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
        if (c.tokens.size() > 3 && isNonlinearForm(foldCase(c.tokens[3])))
          return refuse(c, name + ": '" + c.tokens[3] + "' sources are outside the supported subset");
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
        if (c.tokens.size() < 4) return refuse(c, name + ": the controlling voltage source is missing");
        p.sense = c.tokens[3];
        if (!value(c, 4, p.v1, "the gain") || !noMore(c, 5)) return false;
        p.code = letter == 'f' ? "CCS" : "CVS";
        break;
      }
      case 'k': {
        if (!hasTwoSlotDevices(program_) && program_ != Program::DC)
          return refuse(c, name + ": coupled inductors exist only in the AC program");
        if (c.tokens.size() < 4) return refuse(c, name + ": expected K NAME L1 L2 COUPLING");
        p.sense = c.tokens[1] + " " + c.tokens[2];
        if (!value(c, 3, p.v1, "the coupling") || !noMore(c, 4)) return false;
        couplings_.push_back(p);
        return true;
      }
      default:
        return refuse(c, name + ": not an element of the supported subset (R, C, L, V, I, E, G, F, H, K)");
    }
    if (!n.empty()) {
      p.from = n[0];
      p.to = n[1];
    }
    pending_.push_back(p);
    return true;
  }

  // R, C, L: NAME N+ N- [r=|c=|l=]VALUE and then, in any order, ic= (C, L),
  // ac= (R), m= and scale=.
  bool readPassive(const Card& c, Pending& p) {
    const char letter = p.letter;
    p.code = letter == 'r' ? "RES" : letter == 'c' ? "CAP" : "IND";
    std::size_t i = 3;
    if (i < c.tokens.size() && assigns(c, i) && foldCase(c.tokens[i]) == std::string(1, letter)) i += 2;
    if (!value(c, i, p.v1, "the value")) return false;
    ++i;
    double ic = 0.0, m = 1.0, scale = 1.0;
    std::optional<double> acValue;
    while (i < c.tokens.size() && assigns(c, i)) {
      const std::string key = foldCase(c.tokens[i]);
      double v = 0.0;
      if ((key == "ic" && letter != 'r') || (key == "ac" && letter == 'r') || key == "m" || key == "scale") {
        if (!value(c, i + 2, v, key == "ic" ? "the initial value" : key + "=")) return false;
      } else {
        break;
      }
      if (key == "ic") {
        ic = v;
        p.hasIc = true;
      }
      if (key == "ac") acValue = v;
      if (key == "m") m = v;
      if (key == "scale") scale = v;
      i += 3;
    }
    if (!noMore(c, i)) return false;
    if (!(m > 0.0)) return refuse(c, p.name + ": m= is the number of elements in parallel and must be above 0");
    // m in parallel: a resistance or inductance divided by m, a capacitance multiplied.
    const auto effective = [&](double v) { return letter == 'c' ? v * scale * m : v * scale / m; };
    const bool acAnalysis = program_ == Program::AC || program_ == Program::TF;
    p.v1 = effective(acValue && acAnalysis ? *acValue : p.v1);
    if (!stored(c, p.v1, letter == 'r' ? "the resistance" : letter == 'c' ? "the capacitance" : "the inductance"))
      return false;
    if (acValue && acAnalysis)
      note(p.name + ": the AC resistance " + spiceValue(static_cast<float>(p.v1)) + " (ac=) in the " +
           std::string(programName()) + " analysis");
    if (program_ == Program::TR) p.v2 = ic;
    if (program_ == Program::DC && letter != 'r') {
      // DC: no current through a capacitor, no voltage across an inductor.
      const bool cap = letter == 'c';
      p.code = cap ? "OCR" : "SCR";
      p.v1 = 0.0;
      note(p.name + (cap ? " is open in the DC analysis: an open circuit (OCR)"
                         : " is shorted in the DC analysis: a short circuit (SCR)"));
    }
    if (!available(p.code))
      return refuse(c, p.name + ": the " + std::string(programName()) + " program has no " +
                           (letter == 'c' ? "capacitors" : "inductors"));
    return true;
  }

  // A gain of 1e9 is how zarbnet writes an ideal op amp (E OUT 0 IN+ IN-)
  // and a nullator-norator pair (E NOR+ NOR- NUL+ NUL-): they read back as such.
  bool readNullor(Pending& p, const std::vector<int>& n) {
    // The gain served only as a mark and the controlling nodes become device nodes, so neither may
    // remain in the devices.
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
    // The norator keeps the name as written while the nullator has a suffix, so an output chosen
    // by element name finds the norator.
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
    markerLetter_ = letter;
    if (letter == 'h') {
      markerSense_ = NodePair{c.file, c.line, c.tokens[3], ""};
    } else {
      marker_ = NodePair{c.file, c.line, c.tokens[3], c.tokens[4]};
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
      // dc=1 and ac=1 are dc 1 and ac 1.
      const std::size_t after = assigns(c, i) ? i + 2 : i + 1;
      if (word == "dc") {
        if (!value(c, after, s.dc, "the DC value")) return false;
        s.hasDc = true;
        i = after + 1;
      } else if (word == "ac") {
        // AC [MAGNITUDE [PHASE]]: the magnitude is 1 when none is given.
        s.hasAc = true;
        s.acMag = 1.0;
        const bool withEquals = assigns(c, i);
        i = after;
        if (withEquals && !isNumber(c, i))
          return refuse(c, c.tokens[0] + ": the AC magnitude is missing after ac=");
        if (isNumber(c, i)) {
          if (!value(c, i, s.acMag, "the AC magnitude")) return false;
          ++i;
          if (isNumber(c, i)) {
            if (!value(c, i, s.acPhase, "the AC phase")) return false;
            ++i;
          }
        }
      } else if (std::find(std::begin(kDistortionOptions), std::end(kDistortionOptions), word) !=
                 std::end(kDistortionOptions)) {
        // DISTOF1 [MAGNITUDE [PHASE]]
        std::string option = c.tokens[i++];
        for (int k = 0; k < 2 && isNumber(c, i); ++k, ++i) option += " " + c.tokens[i];
        note(c.tokens[0] + ": " + option + " is read past: it is for a distortion analysis");
      } else if (std::find(std::begin(kWaveforms), std::end(kWaveforms), word) != std::end(kWaveforms)) {
        s.wave = word;
        ++i;
        const bool parens = i < n && c.tokens[i] == "(";
        if (parens) ++i;
        while (i < n && c.tokens[i] != ")") {
          std::optional<double> x = parseSpiceNumber(c.tokens[i]);
          if (!x) {
            if (!parens) break;
            return notANumber(c, i);
          }
          s.args.push_back(*x);
          ++i;
        }
        if (parens) {
          if (i >= n) return refuse(c, c.tokens[0] + ": ')' is missing");
          ++i;
        }
      } else if (!s.hasDc && isNumber(c, i)) {
        if (!value(c, i, s.dc, "the value")) return false;
        s.hasDc = true;
        ++i;
      } else {
        return refuse(c, c.tokens[0] + ": '" + c.tokens[i] + "' is outside the supported subset");
      }
    }
    sources_.push_back({pending_.size(), s});
    return true;
  }

  // Whether a source is the input of the reactive programs: the one named
  // on the command line, else the one with an AC value (TF) or a waveform
  // or DC value (TR).
  bool isInput(const Pending& p, const SourceValues& s) const {
    if (choices_.input) return foldCase(p.name) == foldCase(*choices_.input);
    if (program_ == Program::TF) return s.hasAc && s.acMag != 0.0;
    return !s.wave.empty() || s.dc != 0.0;
  }

  // Which sources drive the program's analysis, with their values; the
  // others are zero there and become shorts (V) or opens (I).
  bool classifySources(InputFunction& input) {
    const bool reactive = program_ == Program::TF || program_ == Program::TR;
    if (reactive && choices_.input && !checkInputChoice()) return false;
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
        case Program::TF:
        case Program::TR: live = isInput(p, s); break;
      }
      if (!live) {
        // The transient program has one input: any other source must be
        // zero over the span. A transfer function is small-signal, where
        // only the input's AC value counts.
        if (program_ == Program::TR && !isZeroInTime(s))
          return refuse(p, p.name + ": " + timeValue(s) + " is not zero over the transient span, and the transient "
                               "program has one input source, " + inputName() + ": every other source must be zero");
        p.code = vs ? "SCR" : "OCR";
        p.v1 = p.v2 = 0.0;
        note(p.name + " is zero in the " + (program_ == Program::TF ? std::string("small-signal ") : std::string()) +
             std::string(programName()) + " analysis: " + (vs ? "a short circuit (SCR)" : "an open circuit (OCR)"));
        continue;
      }
      if (reactive) {
        if (++inputs > 1)
          return refuse(p, p.name + ": a second input source (the first is " + firstInput + "); the " +
                               std::string(programName()) + " program takes exactly one: choose it with --input ELEMENT");
        firstInput = p.name;
        p.v1 = p.v2 = 0.0;  // the input carries no value of its own
        if (program_ == Program::TR && !readWaveform(p, s, input)) return false;
      }
    }
    if (program_ == Program::TF && inputs == 0) return refuseNetlist(noInputReason());
    return true;
  }

  // Whether a source is zero at every time: its DC value when it has no
  // waveform, else the waveform's values (levels, offsets, amplitudes).
  static bool isZeroInTime(const SourceValues& s) {
    if (s.wave.empty()) return s.dc == 0.0;
    const std::vector<double>& a = s.args;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool level = s.wave == "pwl" ? i % 2 == 1 : (s.wave == "pulse" || s.wave == "sin" || s.wave == "exp" ||
                                                         s.wave == "sffm" || s.wave == "am")
                                                            ? i < 2
                                                            : true;
      if (level && a[i] != 0.0) return false;
    }
    return true;
  }

  static std::string timeValue(const SourceValues& s) {
    if (s.wave.empty()) return "DC " + spiceValue(s.dc);
    std::string upper = s.wave;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return "its " + upper + " waveform";
  }

  // The transient program's input source, as written.
  std::string inputName() const {
    for (const auto& [index, s] : sources_)
      if (isInput(pending_[index], s)) return pending_[index].name;
    return "";
  }

  bool checkInputChoice() {
    const std::string key = foldCase(*choices_.input);
    for (const auto& [index, s] : sources_)
      if (foldCase(pending_[index].name) == key) return true;
    for (const Pending& p : pending_)
      if (foldCase(p.name) == key)
        return refuseNetlist("--input " + *choices_.input + ": the input must be a voltage or current source (V, I)");
    return refuseNetlist("--input " + *choices_.input + ": no element of that name");
  }

  // TF: what to do when no source is the input. --input names one of the
  // netlist's sources; with none at all, only adding one helps.
  std::string noInputReason() const {
    const bool anySource = !sources_.empty();
    std::string reason = anySource ? "no source has an AC value, and the transfer-function program needs one input source: "
                                   : "the netlist has no source, and the transfer-function program needs one input source: ";
    const std::string orName = anySource ? " or name one with --input ELEMENT" : "";
    if (poleZeroIn_) {
      const NodePair& in = *poleZeroIn_;
      const std::string example = poleZeroCurrent_ ? "Iin " + in.first + " " + in.second + " ac 1"
                                                   : "Vin " + in.first + " " + in.second + " ac 1";
      return reason + "add one at the .pz input (for example '" + example + "')" + orName;
    }
    return reason + (anySource ? "give one an AC value or name it with --input ELEMENT"
                               : "add one with an AC value at the input (a V or I element)");
  }

  // The transient program's input function from the source's waveform, and
  // the input's value at t = 0 (where the operating point starts).
  bool readWaveform(const Pending& p, const SourceValues& s, InputFunction& input) {
    const std::vector<double>& a = s.args;
    auto arg = [&](std::size_t i) { return i < a.size() ? a[i] : 0.0; };
    std::string what;    // the input, in words
    bool fits = false;   // whether its parameters fit the file's 32-bit reals
    if (s.wave.empty()) {
      stepInput(s.dc, s.dc, "", input, what, fits);
    } else if (s.wave == "sin" && a.size() >= 3 && arg(0) == 0.0 && arg(3) == 0.0 && arg(4) == 0.0) {
      // A sin(2 pi f t + phase) = A cos(2 pi f t + phase - 90 degrees)
      const double w = 2.0 * std::numbers::pi * arg(2), phase = arg(5) - 90.0;
      what = "a cosine of amplitude " + spiceValue(arg(1)) + " at " + spiceValue(w) + " rad/sec";
      inputAtZero_ = arg(1) * sineOfDegrees(arg(5));
      if ((fits = fitsFile(arg(1)) && fitsFile(w) && fitsFile(phase)))
        setCosineInput(input, static_cast<float>(arg(1)), static_cast<float>(w), static_cast<float>(phase));
    } else if (s.wave == "pulse") {
      if (!readPulse(p, a, input, what, fits)) return false;
    } else if (s.wave == "pwl") {
      if (!readPwl(p, a, input, what, fits)) return false;
    }
    if (what.empty())
      return refuse(p, p.name + ": this " + s.wave +
                           " waveform is none of the transient program's inputs (unit impulse, step, ramp from 0, "
                           "cosine)");
    // The file holds the function's parameters and its transform in 32-bit reals.
    if (!fits || !isFinite(input))
      return refuse(p, p.name + ": " + what + " " + outsideCircuitFiles(fits ? HUGE_VAL : unfit_));
    note(p.name + " is the input: " + (input.inputKind == 4 ? std::string("a cosine") : what));
    return true;
  }

  // PWL(T1 V1 T2 V2 ...) over the .tran span, read as a SPICE simulator
  // reads it: V1 before T1, straight lines between the points, the last
  // value held after the last point. Over the span it is a ramp from 0 when
  // it runs on one line from (0, 0) to TSTOP, and a step when it holds one
  // value there, from t = 0 or from within 1/1000 of the span (the rule of
  // the unit impulse). Anything else is refused with what it is; what stays
  // empty for the common refusal.
  bool readPwl(const Pending& p, const std::vector<double>& a, InputFunction& input, std::string& what, bool& fits) {
    if (a.size() < 2 || a.size() % 2 != 0) return refuse(p, p.name + ": expected PWL(T1 V1 [T2 V2 ...])");
    for (std::size_t i = 0; i < a.size(); i += 2)
      if (a[i] < 0.0 || (i > 0 && !(a[i] > a[i - 2])))
        return refuse(p, p.name + ": the PWL times must be 0 or more, each above the one before");
    const std::size_t points = a.size() / 2;
    const auto t = [&](std::size_t k) { return a[2 * k]; };
    const auto v = [&](std::size_t k) { return a[2 * k + 1]; };
    const auto step = [&](double value, const std::string& how = "") {
      return stepInput(value, v(0), how, input, what, fits);
    };
    inputAtZero_ = v(0);
    bool constant = true;
    for (std::size_t k = 1; k < points; ++k) constant = constant && v(k) == v(0);
    if (constant) return step(v(0));
    if (!tran_)
      return refuse(p, p.name + ": a PWL that changes is read over the .tran span (as a step or a ramp from 0), and "
                                "the netlist has no .tran card");
    const double stop = tran_->stop;
    const std::string span = spiceValue(stop) + " s .tran span";
    // Only the points up to the first at or past TSTOP shape the span.
    std::size_t last = 0;
    while (last + 1 < points && t(last) < stop) ++last;
    if (last == 0) return step(v(0));
    // Whether the points from (0, 0) to point k lie on one line from the origin.
    const double slope = v(1) / t(1);
    const auto onLine = [&](std::size_t upTo) {
      bool line = t(0) == 0.0 && v(0) == 0.0;
      for (std::size_t k = 1; k <= upTo; ++k) line = line && std::fabs(v(k) - slope * t(k)) <= 1e-6 * std::fabs(v(k));
      return line;
    };
    // The value it holds to TSTOP, from the point where it gets there.
    std::size_t from = last;
    while (from > 0 && v(from - 1) == v(last)) --from;
    if (from < last || t(last) < stop) {
      if (from == 0) return step(v(0));
      if (t(from) <= stop / 1000.0) {
        return step(v(last), " (the PWL gets there in " + spiceValue(t(from)) + " s of the " + span + ")");
      }
      if (onLine(from))
        return refuse(p, p.name + ": the PWL is a ramp of slope " + storedText(slope) + " only to " +
                             spiceValue(t(from)) + " s and then holds " + spiceValue(v(last)) + " within the " + span +
                             ": it is a ramp only when its line runs to TSTOP");
      return refuse(p, p.name + ": the PWL gets to " + spiceValue(v(last)) + " at " + spiceValue(t(from)) +
                           " s and holds it, which is not negligible against the " + span +
                           ": it is a step only when it gets there within 1/1000 of the span");
    }
    if (!onLine(last)) return true;
    what = "a ramp of slope " + storedText(slope);
    if ((fits = fitsFile(slope))) setPowerInput(input, 3, static_cast<float>(slope));
    return true;
  }

  // PULSE(V1 V2 TD TR TF PW PER) over the .tran span, read as a SPICE
  // simulator reads it: a rise or fall time of 0 (or none) is the .tran
  // step, a width or period of 0 (or none) the stop time. Within the span
  // it is a step when it holds one value there, and the unit impulse when it
  // starts from 0 at t = 0, has area 1, does not repeat and is over within
  // 1/1000 of the span (its response then lags the impulse response by at
  // most a tenth of a sample of a 200-point time run); a step of V2 too when
  // it gets from V1 to V2 within 1/1000 of the span and holds V2 to the stop
  // time, as a PWL does. Anything else is refused with what it is; what
  // stays empty for the common refusal.
  bool readPulse(const Pending& p, const std::vector<double>& a, InputFunction& input, std::string& what, bool& fits) {
    if (a.size() < 2 || a.size() > 7)
      return refuse(p, p.name + ": expected PULSE(V1 V2 [TD [TR [TF [PW [PER]]]]])");
    if (!tran_)
      return refuse(p, p.name + ": a pulse is read over the .tran span (as a step or the unit impulse), and the "
                                "netlist has no .tran card");
    const auto given = [&](std::size_t i, double otherwise) { return i < a.size() && a[i] != 0.0 ? a[i] : otherwise; };
    const double v1 = a[0], v2 = a[1], delay = a.size() > 2 ? a[2] : 0.0, stop = tran_->stop;
    const double rise = given(3, tran_->step), fall = given(4, tran_->step);
    const double width = given(5, stop), period = given(6, stop);
    if (v1 == v2 || delay >= stop)
      return stepInput(v1, v1, " (the pulse holds " + spiceValue(v1) + " over the .tran span)", input, what, fits);
    const std::string span = spiceValue(stop) + " s .tran span";
    if (delay + rise <= stop / 1000.0 && delay + rise + width >= stop)
      return stepInput(v2, v1, " (the pulse gets there in " + spiceValue(delay + rise) + " s of the " + span + ")",
                       input, what, fits);
    if (v1 != 0.0 || delay != 0.0) return true;
    if (period < stop)
      return refuse(p, p.name + ": the pulse repeats every " + spiceValue(period) + " s within the " + span +
                           ": a pulse train is none of the transient program's inputs");
    const double lasts = rise + width + fall;
    if (lasts > stop / 1000.0) {
      std::string why = p.name + ": the pulse lasts " + spiceValue(static_cast<float>(lasts)) + " s, which is not negligible against the " +
                        span + ": it is the unit impulse only when it is over within 1/1000 of the span";
      if (rise + width >= stop)
        why += "; over the span it rises to " + spiceValue(v2) + " in " + spiceValue(rise) +
               " s and stays there: it is a step only when it gets there within 1/1000 of the span";
      return refuse(p, why);
    }
    const double area = v2 * (width + (rise + fall) / 2.0);
    if (!(std::fabs(area - 1.0) <= 1e-6))
      return refuse(p, p.name + ": a pulse this narrow is read as the unit impulse and needs area 1; this one has "
                                "area " + spiceValue(area));
    setUnitImpulse(input);
    inputAtZero_ = 0.0;
    what = "a unit impulse (its pulse of area 1 lasts " + spiceValue(static_cast<float>(lasts)) + " s of the " + span + ")";
    fits = true;
    return true;
  }

  // The initial state of the transient program: with uic (or no .tran card)
  // the ic= values, else the DC operating point at t = 0, as a SPICE
  // simulator starts a .tran without uic (where the ic= values are not used).
  bool chooseInitialState(DeviceList& list) {
    if (program_ != Program::TR) return true;
    std::vector<const Pending*> reactive;
    for (const Pending& p : pending_)
      if (!p.removed && (p.code == "CAP" || p.code == "IND")) reactive.push_back(&p);
    if (reactive.empty()) return true;
    if (!tran_) {
      note("no .tran card: the circuit starts from its ic= values (0 where none is given)");
      return true;
    }
    if (tran_->uic) return true;
    const std::string because = ".tran has no uic, so the circuit starts from its DC operating point at t = 0";
    switch (startFromOperatingPoint(list, inputAtZero_)) {
      case OperatingPointStatus::Ok: break;
      case OperatingPointStatus::NoSolution:
        return refuse(tran_->file, tran_->line,
                      because + ", which has no unique solution (a node reached only through capacitors, or a "
                                "loop of inductors and voltage sources): add uic to start from the ic= values");
      case OperatingPointStatus::TooLarge:
        return refuse(tran_->file, tran_->line,
                      because + ", a DC network larger than the DC solution holds: add uic to start from the ic= "
                                "values");
      case OperatingPointStatus::OutOfRange:
        return refuse(tran_->file, tran_->line,
                      because + ", where an initial value is beyond the range of the circuit files");
    }
    std::string values, unused;
    for (const Pending* p : reactive) {
      const bool cap = p->code == "CAP";
      values += (values.empty() ? ": " : ", ") + p->name + (cap ? " v(0) = " : " i(0) = ") +
                spiceValue(list.device(p->device).value2);
      if (p->hasIc) unused += (unused.empty() ? "" : ", ") + p->name;
    }
    note(because + " (the input at its value then, capacitors open, inductors shorted)" + values);
    if (!unused.empty()) note(unused + ": ic= is used only with uic, so the operating point gives the initial value");
    return true;
  }

  // Looks an element up by name, ignoring case, and by its original letter. The pointer stays
  // valid only while pending_ does not grow, so this is for the passes after reading. Returns null
  // if nothing matches.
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
      if (!a || !b) return refuse(k, k.name + ": both coupled elements must be inductors of this netlist");
      if (a == b) return refuse(k, k.name + ": an inductor cannot be coupled to itself");
      if (program_ == Program::DC) {
        note(k.name + " is read past: the DC analysis shorts " + a->name + " and " + b->name);
        continue;
      }
      if (a->code == "ML " || a->removed || b->code == "ML " || b->removed)
        return refuse(k, k.name + ": an inductor can be coupled to one other inductor only");
      if (a > b) std::swap(a, b);  // the ML takes the place of the first
      // M = k sqrt(L1 L2): two inductances of opposite signs have no M.
      const double product = a->v1 * b->v1;
      const double mutual = k.v1 * std::sqrt(product);
      if (product < 0.0)
        return refuse(k, k.name + ": " + a->name + " and " + b->name + " have inductances of opposite signs");
      if (!fitsCircuitFile(mutual))
        return refuse(k, k.name + ": the mutual inductance " + spiceValue(mutual) + " " + outsideCircuitFiles(mutual));
      a->code = "ML ";
      a->from2 = b->from;
      a->to2 = b->to;
      a->l2 = b->v1;
      a->v2 = mutual;
      b->removed = true;
      note(k.name + " couples " + a->name + " and " + b->name + " into coupled coils (ML), M = " + storedText(a->v2));
    }
    return true;
  }

  int slotsOf(const Pending& p) const { return p.code == "ML " ? 2 : 1; }

  bool numberDevices() {
    int device = 0;
    for (Pending& p : pending_) {
      if (p.removed) continue;
      if (!available(p.code))
        return refuse(p, p.name + ": the " + std::string(programName()) + " program has no " + p.code);
      p.device = ++device;
      slots_ += slotsOf(p);
      if (slots_ > limits_.deviceLimit) return refuse(p, capacityReason());
    }
    return true;
  }

  std::string capacityReason() const {
    return std::string("the circuit needs more than the ") + std::to_string(limits_.deviceLimit) +
           (hasTwoSlotDevices(program_) ? " device slots" : " devices") + " of the " + std::string(programName()) +
           " program";
  }

  bool resolveCurrentControl() {
    for (Pending& p : pending_) {
      if (p.code != "CCS" && p.code != "CVS") continue;
      Pending* v = find(p.sense, 'v');
      if (!v) return refuse(p, p.name + ": '" + p.sense + "' is no voltage source of this netlist");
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
  // Controlled voltage sources are left out whatever the catalog says, which leaves them for the
  // later passes of resolveVoltageControl().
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
        open.file = p.file;
        open.line = p.line;
        open.name = p.name + " (sensing)";
        open.code = "OCR";
        open.from = p.cf;
        open.to = p.ct;
        open.device = static_cast<int>(++extraDevices_) + deviceCount();
        slots_ += 1;
        if (slots_ > limits_.deviceLimit) return refuse(p, capacityReason());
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

  // Counts the netlist's own devices; the added open circuits are not included.
  int deviceCount() const {
    int n = 0;
    for (const Pending& p : pending_)
      if (!p.removed) ++n;
    return n;
  }

  // The device whose voltage is that between two named nodes: an op amp by
  // its output to ground, any other device by its own nodes.
  const Pending* deviceAcross(const NodePair& nodes) const {
    const std::optional<int> f = nodes_.find(nodes.first), t = nodes_.find(nodes.second);
    if (!f || !t) return nullptr;
    for (const Pending& p : pending_) {
      const bool opAmp = p.code == "IOA";
      if (p.removed || p.device == 0) continue;
      if ((opAmp && p.out == *f && *t == 0) || (!opAmp && p.from == *f && p.to == *t)) return &p;
    }
    return nullptr;
  }

  // Finds the device whose voltage or current the output is.
  bool chooseOutput() {
    if (program_ != Program::TF && program_ != Program::TR) return true;
    if (choices_.output) {
      const std::string key = foldCase(choices_.output->element);
      for (const Pending& p : pending_)
        if (!p.removed && foldCase(p.name) == key) {
          outputDevice_ = p.device;
          outputKind_ = choices_.output->current ? 2 : 1;
          return true;
        }
      return refuseNetlist("no element named '" + choices_.output->element + "' to take the output from");
    }
    if (hasMarker_ && markerLetter_ == 'h') {
      Pending* v = find(markerSense_.first, 'v');
      if (!v)
        return refuse(markerSense_.file, markerSense_.line,
                      "Hout: '" + markerSense_.first + "' is no voltage source of this netlist");
      outputDevice_ = v->device;
      outputKind_ = 2;
      return true;
    }
    if (hasMarker_) {
      const Pending* p = deviceAcross(marker_);
      if (!p) return refuse(marker_.file, marker_.line, "Eout: no device lies across the nodes it measures");
      outputDevice_ = p->device;
      outputKind_ = 1;
      return true;
    }
    if (poleZeroOut_) {
      const Pending* p = deviceAcross(*poleZeroOut_);
      const std::string nodes = poleZeroOut_->first + ", " + poleZeroOut_->second;
      if (!p) {
        note("no device lies across the .pz output nodes " + nodes + ": choose the output in the editor");
        return true;
      }
      outputDevice_ = p->device;
      outputKind_ = 1;
      note("the output is the voltage across " + p->name + ", between the .pz output nodes " + nodes);
      return true;
    }
    note("no output is selected: choose one in the editor");
    return true;
  }

  // Narrows the values to the types of the list. The node and slot limits were enforced earlier,
  // so these casts hold as long as the limits themselves fit in 16 bits.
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
      if (choices_.omega) {
        list.frequency = static_cast<float>(*choices_.omega);
      } else if (hasFrequency_) {
        list.frequency = static_cast<float>(frequency_);
      } else {
        note("no .ac card: the frequency is 1 rad/sec (set it with S in the editor, or --frequency F or --omega W)");
      }
    }
    list.output.outputDevice = static_cast<std::int16_t>(outputDevice_);
    list.output.outputKind = static_cast<std::int16_t>(outputKind_);
  }

  Program program_;
  ImportLimits limits_;
  const ImportChoices& choices_;
  NetlistImport result_;
  CardError error_;
  std::string title_;
  std::vector<Card> cards_;
  std::vector<Pending> pending_;
  std::vector<Pending> couplings_;
  std::vector<Pending> extras_;
  std::vector<std::pair<std::size_t, SourceValues>> sources_;
  std::vector<int> usedAsControl_;
  NodeNumbering nodes_;
  bool hasMarker_ = false;
  char markerLetter_ = 0;
  NodePair marker_;       // Eout: the nodes it measures
  NodePair markerSense_;  // Hout: the source it senses (first)
  std::optional<NodePair> poleZeroIn_, poleZeroOut_;
  std::optional<TransientSpan> tran_;
  double inputAtZero_ = 0.0;  // TR: the input's value at t = 0
  double unfit_ = 0.0;       // TR: a waveform parameter the circuit file cannot hold
  bool poleZeroCurrent_ = false;
  bool nodeLimitHit_ = false;
  std::size_t extraDevices_ = 0;
  int slots_ = 0;
  double frequency_ = 1.0;
  bool hasFrequency_ = false;
  bool sawAc_ = false;
  int outputDevice_ = 0;
  int outputKind_ = 0;
};

}  // namespace

// Halfway between the largest float and 2^128 rounds (to even) to infinity,
// and half the smallest subnormal float (2^-150) to 0.
bool fitsCircuitFile(double x) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp127, kRoundsToZero = 0x1p-150;
  const double m = std::fabs(x);
  return m < kRoundsToInfinity && (m == 0.0 || m > kRoundsToZero);
}

NetlistSource textOnlySource() {
  NetlistSource s;
  s.self.ok = true;
  s.includes = [](const std::string&, const std::string&) {
    IncludedFile f;
    f.reason = "this netlist is read without its folder, so no file can be included";
    return f;
  };
  return s;
}

NetlistImport parseNetlist(std::string_view text, Program program, const ImportLimits& limits,
                           const ImportChoices& choices, DeviceList& list, InputFunction& input,
                           const NetlistSource& source) {
  return Parser(program, limits, choices).run(text, source, list, input);
}

}  // namespace zarb
