/*
 * Turns a device list into the text of a SPICE netlist for one of four analysis programs. A run
 * first checks the list, pairs nullators with norators and marks the devices whose current is read
 * elsewhere; only then does it write element cards, because a card may depend on a device later in
 * the list. While a device is written, its result-row expressions, the name of its ammeter and the
 * nodes of the input source are stored, and the output and analysis cards at the end are built
 * from them. Any failure stops the run and hands back a message instead of a netlist.
 */
#include "net/netlist_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/circuit/file_names.h"
#include "core/circuit/zero_values.h"
#include "core/exact/decimal.h"
#include "net/node_names.h"
#include "net/spice_number.h"

namespace zarb {
namespace {

// A code of blanks alone gives an empty string: find_last_not_of returns npos, and npos + 1 wraps
// to 0.
std::string trimmedCode(const Device& d) {
  std::string_view code = d.codeText();
  return std::string(code.substr(0, code.find_last_not_of(' ') + 1));
}

std::string label(const Device& d, int k) { return "device #" + std::to_string(k) + " (" + trimmedCode(d) + ")"; }

// Builds an expression for the probe's let lines. Ground is written as a plain 0 and never as
// v(0): nodes 3 and 0 give "v(3)", 0 and 2 give "0-v(2)", 3 and 2 give "v(3)-v(2)".
std::string voltsBetween(int from, int to) {
  if (from == 0 && to == 0) return "0";
  const std::string f = from == 0 ? "0" : "v(" + spiceNode(from) + ")";
  return to == 0 ? f : f + "-v(" + spiceNode(to) + ")";
}

std::string num(float v) { return spiceValue(v); }
std::string num(double v) { return spiceValue(v); }

class Writer {
 public:
  // The list is copied, but input and options are held by reference and must outlive the call to
  // run(). Lines and flags pile up in the members, so one Writer serves one run.
  Writer(Program program, const DeviceList& list, const InputFunction& input, const NetlistOptions& options)
      : program_(program), list_(list), input_(input), options_(options) {}

  NetlistText run() {
    NetlistText out;
    lines_.push_back(options_.title);
    lines_.push_back("* " + std::string(programWords()) + " circuit, " + std::to_string(list_.deviceCount) +
                     " devices; written by zarbnet");
    // Comes before check() so that the checks, and all later lookups of a device's kind, see the
    // replaced codes.
    if (program_ == Program::TF) replaceZeroValues();
    // The order matters: pairNullors() looks up kinds without testing the lookup, which holds only
    // once check() has found every code in the catalog.
    if (!check() || !pairNullors()) {
      out.error = error_;
      return out;
    }
    // Must be complete before the first card is written, since a controlled source can sense a
    // device that stands earlier in the list and would already be out without its ammeter.
    markSensed();
    // Slots are numbered from 1, so element 0 is a spare that the probe loops skip.
    rows_.assign(static_cast<std::size_t>(list_.slotCount) + 1, Row{});
    for (int k = 1; k <= list_.deviceCount; ++k)
      if (!writeDevice(k)) {
        // The lines gathered so far are dropped: on failure only the error is set, and ok stays
        // false.
        out.error = error_;
        return out;
      }
    // Follows the device loop because it reads the ammeter names that loop stores.
    if (isReactive()) writeOutput();
    writeAnalysis();
    lines_.push_back(".end");
    // The title comes from a file name: no text of ours may break a line or
    // carry a control character into the netlist.
    for (const std::string& line : lines_) out.text += escapedText(line) + "\n";
    out.ok = true;
    return out;
  }

 private:
  // The voltage and current of one slot, as expressions for the probe to evaluate. A slot for
  // which no ammeter is written keeps the current "0".
  struct Row {
    std::string volts = "0";
    std::string amps = "0";
  };

  std::string_view programWords() const {
    switch (program_) {
      case Program::DC: return "DC analysis";
      case Program::AC: return "AC analysis";
      case Program::TR: return "Transient analysis";
      case Program::TF: return "Transfer-function analysis";
    }
    return "";
  }

  bool isReactive() const { return program_ == Program::TF || program_ == Program::TR; }

  // Returns false so that a check can store its message and give up in a single return statement.
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const Device& dev(int k) const { return list_.device(k); }
  // Dereferences the lookup directly, so it may be used only after check() has accepted the code
  // of device k.
  const CatalogEntry& entry(int k) const { return *findDevice(dev(k).codeText(), program_); }
  DeviceKind kind(int k) const { return entry(k).kind; }

  // Zero values the transfer-function program replaces before its analysis,
  // so its netlist shows the circuit it really solves.
  void replaceZeroValues() {
    for (int k = 1; k <= list_.deviceCount; ++k) {
      Device& d = list_.device(k);
      // Taken before the replacement, which can change the code that the label shows.
      const std::string before = label(d, k);
      if (const ZeroReplacement* z = replaceZeroValue(d))
        lines_.push_back("* " + before + " has " + std::string(z->what) +
                         ": the transfer-function program replaces it with " +
                         (z->replacement == "OCR"        ? "an open circuit"
                          : z->kind == DeviceKind::NOA ? "a short circuit from its output to ground"
                                                       : "a short circuit"));
    }
  }

