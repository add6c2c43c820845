// Device entry: the code, then the nodes and values its kind needs.
#include <array>
#include <vector>

#include "core/circuit/device_catalog.h"
#include "core/console/editor.h"
#include "core/console/session.h"

namespace zarb {
namespace {

NumberTarget targetOf(Field f, Device& d, Device& companion) {
  switch (f) {
    case Field::From: return &d.fromNode;
    case Field::To: return &d.toNode;
    case Field::Out: return &d.outNode;
    case Field::Value1: return &d.value1;
    case Field::Value2: return &d.value2;
    case Field::Cont: return &d.contDevice;
    case Field::CompanionFrom: return &companion.fromNode;
    case Field::CompanionTo: return &companion.toNode;
    case Field::CompanionValue1: return &companion.value1;
  }
  return &d.fromNode;
}

// Reads the numbers of one entry step into the device (and its companion);
// carried is what the lines before left for it.
void readStep(Session& s, const EntryStep& step, int slot, std::string& carried) {
  std::array<NumberTarget, 5> targets{};
  for (int i = 0; i < step.fieldCount; ++i) {
    // The companion slot follows the device's own slot; it exists once opened.
    Device& d = s.circuit.slot(slot);
    Device& companion = s.circuit.slot(slot < kMaxSlots ? slot + 1 : slot);
    targets[static_cast<std::size_t>(i)] = targetOf(step.fields[static_cast<std::size_t>(i)], d, companion);
  }
  s.console.readNumbers(step.prompt, std::span<const NumberTarget>(targets.data(), step.fieldCount), &carried);
}

// Whether text begins with a number (a digit, or a sign or point before one),
// after blanks: only numbers after a code answer its prompts.
bool beginsWithNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  const auto digitAt = [&text](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i < text.size() && text[i] == '.') ++i;
  return digitAt(i);
}

// The device line: the code in its first three columns, or before a blank or
// comma that comes sooner; numbers after that blank or comma answer the
// device's prompts ahead ("RES 2 0 500"). Anything else after the code is
// discarded, as the columns after the third are ("RES load").
std::string readCode(Console& con, std::string& carried) {
  std::string line = con.readLine();
  std::string code = line.substr(0, 3);
  const std::size_t cut = line.find_first_of(" ,\t");
  if (cut != std::string::npos && cut <= code.size()) {
    code = line.substr(0, cut);
    if (beginsWithNumber(std::string_view(line).substr(cut + 1))) carried = line.substr(cut + 1);
  }
  code.resize(3, ' ');
  upcase(code, 3);
  return code;
}

}  // namespace

EntryResult enterDevice(Session& s, int k, int slot) {
  Console& con = s.console;
  DeviceList& list = s.circuit;
  const Profile& p = s.profile;

  con.print("(A,I3,A,\\)", {" Device ", static_cast<long long>(k), " : "});
  std::string carried;
  std::string code = readCode(con, carried);
  list.slot(slot).setCode(code);

  EntryStatus status = EntryStatus::Rejected;
  bool companionOpen = false;
  if (const CatalogEntry* entry = findDevice(code, p.program)) {
    if (entry->twoSlot() && list.full()) {
      con.line(std::string("Not enough space for ") + std::string(entry->code.substr(0, entry->code.find(' '))) + ".");
      return {EntryStatus::Rejected, code};
    }
    for (const EntryStep& step : entry->form(p.program).steps) {
      if (step.opensCompanion) {
        insertCompanionSlot(list, slot + 1);
        companionOpen = true;
      }
      readStep(s, step, slot, carried);
    }
    status = entry->twoSlot() ? EntryStatus::AcceptedTwoSlot : EntryStatus::Accepted;
  }

  // The limit tests run for every entry, on whatever numbers the slot holds.
  const Device& d = list.slot(slot);
  const CircuitLimits& limits = p.circuitKind().limits;
  bool nodeTooHigh = d.fromNode > limits.nodeLimit || d.toNode > limits.nodeLimit || d.outNode > limits.nodeLimit;
  if (companionOpen) {
    const Device& c = list.slot(slot + 1);
    nodeTooHigh = nodeTooHigh || c.fromNode > limits.nodeLimit || c.toNode > limits.nodeLimit;
  }
  bool contTooHigh = d.contDevice > limits.contDeviceLimit;
  if (nodeTooHigh) con.record(p.nodeLimitMessage);
  if (contTooHigh) con.record(p.contLimitMessage);
  if (nodeTooHigh || contTooHigh) {
    releaseDevice(list, k);
    status = EntryStatus::Rejected;
  }
  return {status, code};
}

void addToList(Session& s, bool& exitEditor) {
  Console& con = s.console;
  DeviceList& list = s.circuit;
  con.setTextMode();
  showDeviceTable(s, lastPageFirst(list));
  con.line("Type  HLP  for help");
  for (;;) {
    if (list.full()) return;
    con.emptyLine();
    ++list.deviceCount;
    ++list.slotCount;
    // A slot past the end may still hold an old device (after a load or a
    // deletion); the new device starts clean.
    list.slot(list.slotCount) = Device{};
    EntryResult entry = enterDevice(s, list.deviceCount, list.slotCount);
    if (entry.status != EntryStatus::Rejected) continue;

    // A rejected entry occupies the last slot (enterDevice has already given
    // up a companion slot it opened); it leaves no trace.
    auto dropEntry = [&list] {
      list.slot(list.slotCount) = Device{};
      --list.deviceCount;
      --list.slotCount;
    };
    if (entry.code == "HLP") {
      dropEntry();
      showHelp(s);
      showDeviceTable(s, lastPageFirst(list));
      con.line("Type HLP for help");
    } else if (entry.code == "BCK") {
      dropEntry();
      if (list.deviceCount == 0) {
        exitEditor = true;
        return;
      }
      // The previous device is asked again under its own number.
      releaseDevice(list, list.deviceCount);
      --list.deviceCount;
      --list.slotCount;
    } else if (entry.code == "END") {
      dropEntry();
      if (list.deviceCount == 0) exitEditor = true;
      return;
    } else {
      dropEntry();
      if (s.profile.echoInvalidCode) con.line(entry.code);
      con.line("Invalid entry. Type HLP for help");
    }
  }
}

}  // namespace zarb
