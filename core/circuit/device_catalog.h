// The device catalog: every device code of the suite in one table, with the
// help text, the programs that accept it, the entry prompts and fields, the
// device-table row and the unit texts of each program.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarb {

// The four programs of the suite; a catalog row has one form per program.
enum class Program : std::uint8_t { DC = 0, AC = 1, TR = 2, TF = 3 };
inline constexpr int kProgramCount = 4;

enum class DeviceKind : std::uint8_t {
  VS, CS, RES, CAP, IND, IOA, NOA, VVS, VCS, CVS, CCS, NUL, NOR, OCR, SCR, XFM, ML
};

// A field of the device (or of its companion slot) that an entry step reads.
enum class Field : std::uint8_t {
  From, To, Out, Value1, Value2, Cont, CompanionFrom, CompanionTo, CompanionValue1
};

// Device-table row layouts. A two-slot device (XFM, ML) prints its own row and
// then the companion row H.
enum class RowKind : std::uint8_t {
  A,  // no value
  B,  // one value and its unit
  C,  // op amp: output node
  D,  // controlled source: gain, unit and controlling device
  E,  // capacitor with v(0)
  F,  // inductor with i(0)
  G,  // two values with their units
  K,  // nonideal op amp: GBP and DC gain
};

// One prompt of the entry dialog and the numbers it reads, in order.
struct EntryStep {
  std::string_view prompt;
  std::array<Field, 5> fields{};
  std::uint8_t fieldCount = 0;
  bool opensCompanion = false;  // the companion slot is opened before this step
  bool isInteger(int i) const {
    Field f = fields[static_cast<std::size_t>(i)];
    return f != Field::Value1 && f != Field::Value2 && f != Field::CompanionValue1;
  }
};

struct ProgramForm {
  bool available = false;
  std::span<const EntryStep> steps;
  RowKind row = RowKind::A;
  std::string_view unit;           // unit text of value1 (rows B, D, E, F, G)
  std::string_view unit2;          // unit text of value2 (row G, 7 characters)
  std::string_view companionUnit;  // unit text of the companion row H
};

struct CatalogEntry {
  std::string_view code;      // three characters, blank padded ("VS ")
  DeviceKind kind;
  std::string_view helpText;  // wording of the help screen
  std::array<ProgramForm, kProgramCount> forms;

  const ProgramForm& form(Program p) const { return forms[static_cast<std::size_t>(p)]; }
  bool twoSlot() const { return kind == DeviceKind::XFM || kind == DeviceKind::ML; }
  bool controlledSource() const {
    return kind == DeviceKind::VVS || kind == DeviceKind::VCS || kind == DeviceKind::CVS ||
           kind == DeviceKind::CCS;
  }
};

// All catalog rows, in the order of the catalog.
std::span<const CatalogEntry> deviceCatalog();

// The row of a three-character code as stored in a device ("VS ", "RES"), or
// nullptr when the code is not a device of the program.
const CatalogEntry* findDevice(std::string_view code3, Program program);

// The row of a code in any program (nullptr when the code is no device at all).
const CatalogEntry* findAnyDevice(std::string_view code3);

const CatalogEntry& catalogEntry(DeviceKind kind);

// Whether the program has devices that take a companion slot (XFM, ML).
bool hasTwoSlotDevices(Program program);

// Whether a device of this kind, in the program, can control a controlled
// source: a VVS or VCS copies the voltage between the device's own nodes, which
// every device has; a CVS or CCS (current) senses the current of its principal
// element, which is the device's own current in a VS, CS, RES, CAP, IND, NOR,
// SCR, OCR, VVS and CVS.
bool canBeControllingDevice(DeviceKind kind, Program program, bool current);

}  // namespace zarb