  // Stops at the first problem found. Besides validating, it records the input source in
  // inputDevice_, which writeDevice() needs later.
  bool check() {
    if (list_.deviceCount < 1) return fail("the circuit has no devices");
    int sources = 0;
    for (int k = 1; k <= list_.deviceCount; ++k) {
      const Device& d = dev(k);
      const CatalogEntry* e = findDevice(d.codeText(), program_);
      if (!e) return fail("device #" + std::to_string(k) + ": '" + trimmedCode(d) + "' is no device of this program");
      // A two-slot device keeps its second pair of nodes in the slot right after its own, so those
      // are tested as well.
      const bool negative = d.fromNode < 0 || d.toNode < 0 || d.outNode < 0 ||
                            (e->twoSlot() && (list_.slot(list_.slotOfDevice(k) + 1).fromNode < 0 ||
                                              list_.slot(list_.slotOfDevice(k) + 1).toNode < 0));
      if (negative) return fail(label(d, k) + ": node numbers cannot be negative");
      if (e->kind == DeviceKind::VS || e->kind == DeviceKind::CS) {
        ++sources;
        inputDevice_ = k;  // the last source is the reactive programs' input
      }
      if (!e->controlledSource()) continue;
      // The range test has to come before dev(c) is touched, both in the lookup and in the label
      // of the message below.
      const int c = d.contDevice;
      if (c < 1 || c > list_.deviceCount)
        return fail(label(d, k) + ": controlling device #" + std::to_string(c) + " does not exist");
      const CatalogEntry* ce = findDevice(dev(c).codeText(), program_);
      const bool current = e->kind == DeviceKind::CVS || e->kind == DeviceKind::CCS;
      // The last condition bars a current-controlled source from sensing its own current; a
      // voltage-controlled source is not stopped by that condition.
      if (!ce || !canBeControllingDevice(ce->kind, program_, current) || (current && c == k))
        return fail(label(d, k) + ": " + label(dev(c), c) + " cannot be a controlling device");
    }
    // Only TF insists on a source. A TR circuit may have none: inputDevice_ then stays 0,
    // hasInput_ stays false, and the probe leaves out its pole analysis.
    if (program_ == Program::TF && sources == 0) return fail("the circuit has no input source (VS or CS)");
    if (program_ == Program::TF) {
      const OutputSelection& o = list_.output;
      if (o.outputDevice < 1 || o.outputDevice > list_.deviceCount)
        return fail("no valid output device is selected (output device #" + std::to_string(o.outputDevice) + ")");
    }
    return true;
  }

  // Nullators and norators pair up in list order, each pair a nullor.
  bool pairNullors() {
    // Both lists fill in ascending device order. With nullators 2 and 5 and norators 3 and 7,
    // partner_[2] = 3, partner_[3] = 2, partner_[5] = 7 and partner_[7] = 5.
    std::vector<int> nullators, norators;
    for (int k = 1; k <= list_.deviceCount; ++k) {
      if (kind(k) == DeviceKind::NUL) nullators.push_back(k);
      if (kind(k) == DeviceKind::NOR) norators.push_back(k);
    }
    partner_.fill(0);
    const std::size_t pairs = std::min(nullators.size(), norators.size());
    for (std::size_t i = 0; i < pairs; ++i) {
      partner_[static_cast<std::size_t>(nullators[i])] = norators[i];
      partner_[static_cast<std::size_t>(norators[i])] = nullators[i];
    }
    // At most one of the two lists can be longer than pairs, the smaller size, so index pairs is
    // its first device left without a partner.
    if (nullators.size() > pairs) {
      const int k = nullators[pairs];
      return fail("cannot export " + label(dev(k), k) +
                  ": a nullator has a SPICE form only paired with a norator into a controlled source, "
                  "and no norator is left for it");
    }
    if (norators.size() > pairs) {
      const int k = norators[pairs];
      return fail("cannot export " + label(dev(k), k) +
                  ": a norator has a SPICE form only paired with a nullator into a controlled source, "
                  "and no nullator is left for it");
    }
    return true;
  }

  // Marks the devices that need an ammeter even without the probe: those controlling a CVS or CCS,
  // and the selected output device when its current is the output. Voltage-controlled sources mark
  // nothing, as they read node voltages.
  void markSensed() {
    sensed_.fill(false);
    for (int k = 1; k <= list_.deviceCount; ++k) {
      const DeviceKind kk = kind(k);
      if (kk == DeviceKind::CVS || kk == DeviceKind::CCS) sensed_[static_cast<std::size_t>(dev(k).contDevice)] = true;
    }
    // The range is tested here again because check() validates the output selection for TF only,
    // while TR also comes this way.
    if (isReactive() && list_.output.outputKind == 2 && list_.output.outputDevice >= 1 &&
        list_.output.outputDevice <= list_.deviceCount)
      sensed_[static_cast<std::size_t>(list_.output.outputDevice)] = true;
  }

