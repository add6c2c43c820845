// The AC result pages: magnitude and phase of every device's voltage or current.
#include <algorithm>

#include "ac/ac_menu.h"
#include "core/circuit/device_list.h"
#include "core/console/csv_table.h"
#include "core/console/format.h"
#include "core/console/network_run.h"
#include "core/network/complex.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

// These are Fortran FORMAT strings: quoted text is copied, nX gives blanks, and I, A and G fields
// take the next value of the list passed with them. A row's value list must therefore match its
// fields in number, order and type.
constexpr std::string_view kVoltageTitle = "(15X,'VOLTAGE (volts) = MAG * C O S ( FREQ * t  +  PHASE )')";
constexpr std::string_view kCurrentTitle = "(15X,'CURRENT (amps) = MAG * C O S ( FREQ * t  +  PHASE ) ')";
constexpr std::string_view kBorder =
    "(' +----------+------------+------------+-----------'         ,'+----+------------+-----------+')";
constexpr std::string_view kHeading =
    "(' |  DEVICE  |          VALUE          |   NODES   '         ,'| CD |     MAG    |   PHASE   |')";
constexpr std::string_view kRowTwoValues =
    "(' | #', I2, 2X, A3, ' | ', G10.4, ' | ', G10.4, ' |',          3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )";
// The 12 blanks stand for the missing second value: one blank, the ten places of G10.4 and one
// more blank, so the bars stay in line with kRowTwoValues.
constexpr std::string_view kRowOneValue =
    "(' | #', I2, 2X, A3, ' | ', G10.4, ' |            |',           3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )";
// 8X fills the device cell, as wide as '#', I2, 2X and A3 together (1 + 2 + 2 + 3).
constexpr std::string_view kRowCompanion =
    "(' | ', 8X, ' | ', G10.4, ' |            |',                    3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )";
constexpr std::string_view kUnits = "('      UNITS : PHASE in degrees,  FREQ =  ',G10.4,                 ' rad/sec')";
constexpr std::string_view kLegend[] = {
    "('      NODES : From node, To node, Output node ',                   '(for op amps)')",
    "('      CD    : Controlling device number (for controlled'          ,' sources)')",
    "('      VALUE : In ohms, farads, henrys, amps, volts,'              ' volts/amps, or amps/volts')",
};

// Both helpers widen to the types the format values use; neither conversion changes the number.
long long n(std::int16_t v) { return v; }
double r(float v) { return v; }

}  // namespace

// Frames the rows for devices first to last with ten fixed records: four above, six below. Three
// devices, one of them with two slots, thus give 14 records, and first > last gives the frame
// alone. A kind other than 'V' selects the current.
std::vector<std::string> phasorTable(const DeviceList& list, const NodalSolution& solution, char kind, int first,
                                     int last) {
  const bool voltage = kind == 'V';
  auto mag = [&](int slot) {
    return printedItem(solution, slot, voltage ? PrintedValue::VoltageMagnitude : PrintedValue::CurrentMagnitude);
  };
  auto phase = [&](int slot) {
    return printedItem(solution, slot, voltage ? PrintedValue::VoltagePhase : PrintedValue::CurrentPhase);
  };

  std::vector<std::string> records;
  records.push_back(formatRecord(kind == 'V' ? kVoltageTitle : kCurrentTitle).text);
  records.push_back(formatRecord(kBorder).text);
  records.push_back(formatRecord(kHeading).text);
  records.push_back(formatRecord(kBorder).text);
  for (int k = first; k <= last; ++k) {
    // Device numbers and slots drift apart after a two-slot device: if device 2 fills slots 2 and
    // 3, device 3 is in slot 4. The solution is indexed by slot, so s, not k, goes to mag and
    // phase.
    int s = list.slotOfDevice(k);
    const Device& d = list.slot(s);
    if (d.hasCode("ML ")) {
      records.push_back(formatRecord(kRowTwoValues, {n(static_cast<std::int16_t>(k)), d.codeText(), r(d.value1), r(d.value2),
                                                     n(d.fromNode), n(d.toNode), n(d.outNode), n(d.contDevice), mag(s), phase(s)})
                            .text);
    } else {
      records.push_back(formatRecord(kRowOneValue, {n(static_cast<std::int16_t>(k)), d.codeText(), r(d.value1), n(d.fromNode),
                                                    n(d.toNode), n(d.outNode), n(d.contDevice), mag(s), phase(s)})
                            .text);
    }
    // The second slot has its own value, nodes and phasor, but shares the device number and code
    // printed in the row above.
    if (d.isTwoSlot()) {
      const Device& c = list.slot(s + 1);
      records.push_back(formatRecord(kRowCompanion, {r(c.value1), n(c.fromNode), n(c.toNode), n(c.outNode),
                                                     n(c.contDevice), mag(s + 1), phase(s + 1)})
                            .text);
    }
  }
  records.push_back(formatRecord(kBorder).text);
  records.push_back(formatRecord(kUnits, {r(list.frequency)}).text);
  for (std::string_view legend : kLegend) records.push_back(formatRecord(legend).text);
  records.push_back(listDirected({" "}));
  return records;
}

// Reads the polar values straight from the solution instead of through printedItem, which serves
// the printed pages. An empty circuit adds no rows.
std::string phasorCsv(const DeviceList& list, const NodalSolution& solution) {
  CsvTable table({"device", "winding", "code", "from node", "to node", "frequency (rad/sec)", "voltage magnitude (V)",
                  "voltage phase (degrees)", "current magnitude (A)", "current phase (degrees)"});
  for (int k = 1; k <= list.deviceCount; ++k) {
    const int s = list.slotOfDevice(k);
    const Device& d = list.slot(s);
    std::string code(d.codeText());
    // Drops the padding: "ML " has its last non-blank at 1, so erasing starts at 2. For an
    // all-blank code npos + 1 wraps to 0 and the whole text goes.
    code.erase(code.find_last_not_of(' ') + 1);
    // A one-slot device gets a single row, winding 1; a two-slot device gets windings 1 and 2 from
    // slots s and s + 1.
    for (int w = 0; w <= (d.isTwoSlot() ? 1 : 0); ++w) {
      const auto slot = static_cast<std::size_t>(s + w);
      const Device& winding = list.slot(s + w);
      const Polar v = solution.voltagePolar[slot], i = solution.currentPolar[slot];
      table.addRow({static_cast<long long>(k), static_cast<long long>(w + 1), code, static_cast<long long>(winding.fromNode),
                    static_cast<long long>(winding.toNode), static_cast<double>(list.frequency), v.magnitude, v.phase,
                    i.magnitude, i.phase});
    }
  }
  return table.text();
}

}  // namespace zarb
