// The device table: one framed page of at most ten devices.
#include <algorithm>

#include "core/circuit/device_catalog.h"
#include "core/console/editor.h"
#include "core/console/session.h"

namespace zarb {
namespace {

// Quoted pieces alone make up this format and the heading, so both print without items;
// formatRecord aborts the program when items are left over.
constexpr std::string_view kBorder =
    "(' +----------+--------+--------+----------+----------',      '--------+------------------+')";
constexpr std::string_view kHeading =
    "(' |  Device  | + Node | - Node | Out node |          ',            '  Device  values           |' )";

// Row layouts by kind; every row is 80 characters with its carriage-control blank.
constexpr std::string_view kRowA =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,'                  |                  |')";
// Under G9.3 a value of 500 prints as " 500." plus four blanks, 1000 as "0.100E+04", which fills
// the nine columns, and -1000 drops the optional zero: "-.100E+04".
constexpr std::string_view kRowB =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |                  |' )";
constexpr std::string_view kRowC =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |   ',I3,             '    |                  |                  |')";
// The blank between the two quoted pieces must stay: the parser needs no comma there, but touching
// apostrophes would read as one doubled apostrophe.
constexpr std::string_view kRowD =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'         ' ', G9.3, 1X, A6, ' | Cont device = ', I3, '|'  )";
constexpr std::string_view kRowE =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |  v(0) = ', G9.3, '|')";
constexpr std::string_view kRowF =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |  i(0) = ', G9.3, '|')";
constexpr std::string_view kRowG =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,' ',G9.3,1X,A6,' | ', G9.3,1X,A7,'|' )";
// 8X stands in for '#', I2, 2X and A3 (1+2+2+3 columns), so the second row of a pair lines up
// under the first.
constexpr std::string_view kRowH =
    "(' | ', 8X, ' |  ',I3,'   |  ',I3,'   |          |'                ,' ',G9.3,1X, A6,' |                  |' )";
constexpr std::string_view kRowK =
    "(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |   ',I3,            '    | GBP = ', G9.3, '  | DCgain= ', G9.3, '|')";

// Each item list must match its layout in order and type: a wrong type or a surplus item aborts
// the program, and a missing one cuts the row short.
void showRow(Console& con, Program program, int k, const Device& d, const Device* companion) {
  const CatalogEntry* entry = findDevice(d.codeText(), program);
  // A code the program does not know (from a foreign file) shows without values.
  RowKind row = entry ? entry->form(program).row : RowKind::A;
  std::string_view unit = entry ? entry->form(program).unit : std::string_view{};
  long long n = k;
  std::string_view code = d.codeText();
  long long from = d.fromNode, to = d.toNode, out = d.outNode;
  double v1 = d.value1, v2 = d.value2;
  switch (row) {
    case RowKind::A: con.print(kRowA, {n, code, from, to}); break;
    case RowKind::B: con.print(kRowB, {n, code, from, to, v1, unit}); break;
    case RowKind::C: con.print(kRowC, {n, code, from, to, out}); break;
    case RowKind::D: con.print(kRowD, {n, code, from, to, v1, unit, static_cast<long long>(d.contDevice)}); break;
    case RowKind::E: con.print(kRowE, {n, code, from, to, v1, unit, v2}); break;
    case RowKind::F: con.print(kRowF, {n, code, from, to, v1, unit, v2}); break;
    // Reading entry here needs no null test, because an unknown code was given kind A above.
    case RowKind::G: con.print(kRowG, {n, code, from, to, v1, unit, v2, entry->form(program).unit2}); break;
    // The layout prints GBP before DCgain, so value2 goes in ahead of value1.
    case RowKind::K: con.print(kRowK, {n, code, from, to, out, v2, v1}); break;
  }
  if (entry && entry->twoSlot() && companion)
    con.print(kRowH, {static_cast<long long>(companion->fromNode), static_cast<long long>(companion->toNode),
                      static_cast<double>(companion->value1), entry->form(program).companionUnit});
}

}  // namespace

int nextPage(int first, int deviceCount) {
  first += 10;
  return first > deviceCount ? 1 : first;
}

// Starting from first itself means a page holds at least one device. If devices 1 to 3 of ten are
// pairs, the rows reach 12 at device 9 and 13 at device 10, so the page ends at 9.
int pageLast(const DeviceList& list, int first) {
  int last = first;
  int rows = 0;
  for (int k = first; k <= list.deviceCount && k < first + kPageDevices; ++k) {
    rows += (list.pairedSlots && list.device(k).isTwoSlot()) ? 2 : 1;
    if (rows > kPageRows) break;
    last = k;
  }
  return last;
}

int nextPageOf(const DeviceList& list, int first) {
  const int next = pageLast(list, first) + 1;
  return next > list.deviceCount ? 1 : next;
}

// Starts nine devices before the end and moves up while pairs push the last device off the page.
// With twelve devices, all pairs, it goes from 3 to 7, where six pairs fill the 12 rows. An empty
// list gives 1.
int lastPageFirst(const DeviceList& list) {
  int first = std::max(1, list.deviceCount - (kPageDevices - 1));
  while (first < list.deviceCount && pageLast(list, first) < list.deviceCount) ++first;
  return first;
}

void showDeviceTable(Session& s, int first) {
  const DeviceList& list = s.circuit;
  if (list.deviceCount <= 0) return;
  first = std::max(first, 1);
  int last = std::min(pageLast(list, first), static_cast<int>(list.deviceCount));
  Console& con = s.console;
  con.print(kBorder);
  con.print(kHeading);
  con.print(kBorder);
  for (int k = first; k <= last; ++k) {
    int slot = list.slotOfDevice(k);
    const Device& d = list.slot(slot);
    // A pair in the very last slot has no slot after it to read, so it shows its first row only.
    const Device* companion = (list.pairedSlots && d.isTwoSlot() && slot < kMaxSlots) ? &list.slot(slot + 1) : nullptr;
    showRow(con, s.profile.program, k, d, companion);
  }
  con.print(kBorder);
}

}  // namespace zarb