  // An element card, followed by the ammeters its nodes were asked for.
  void card(std::string line) {
    lines_.push_back(std::move(line));
    flushAmmeters();
  }
  // Ammeters queue up while the text of an element is being put together, as branchEnd() runs
  // inside the argument of card(). Flushing after the element's own line keeps the two next to
  // each other.
  void flushAmmeters() {
    for (std::string& a : ammeters_) lines_.push_back(std::move(a));
    ammeters_.clear();
  }
  void comment(const std::string& text) { lines_.push_back("* " + text); }

  // The device number in the name keeps cards of different devices apart, and the tag those of one
  // device: 'V', 3 and "i" give "V3i".
  std::string name(char prefix, int k, std::string_view tag = {}) {
    return std::string(1, prefix) + std::to_string(k) + std::string(tag);
  }

  // Rows go by slot, not by device number, since a two-slot device takes two of them; offset 1 is
  // its second slot.
  Row& row(int k, int offset = 0) { return rows_[static_cast<std::size_t>(list_.slotOfDevice(k) + offset)]; }

  // The far end of a device's element between from and to: to itself, or
  // the device's own node before a zero-volt ammeter in series, when its
  // current is sensed, selected or probed.
  std::string branchEnd(int k, int from, int to, std::string_view tag = {}, bool force = false) {
    // An untagged call is the device's first slot, a tagged one its second. For a sensed device 4
    // between nodes 2 and 0, the call returns "n4", queues "V4i n4 0 0" and sets the row's current
    // to i(V4i); tag "b" would give n4b and V4ib.
    const int offset = tag.empty() ? 0 : 1;
    row(k, offset).volts = voltsBetween(from, to);
    // sensed_ counts for the first slot only. The second slot gets an ammeter just through force
    // or the probe.
    if (!force && !options_.probe && !(offset == 0 && sensed_[static_cast<std::size_t>(k)])) return spiceNode(to);
    const std::string ammeter = name('V', k, std::string("i") + std::string(tag));
    const std::string end = internalNode(k, tag);
    ammeters_.push_back(ammeter + " " + end + " " + spiceNode(to) + " 0");
    row(k, offset).amps = "i(" + ammeter + ")";
    // Controlled sources and the output read the first slot's current, so the second slot's
    // ammeter must not overwrite the name.
    if (offset == 0) senseName_[static_cast<std::size_t>(k)] = ammeter;
    return end;
  }

  // A short circuit: a zero-volt source, which is its own ammeter.
  void shortCircuit(int k, int from, int to, std::string_view tag = {}) {
    const std::string v = name('V', k, tag);
    card(v + " " + spiceNode(from) + " " + spiceNode(to) + " 0");
    Row& r = row(k, tag.empty() ? 0 : 1);
    r.volts = voltsBetween(from, to);
    r.amps = "i(" + v + ")";
    // Without this name writeOutput() would take a selected short circuit for a device that
    // carries no current.
    if (tag.empty()) senseName_[static_cast<std::size_t>(k)] = v;
  }

  // An open circuit: nothing, unless its (zero) current is sensed.
  void openCircuit(int k, int from, int to) {
    row(k).volts = voltsBetween(from, to);
    // Both ends are given as from, so the ammeter hangs between that node and an internal node
    // nothing else touches. Its current is zero, yet there is a source to name in a controlled
    // source or the output card.
    if (sensed_[static_cast<std::size_t>(k)]) branchEnd(k, from, from, {}, true);
    flushAmmeters();
    // branchEnd() has just overwritten the row with the voltage from a node to itself, so the real
    // voltage is put back.
    row(k).volts = voltsBetween(from, to);
  }

  // The source value: DC, AC phasor, unit AC input (TF) or the input function (TR).
  std::string sourceValue(const Device& d) const {
    // DC takes value1 as the level, AC takes value1 and value2 as magnitude and phase. TF needs
    // neither, because a unit input makes the output equal to the transfer function.
    switch (program_) {
      case Program::DC: return "DC " + num(d.value1);
      case Program::AC: return "AC " + num(d.value1) + " " + num(d.value2);
      case Program::TF: return "AC 1";
      // AC 1 also lets a pole-zero or AC analysis take the source as the input.
      case Program::TR: return inputWaveform() + " AC 1";
    }
    return "0";
  }

  // Each extra iteration makes the step ten times finer. With endTime 1 and 200 points, an
  // iterationCount of 1 gives 0.005 s and 3 gives 5e-5 s. The point count must not be zero.
  double integrationStep() const {
    return options_.endTime / (options_.points * std::pow(10.0, options_.iterationCount - 1));
  }

