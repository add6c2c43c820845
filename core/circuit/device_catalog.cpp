/*
 * Holds the device table as compile-time data and answers lookups by scanning it. Each row
 * combines a code and kind with one form per program, and each form refers to an array of entry
 * steps that several rows may share. A program lookup first finds the row by code and then asks
 * whether that program's form is available, so a device is enabled or disabled by its form alone.
 * Callers receive pointers, references and spans into this static table, never copies they would
 * have to release.
 */
#include "core/circuit/device_catalog.h"

#include <algorithm>
#include <iterator>

namespace zarb {
namespace {

using F = Field;

// Unlisted places in fields are zero-initialised, which is the same value as Field::From. The
// count is therefore the only thing that tells a real field from filler and must equal the number
// listed.
constexpr EntryStep step(std::string_view prompt, std::array<Field, 5> fields, int count,
                         bool opensCompanion = false) {
  return EntryStep{prompt, fields, static_cast<std::uint8_t>(count), opensCompanion};
}

// Entry prompts, one array per distinct dialogue.
constexpr EntryStep kVsDc[] = {step(" From node, To node, Value (in volts): ", {F::From, F::To, F::Value1}, 3)};
// The same fields as for a voltage source; the separate array exists for the wording of the
// prompt.
constexpr EntryStep kCsDc[] = {step(" From node, To node, Value (in amps): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kVsAc[] = {step(" From node, To node, Value (volts), Phase (degrees) : ",
                                    {F::From, F::To, F::Value1, F::Value2}, 4)};
constexpr EntryStep kCsAc[] = {step(" From node, To node, Value (amps), Phase (degrees) : ",
                                    {F::From, F::To, F::Value1, F::Value2}, 4)};
// Shared by devices that have no value, and by VS and CS in TR and TF, whose entry asks for the
// nodes alone.
constexpr EntryStep kTwoNodes[] = {step(" From node, To node : ", {F::From, F::To}, 2)};
constexpr EntryStep kRes[] = {step(" From node, To node, Resistance (in ohms): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kResAc[] = {step(" From node, To node, Resistance (ohms): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kCapAc[] = {step(" From node, To node, Capacitance (farads): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kIndAc[] = {step(" From node, To node, Inductance (henrys): ", {F::From, F::To, F::Value1}, 3)};
// The initial voltage goes into value2, which is why the TR form needs four fields where the AC
// and TF forms need three.
constexpr EntryStep kCapTr[] = {step(" From node, To node, Value (in farads), v(0) (in volts) : ",
                                     {F::From, F::To, F::Value1, F::Value2}, 4)};
constexpr EntryStep kIndTr[] = {step(" From node, To node, Value (in henrys), i(0) (in amps) : ",
                                     {F::From, F::To, F::Value1, F::Value2}, 4)};
constexpr EntryStep kCapTf[] = {step(" From node, To node, Value (in farads): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kIndTf[] = {step(" From node, To node, Value (in henrys): ", {F::From, F::To, F::Value1}, 3)};
constexpr EntryStep kOpAmp[] = {step(" + Input, - Input, Output: ", {F::From, F::To, F::Out}, 3)};
// The prompt asks for GBP before DC gain, but the gain belongs in value1, so Value2 is listed
// before Value1. The order here follows the typing, not the device record.
constexpr EntryStep kNoa[] = {step(" + Input, - Input, Output, GBP, DC gain: ",
                                   {F::From, F::To, F::Out, F::Value2, F::Value1}, 5)};
// One dialogue serves all four controlled sources; their rows differ in the unit text of the gain.
constexpr EntryStep kControlled[] = {step(" From node, To Node, Gain, # of controlling device : ",
                                          {F::From, F::To, F::Value1, F::Cont}, 4)};
// The second step fills the companion slot, so its flag has that slot opened first. Without the
// flag the Companion fields would have no slot of their own to go to.
constexpr EntryStep kXfm[] = {
    step(" Primary Coil: Dotted node, other node, turns : ", {F::From, F::To, F::Value1}, 3),
    step(" Secondary Coil: Dotted node, other node, turns : ",
         {F::CompanionFrom, F::CompanionTo, F::CompanionValue1}, 3, true),
};
// The last step returns to the device's own slot: the mutual inductance is its value2, while each
// coil's inductance is the value1 of its own slot.
constexpr EntryStep kMl[] = {
    step(" First Coil: Dotted node, other node, Inductance (henrys) : ", {F::From, F::To, F::Value1}, 3),
    step(" Second Coil: Dotted node, other node, Inductance (henrys) : ",
         {F::CompanionFrom, F::CompanionTo, F::CompanionValue1}, 3, true),
    step(" Mutual Inductance (henrys) : ", {F::Value2}, 1),
};

// Marks a program that lacks the device. It still has to fill its place in a row, because forms
// are found by position in the order DC, AC, TR, TF.
constexpr ProgramForm none{};
// Sets available, so any row entry built this way enables the device. The form keeps only a view
// of the steps, which must therefore be static arrays like those above.
constexpr ProgramForm form(std::span<const EntryStep> steps, RowKind row, std::string_view unit = {},
                           std::string_view unit2 = {}, std::string_view companionUnit = {}) {
  return ProgramForm{true, steps, row, unit, unit2, companionUnit};
}
// The same form in all four programs.
constexpr std::array<ProgramForm, kProgramCount> everywhere(ProgramForm f) { return {f, f, f, f}; }

using R = RowKind;
//                     code   kind              help text
constexpr CatalogEntry kCatalog[] = {
    {"VS ", DeviceKind::VS, "Voltage source",
     {form(kVsDc, R::B, " volts"), form(kVsAc, R::G, " volts", "degrees"), form(kTwoNodes, R::A),
      form(kTwoNodes, R::A)}},
    {"CS ", DeviceKind::CS, "Current source",
     {form(kCsDc, R::B, " amps "), form(kCsAc, R::G, " amps ", "degrees"), form(kTwoNodes, R::A),
      form(kTwoNodes, R::A)}},
    {"RES", DeviceKind::RES, "Resistor",
     {form(kRes, R::B, " ohms "), form(kResAc, R::B, " ohms "), form(kRes, R::B, " ohms "),
      form(kRes, R::B, " ohms ")}},
    {"CAP", DeviceKind::CAP, "Capacitor",
     {none, form(kCapAc, R::B, "farads"), form(kCapTr, R::E, "farads"), form(kCapTf, R::B, "farads")}},
    {"IND", DeviceKind::IND, "Inductor",
     {none, form(kIndAc, R::B, "henrys"), form(kIndTr, R::F, "henrys"), form(kIndTf, R::B, "henrys")}},
    {"IOA", DeviceKind::IOA, "Ideal op amp", everywhere(form(kOpAmp, R::C))},
    {"NOA", DeviceKind::NOA, "Nonideal op amp", {none, none, none, form(kNoa, R::K)}},
    {"VVS", DeviceKind::VVS, "Voltage controlled voltage source", everywhere(form(kControlled, R::D, "  v/v "))},
    {"VCS", DeviceKind::VCS, "Voltage controlled current source", everywhere(form(kControlled, R::D, "  a/v "))},
    {"CVS", DeviceKind::CVS, "Current controlled voltage source", everywhere(form(kControlled, R::D, "  v/a "))},
    {"CCS", DeviceKind::CCS, "Current controlled current source", everywhere(form(kControlled, R::D, "  a/a "))},
    {"NUL", DeviceKind::NUL, "Nullator", everywhere(form(kTwoNodes, R::A))},
    {"NOR", DeviceKind::NOR, "Norator", everywhere(form(kTwoNodes, R::A))},
    {"OCR", DeviceKind::OCR, "Open circuit", everywhere(form(kTwoNodes, R::A))},
    {"SCR", DeviceKind::SCR, "Short circuit", everywhere(form(kTwoNodes, R::A))},
    {"XFM", DeviceKind::XFM, "Ideal Transformer", {none, form(kXfm, R::B, " turns", {}, " turns"), none, none}},
    {"ML ", DeviceKind::ML, "Coupled Coils", {none, form(kMl, R::G, "henrys", "henrys ", "henrys"), none, none}},
};

}  // namespace

std::span<const CatalogEntry> deviceCatalog() { return kCatalog; }

// The comparison is exact, blanks and case included: "VS " finds the voltage source, while "VS"
// without its padding finds nothing.
const CatalogEntry* findAnyDevice(std::string_view code3) {
  for (const CatalogEntry& e : kCatalog)
    if (e.code == code3) return &e;
  return nullptr;
}

// "CAP" in DC does find a row, but its DC form is unavailable, so the result is nullptr just as
// for an unknown code.
const CatalogEntry* findDevice(std::string_view code3, Program program) {
  const CatalogEntry* e = findAnyDevice(code3);
  return (e && e->form(program).available) ? e : nullptr;
}

// Returns a reference and so cannot report a missing kind. A new DeviceKind needs its own row, or
// it would be taken for the first one, VS.
const CatalogEntry& catalogEntry(DeviceKind kind) {
  for (const CatalogEntry& e : kCatalog)
    if (e.kind == kind) return e;
  return kCatalog[0];  // unreachable: every kind has a row
}

// Derived from the table rather than fixed per program. With the present rows it is true for AC
// alone, where XFM and ML have forms.
bool hasTwoSlotDevices(Program program) {
  for (const CatalogEntry& e : kCatalog)
    if (e.twoSlot() && e.form(program).available) return true;
  return false;
}

bool canBeControllingDevice(DeviceKind kind, Program program, bool current) {
  constexpr DeviceKind kCurrentSensors[] = {DeviceKind::VS,  DeviceKind::CS,  DeviceKind::RES, DeviceKind::CAP,
                                            DeviceKind::IND, DeviceKind::NOR, DeviceKind::SCR, DeviceKind::OCR,
                                            DeviceKind::VVS, DeviceKind::CVS};
  // Comes before the question of current, so a capacitor is refused in DC for either kind of
  // control.
  if (!catalogEntry(kind).form(program).available) return false;
  // Voltage control accepts whatever passed the test above, and the list matters only for current.
  // In AC a CCS can thus control a VVS but not a CVS, since it is not among the sensors.
  return !current || std::find(std::begin(kCurrentSensors), std::end(kCurrentSensors), kind) != std::end(kCurrentSensors);
}

}  // namespace zarb