  std::string inputWaveform() const {
    const InputFunction& f = input_;
    switch (f.inputKind) {
      // A constant source is enough for a step at t = 0, because the transient run starts from the
      // initial conditions and not from an operating point.
      case 2: return "DC " + num(f.inputParam1);
      // Two points define the ramp: slope 2 over 5 s gives PWL(0 0 5 10).
      case 3: return "PWL(0 0 " + num(options_.endTime) + " " + num(typedValue(f.inputParam1) * options_.endTime) + ")";
      case 4:
        // SIN produces a sine while the input is a cosine, hence the 90 degrees added to the
        // phase: A cos(wt + p) = A sin(wt + p + 90). The frequency is converted from rad/sec to
        // hertz.
        return "SIN(0 " + num(f.inputParam1) + " " + num(typedValue(f.inputParam2) / (2.0 * std::numbers::pi)) +
               " 0 0 " + num(typedValue(f.inputParam3) + 90.0) + ")";
      default: {
        // A pulse of unit area over the program's first integration step (the
        // .tran card's step), or over 1/2000 of the span when that is shorter:
        // import reads a pulse as the unit impulse when it is over within
        // 1/1000 of the span. Its edges are inside that time.
        const double lasts = std::min(integrationStep(), options_.endTime / 2000.0), edge = lasts * 1e-3;
        // The pulse is a trapezoid, and its area is height times (flat top + one edge) = height *
        // (lasts - edge), so this height makes the area 1. With endTime 1 and a step of 0.005,
        // lasts is 0.0005, edge 5e-7, the flat top 0.000499 and the height about 2002.
        return "PULSE(0 " + num(1.0 / (lasts - edge)) + " 0 " + num(edge) + " " + num(edge) + " " +
               num(lasts - 2.0 * edge) + ")";
      }
    }
  }

  // Goes through the same cases as inputWaveform(); a new input kind has to be added to both, or
  // the comment line will not match the source.
  std::string inputComment() const {
    switch (input_.inputKind) {
      case 2: return "input: a step of " + num(input_.inputParam1) + " at t = 0";
      case 3: return "input: a ramp of slope " + num(input_.inputParam1) + " from t = 0";
      case 4:
        return "input: " + num(input_.inputParam1) + " cos(" + num(input_.inputParam2) + " t + " +
               num(input_.inputParam3) + " degrees)";
      default: return "input: a unit impulse, as a pulse of unit area lasting one integration step or 1/2000 of the span, the shorter";
    }
  }

  // Writes the cards of device k and fills its rows. It returns false only for a transformer or
  // coupled coils that cannot be expressed, with error_ already set.
  bool writeDevice(int k) {
    const Device& d = dev(k);
    const int F = d.fromNode, T = d.toNode, O = d.outNode;
    const std::string dn = std::to_string(k);
    switch (kind(k)) {
      case DeviceKind::VS:
      case DeviceKind::CS: {
        const bool vs = kind(k) == DeviceKind::VS;
        // The reactive programs set every source but the input to zero.
        const bool zeroed = isReactive() && k != inputDevice_;
        if (zeroed)
          comment(label(d, k) + " is set to zero: device #" + std::to_string(inputDevice_) + " is the input");
        else if (program_ == Program::TR)
          comment(inputComment());
        // A zeroed source is still written: a voltage source of 0 is a short circuit and a current
        // source of 0 is open, so the topology stays the same and its current can still be sensed.
        const std::string value = zeroed ? "0" : sourceValue(d);
        if (vs) {
          const std::string v = name('V', k);
          card(v + " " + spiceNode(F) + " " + spiceNode(T) + " " + value);
          row(k).volts = voltsBetween(F, T);
          row(k).amps = "i(" + v + ")";
          // A voltage source reports its own current, so it needs no separate ammeter and is
          // sensed under its own name.
          senseName_[static_cast<std::size_t>(k)] = v;
        } else {
          const std::string end = branchEnd(k, F, T);
          card(name('I', k) + " " + spiceNode(F) + " " + end + " " + value);
        }
        // Leaving here keeps a zeroed source from claiming inputNodes_, which the pole-zero
        // command takes as the input port.
        if (zeroed) return true;
        if (isReactive()) inputNodes_ = {F, T, vs};
        hasInput_ = true;
        return true;
      }
      case DeviceKind::RES:
        if (d.value1 == 0.0f) {
          comment(label(d, k) + " has zero resistance: a short circuit");
          shortCircuit(k, F, T);
          return true;
        }
        card(name('R', k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + num(d.value1));
        return true;
      case DeviceKind::CAP:
      case DeviceKind::IND: {
        // A zero capacitance is open (the AC admittance is 0), a zero inductance a short.
        const bool cap = kind(k) == DeviceKind::CAP;
        // A zero inductance is a short circuit in every program, but a zero capacitance is turned
        // into an open circuit only for AC; elsewhere its C card is written with the value 0.
        if (d.value1 == 0.0f && (!cap || program_ == Program::AC)) {
          comment(label(d, k) + (cap ? " has zero capacitance: an open circuit" : " has zero inductance: a short circuit"));
          cap ? openCircuit(k, F, T) : shortCircuit(k, F, T);
          return true;
        }
        // The transient card says uic, so SPICE starts from these ic= values: a voltage for a
        // capacitor, a current for an inductor.
        const std::string ic = program_ == Program::TR ? " ic=" + num(d.value2) : "";
        card(name(cap ? 'C' : 'L', k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + num(d.value1) + ic);
        return true;
      }
      case DeviceKind::SCR: shortCircuit(k, F, T); return true;
      case DeviceKind::OCR:
        comment(label(d, k) + " is an open circuit: no element");
        openCircuit(k, F, T);
        return true;
      case DeviceKind::NUL:
        comment(label(d, k) + " is a nullator: it is the input of the nullor of device #" +
                std::to_string(partner_[static_cast<std::size_t>(k)]));
        // No element is written and senseName_ stays empty, which is how writeOutput() recognizes
        // a device without current. The row's current keeps its default "0".
        row(k).volts = voltsBetween(F, T);
        return true;
      case DeviceKind::NOR: {
        // The partner is never 0 here, because pairNullors() fails when a norator is left over.
        const Device& nul = dev(partner_[static_cast<std::size_t>(k)]);
        comment(label(d, k) + " and device #" + std::to_string(partner_[static_cast<std::size_t>(k)]) +
                " (NUL) form a nullor: a voltage-controlled voltage source of gain " + num(kNullorGain));
        // The source sits at the norator's nodes and is controlled by the nullator's. Through
        // feedback, the huge gain holds the nullator voltage near zero: at gain 1e9, an output of
        // 10 V needs only 1e-8 V across it.
        card(name('E', k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + spiceNode(nul.fromNode) + " " +
             spiceNode(nul.toNode) + " " + num(kNullorGain));
        return true;
      }
      case DeviceKind::IOA:
        comment(label(d, k) + ": an ideal op amp as a voltage-controlled voltage source of gain " + num(kNullorGain));
        // The output is driven against ground, so the result row holds the output node's voltage;
        // from is the plus input and to the minus input.
        card(name('E', k) + " " + spiceNode(O) + " " + branchEnd(k, O, 0) + " " + spiceNode(F) + " " +
             spiceNode(T) + " " + num(kNullorGain));
        return true;
      case DeviceKind::NOA: {
        // v' = GBP (V+ - V-) - (GBP / A0) v: the gain A0 / (1 + s A0 / GBP).
        const double a0 = typedValue(d.value1), gbp = typedValue(d.value2);
        comment(label(d, k) + ": a one-pole op amp, DC gain A0 = " + num(d.value1) +
                ", gain-bandwidth product GBP = " + num(d.value2) +
                " rad/sec; no input current, the DC-gain resistor to ground");
        // Three stages: a source of gain A0 drives node a, 1 ohm and A0 / GBP farads form the lag
        // at node b, and a unit-gain source copies b to the output so that the load cannot shift
        // the pole. With A0 = 1e5 and GBP = 1e6 the capacitor is 0.1 F and the pole lies at 10
        // rad/sec; 1e5 times 10 is GBP again.
        const std::string a = internalNode(k, "a"), b = internalNode(k, "b");
        card(name('E', k, "a") + " " + a + " 0 " + spiceNode(F) + " " + spiceNode(T) + " " + num(d.value1));
        card(name('R', k, "a") + " " + a + " " + b + " 1");
        card(name('C', k, "a") + " " + b + " 0 " + num(a0 / gbp));
        card(name('E', k) + " " + spiceNode(O) + " " + branchEnd(k, O, 0) + " " + b + " 0 1");
        return true;
      }
      case DeviceKind::VVS:
      case DeviceKind::VCS: {
        // The controlling voltage is read straight from the from and to nodes of the controlling
        // device, so no ammeter is involved.
        const Device& c = dev(d.contDevice);
        const char prefix = kind(k) == DeviceKind::VVS ? 'E' : 'G';
        card(name(prefix, k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + spiceNode(c.fromNode) + " " +
             spiceNode(c.toNode) + " " + num(d.value1));
        return true;
      }
      case DeviceKind::CVS:
      case DeviceKind::CCS: {
        const char prefix = kind(k) == DeviceKind::CVS ? 'H' : 'F';
        // The sensed device may come later in the list: its ammeter's name is known now.
        const int c = d.contDevice;
        const DeviceKind ck = kind(c);
        // Repeats the choice made where the sensed device is written, and the two must stay in
        // step: a device 2 of 5 ohms is sensed as V2i, but at 0 ohms it becomes a short circuit
        // and is sensed as V2.
        const bool ownSource = ck == DeviceKind::VS || ck == DeviceKind::SCR ||
                               ((ck == DeviceKind::RES || ck == DeviceKind::IND) && dev(c).value1 == 0.0f);
        const std::string sense = ownSource ? name('V', c) : name('V', c, "i");
        if (prefix == 'H' && program_ == Program::TF) {
          // ngspice's pole-zero analysis is wrong with a current-controlled
          // voltage source in the dynamics; a unit current-controlled current
          // source into 1 ohm driving a voltage-controlled one is the same source.
          const std::string x = internalNode(k, "h");
          comment(label(d, k) + ": a current-controlled current source into 1 ohm and a voltage-controlled "
                  "voltage source, which the pole-zero analysis handles");
          // The current source pushes the sensed current from ground into x, so v(x) in volts
          // equals that current in amperes with the same sign. For 2 mA and a value of 500, v(x)
          // is 2 mV and the E source gives 1 V.
          card(name('F', k, "h") + " 0 " + x + " " + sense + " 1");
          card(name('R', k, "h") + " " + x + " 0 1");
          card(name('E', k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + x + " 0 " + num(d.value1));
          return true;
        }
        card(name(prefix, k) + " " + spiceNode(F) + " " + branchEnd(k, F, T) + " " + sense + " " + num(d.value1));
        return true;
      }
      case DeviceKind::XFM: return writeTransformer(k);
      case DeviceKind::ML: return writeCoupledCoils(k);
    }
    return true;
  }

  // V1 / Np = V2 / Ns and Np I1 + Ns I2 = 0, the currents into the dotted
  // nodes: a voltage-controlled voltage source on the winding with more
  // turns and a current-controlled current source on the other, so that a
  // winding of zero turns needs no infinite gain.
  bool writeTransformer(int k) {
    const Device& d = dev(k);
    const Device& c = list_.slot(list_.slotOfDevice(k) + 1);
    const double np = typedValue(d.value1), ns = typedValue(c.value1);
    // One winding of zero turns is allowed; with two there is no ratio to divide.
    if (np == 0.0 && ns == 0.0) return fail(label(d, k) + ": both windings have zero turns");
    comment(label(d, k) + ": an ideal transformer of " + num(d.value1) + " : " + num(c.value1) +
            " turns, as a controlled-source pair");
    // Each winding's element runs from its dotted node to the node before its ammeter.
    const std::string F1 = spiceNode(d.fromNode), T1 = spiceNode(d.toNode);
    const std::string F2 = spiceNode(c.fromNode), T2 = spiceNode(c.toNode);
    // Both ammeters are forced, since the current-controlled source needs the other winding's
    // current in any mode. They are queued together and follow the first of the two cards.
    const std::string p = branchEnd(k, d.fromNode, d.toNode, {}, true);
    const std::string q = branchEnd(k, c.fromNode, c.toNode, "b", true);
    const std::string e = name('E', k), f = name('F', k);
    // Dividing by the larger count keeps the gain within -1 to 1. For 10 : 2 turns n = 0.2: the
    // second winding gets 0.2 V1 and the first carries -0.2 I2, so 10 I1 + 2 I2 = 0. Magnitudes
    // are compared because a count may be negative.
    if (std::fabs(np) >= std::fabs(ns)) {
      const double n = ns / np;
      card(e + " " + F2 + " " + q + " " + F1 + " " + T1 + " " + num(n));
      card(f + " " + F1 + " " + p + " " + name('V', k, "ib") + " " + num(-n));
    } else {
      // The mirror case, with the voltage source on the first winding: 1 : 4 turns give m = 0.25,
      // and the second winding carries -0.25 I1.
      const double m = np / ns;
      card(e + " " + F1 + " " + p + " " + F2 + " " + T2 + " " + num(m));
      card(f + " " + F2 + " " + q + " " + name('V', k, "i") + " " + num(-m));
    }
    return true;
  }

  // Two inductors with their dotted nodes first, coupled by K = M / sqrt(L1 L2).
  bool writeCoupledCoils(int k) {
    const Device& d = dev(k);
    const Device& c = list_.slot(list_.slotOfDevice(k) + 1);
    const double l1 = typedValue(d.value1), l2 = typedValue(c.value1), m = typedValue(d.value2);
    comment(label(d, k) + ": coupled coils L1 = " + num(d.value1) + ", L2 = " + num(c.value1) +
            ", M = " + num(d.value2) + " henrys");
    if (m != 0.0 && (l1 == 0.0 || l2 == 0.0))
      return fail(label(d, k) + ": coupled coils with a zero inductance and a mutual inductance have no SPICE form");
    // For L1 = 4, L2 = 9 and M = 3 this is 3 / 6 = 0.5. Without mutual inductance the division is
    // skipped, as either coil may then be zero.
    const double coupling = m == 0.0 ? 0.0 : m / std::sqrt(l1 * l2);
    // Inductances of opposite sign make the square root a NaN, which compares false with 1.0, so
    // the finite test has to stand on its own.
    if (!std::isfinite(coupling) || std::fabs(coupling) > 1.0)
      return fail(label(d, k) + ": the mutual inductance exceeds sqrt(L1 L2), which a SPICE coupling cannot express");
    const std::string a = name('L', k, "a"), b = name('L', k, "b");
    // A zero coil gets this far only when M is 0. The K card is then left out as well, so it
    // cannot name an inductor that was never written.
    if (l1 == 0.0) {
      shortCircuit(k, d.fromNode, d.toNode);
    } else {
      card(a + " " + spiceNode(d.fromNode) + " " + branchEnd(k, d.fromNode, d.toNode) + " " + num(d.value1));
    }
    if (l2 == 0.0) {
      shortCircuit(k, c.fromNode, c.toNode, "b");
    } else {
      card(b + " " + spiceNode(c.fromNode) + " " + branchEnd(k, c.fromNode, c.toNode, "b") + " " + num(c.value1));
    }
    if (m != 0.0) card(name('K', k) + " " + a + " " + b + " " + num(coupling));
    return true;
  }

  // TF, TR: the selected output as the voltage of node "out".
  void writeOutput() {
    const OutputSelection& o = list_.output;
    // Reached only by TR, as check() has refused this for TF. hasOutput_ stays false, so no later
    // card refers to node out.
    if (o.outputDevice < 1 || o.outputDevice > list_.deviceCount) {
      comment("no output device is selected");
      return;
    }
    const int k = o.outputDevice;
    const Device& d = dev(k);
    if (o.outputKind == 2) {
      comment("output: the current through " + label(d, k) + ", as the voltage of node out");
      const std::string& sense = senseName_[static_cast<std::size_t>(k)];
      if (sense.empty()) {
        comment("(a nullator carries no current: the output is zero)");
        // The resistor makes node out exist and holds it at 0 V.
        card("Rout out 0 1");
      } else {
        card("Hout out 0 " + sense + " 1");
      }
    } else {
      // For an op amp, from and to are the inputs; its own voltage is that of the output node
      // against ground.
      const bool opAmp = kind(k) == DeviceKind::IOA || kind(k) == DeviceKind::NOA;
      const int from = opAmp ? d.outNode : d.fromNode, to = opAmp ? 0 : d.toNode;
      comment("output: the voltage across " + label(d, k) + ", as the voltage of node out");
      // A unit-gain copy turns a voltage between two nodes into one against ground without loading
      // the circuit: 5 V and 2 V give 3 V at out.
      card("Eout out 0 " + spiceNode(from) + " " + spiceNode(to) + " 1");
    }
    hasOutput_ = true;
  }

  void writeAnalysis() {
    // SPICE takes hertz while the device list holds rad/sec: 628.3 rad/sec becomes about 100 Hz.
    const double hz = typedValue(list_.frequency) / (2.0 * std::numbers::pi);
    if (options_.probe && (program_ == Program::DC || program_ == Program::AC)) {
      card(".control");
      card("set numdgt=12");
      card(program_ == Program::DC ? "op" : "ac lin 1 " + num(hz) + " " + num(hz));
      // Begins at 1 to pass over the spare row. Everything is defined first and printed in a
      // second loop, voltage before current for each row.
      for (std::size_t r = 1; r < rows_.size(); ++r) {
        card("let vd" + std::to_string(r) + " = " + rows_[r].volts);
        card("let id" + std::to_string(r) + " = " + rows_[r].amps);
      }
      for (std::size_t r = 1; r < rows_.size(); ++r) {
        card("print vd" + std::to_string(r));
        card("print id" + std::to_string(r));
      }
      card(".endc");
      return;
    }
    // A TF or TR probe needs node out; without an output the ordinary analysis cards below are
    // written instead.
    if (options_.probe && program_ == Program::TF && hasOutput_) return writeTfProbe();
    if (options_.probe && program_ == Program::TR && hasOutput_) return writeTrProbe();
    switch (program_) {
      case Program::DC: card(".op"); return;
      case Program::AC: {
        comment("omega = " + num(list_.frequency) + " rad/sec; vp() is in radians");
        card(".ac lin 1 " + num(hz) + " " + num(hz));
        std::string print = ".print ac";
        for (int n : usedNodes()) print += " vm(" + spiceNode(n) + ") vp(" + spiceNode(n) + ")";
        card(print);
        return;
      }
      case Program::TF: {
        const double from = options_.sweepFrom / (2.0 * std::numbers::pi), to = options_.sweepTo / (2.0 * std::numbers::pi);
        comment("gain in dB and phase (radians) from " + num(options_.sweepFrom) + " to " + num(options_.sweepTo) +
                " rad/sec, then the poles and zeros");
        // Ten points per decade, with the limits already converted to hertz.
        card(".ac dec 10 " + num(from) + " " + num(to));
        if (hasOutput_) {
          card(".print ac vdb(out) vp(out)");
          card("." + poleZeroCommand() + " pz");
          card(".print pz all");
        }
        return;
      }
      case Program::TR: {
        const double h = integrationStep();
        comment("from t = 0 to " + num(options_.endTime) + " s in steps of " + num(h) +
                " s, starting from the initial conditions");
        // The step appears twice, as the print step and as the upper limit of the internal step,
        // so the simulator cannot step more coarsely than the program.
        card(".tran " + num(h) + " " + num(options_.endTime) + " 0 " + num(h) + " uic");
        if (hasOutput_) card(".print tran v(out)");
        return;
      }
    }
  }

  // Shared by the dot card and the control block, which differ only in the leading dot and the
  // ending. A voltage source from node 1 to ground gives "pz 1 0 out 0 vol"; a current input ends
  // in "cur". inputNodes_ must have been filled by writeDevice().
  std::string poleZeroCommand() const {
    return "pz " + spiceNode(inputNodes_.from) + " " + spiceNode(inputNodes_.to) + " out 0 " +
           (inputNodes_.voltage ? "vol" : "cur");
  }

  // TF: the poles, the zeros and the output phasor hK at each probe frequency.
  void writeTfProbe() {
    card(".control");
    card("set numdgt=12");
    // The echoed words divide the printed output into sections that a reader of the log can find.
    card("echo zarb pol");
    card(poleZeroCommand() + " pol");
    card("print all");
    // The pole-zero analysis gives up on the zeros of the input source's own current.
    const OutputSelection& o = list_.output;
    const bool inputCurrent = o.outputKind == 2 && inputNodes_.voltage && kind(o.outputDevice) == DeviceKind::VS;
    if (!inputCurrent) {
      card("echo zarb zer");
      card(poleZeroCommand() + " zer");
      card("print all");
    }
    for (std::size_t i = 0; i < options_.probeOmegas.size(); ++i) {
      const double hz = options_.probeOmegas[i] / (2.0 * std::numbers::pi);
      std::string h(1, 'h');
      h += std::to_string(i + 1);
      card("ac lin 1 " + num(hz) + " " + num(hz));
      // Each ac command opens a new set of results, so v(out) has to be saved and printed before
      // the next frequency runs.
      card("let " + h + " = v(out)");
      card("print " + h);
    }
    card(".endc");
  }

  // TR: the output at the program's sample times t = k endTime / points, the
  // integration held to the program's step and to tight tolerances.
  void writeTrProbe() {
    card(".options reltol=1e-7 abstol=1e-15 vntol=1e-12");
    card(".control");
    card("set numdgt=12");
    // Without a source there is no input port for the pole-zero command. The run is then the only
    // output, and no heading is needed to separate it.
    if (hasInput_) {  // the poles, which set the time scale of a run
      card("echo zarb pol");
      card(poleZeroCommand() + " pol");
      card("print all");
      card("echo zarb tran");
    }
    // Here the print step is coarser than the step limit: endTime 1, 200 points and an
    // iterationCount of 2 give samples every 0.005 s with steps of at most 0.0005 s.
    card("tran " + num(options_.endTime / options_.points) + " " + num(options_.endTime) + " 0 " +
         num(integrationStep()) + " uic");
    // The simulator chooses its own time points; linearize interpolates them onto the even grid of
    // the print step, so the samples fall at the program's times.
    card("linearize v(out)");
    card("print v(out)");
    card(".endc");
  }

  // The circuit nodes in use, ground left out, in ascending order.
  std::vector<int> usedNodes() const {
    // One flag per node number removes duplicates and yields ascending order without a sort.
    std::array<bool, kMaxSlots + 1> used{};
    auto mark = [&](int n) {
      // Drops ground and also keeps the index inside the array.
      if (n > 0 && n <= kMaxSlots) used[static_cast<std::size_t>(n)] = true;
    };
    for (int k = 1; k <= list_.deviceCount; ++k) {
      const Device& d = dev(k);
      const bool opAmp = kind(k) == DeviceKind::IOA || kind(k) == DeviceKind::NOA;
      mark(d.fromNode);
      mark(d.toNode);
      // The output node counts only for op amps, the devices whose cards connect to it.
      if (opAmp) mark(d.outNode);
      if (entry(k).twoSlot()) {
        mark(list_.slot(list_.slotOfDevice(k) + 1).fromNode);
        mark(list_.slot(list_.slotOfDevice(k) + 1).toNode);
      }
    }
    std::vector<int> nodes;
    for (int n = 1; n <= kMaxSlots; ++n)
      if (used[static_cast<std::size_t>(n)]) nodes.push_back(n);
    return nodes;
  }

  struct InputNodes {
    int from = 0;
    int to = 0;
    bool voltage = true;
  };

  Program program_;
  DeviceList list_;  // a copy: the transfer-function program's replacements change codes
  // These two refer to the caller's objects, unlike the list above.
  const InputFunction& input_;
  const NetlistOptions& options_;
  std::vector<std::string> lines_;
  std::vector<std::string> ammeters_;  // written after the element being built
  std::vector<Row> rows_;
  // This array and the two below are indexed by device number from 1. A partner of 0 means none,
  // and an empty senseName_ means that no ammeter was written.
  std::array<int, kMaxSlots + 1> partner_{};
  std::array<bool, kMaxSlots + 1> sensed_{};
  std::array<std::string, kMaxSlots + 1> senseName_{};
  InputNodes inputNodes_;
  bool hasOutput_ = false;
  bool hasInput_ = false;
  int inputDevice_ = 0;  // the last VS or CS
  std::string error_;
};

}  // namespace

NetlistText writeNetlist(Program program, const DeviceList& list, const InputFunction& input,
                         const NetlistOptions& options) {
  return Writer(program, list, input, options).run();
}

}  // namespace zarb
