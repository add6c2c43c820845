/*
 * Converts a circuit between its in-memory form and record-file bytes, with a table indexed by
 * program deciding which optional fields and records take part. Encoding checks the counts, writes
 * the records and then runs its own result through the decoder, so saving and loading share one
 * set of rules. Decoding goes from the outside in: framing, header, number of records, record
 * sizes and values, slot walk, and last the devices against the catalog and limits. That order
 * matters, because each stage bounds the indexes and sizes the next one relies on. Results reach
 * the caller by assignment at the very end.
 */
#include "core/circuit/circuit_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/circuit/file_names.h"

namespace zarb {
namespace {

// One row of the layout table. The writer and the reader both branch on these flags, so a changed
// flag alters both directions together, but headerBytes has to be kept in step by hand.
struct Layout {
  // The device count takes 2 bytes; two more 16-bit fields or one 4-byte real bring it to 6.
  std::size_t headerBytes;  // record 1
  bool withOutput;          // record 1 holds outputDevice and outputKind
  bool withFrequency;       // record 1 holds frequency
  bool withInput;           // every device record carries the input function
  bool withSlots;           // slot records and the optional slotCount record
};

// Indexed by Program.
constexpr std::array<Layout, kProgramCount> kLayouts = {{
    {2, false, false, false, false},  // DC
    {6, false, true, false, true},    // AC
    {6, true, false, true, false},    // TR
    {6, true, false, false, false},   // TF
}};

// The cast value is the index, so the rows of kLayouts must stay in the order of the Program
// enumerators.
const Layout& layoutOf(Program p) { return kLayouts[static_cast<std::size_t>(p)]; }

// Gives 23 bytes, or 23 + 56 = 79 where the input function is appended. The repeated slot section
// of AC does not use this; it compares with kDeviceRecordBytes directly.
std::size_t deviceRecordBytes(const Layout& layout) {
  return kDeviceRecordBytes + (layout.withInput ? kInputFunctionBytes : 0);
}

// The capacity can never exceed the slots the list really has.
int capacityOf(const DeviceList& list) { return std::clamp(list.capacity, 0, kMaxSlots); }

// Four 16-bit integers, three code characters and three 4-byte reals give 8 + 3 + 12 = 23 bytes.
// The fields carry no tags, so readDevice must take them in exactly this order.
void writeDevice(RecordFileWriter& w, const Device& d) {
  w.int16(d.contDevice).int16(d.fromNode).int16(d.toNode).int16(d.outNode);
  w.chars(d.codeText());
  w.real(d.value1).real(d.value2).real(d.value3);
}

// The sizes add up to 2 + 12 + 2 + 16 + 24 = 56 bytes. Both poles are written whatever
// inputPoleCount says, which keeps the record length fixed, and numerator and denominator
// coefficients alternate.
void writeInput(RecordFileWriter& w, const InputFunction& f) {
  w.int16(f.inputKind).real(f.inputParam1).real(f.inputParam2).real(f.inputParam3);
  w.int16(f.inputPoleCount);
  for (const ComplexPair& pole : f.inputPoles) w.real(pole.re).real(pole.im);
  for (std::size_t i = 0; i < 3; ++i) w.real(f.inputNumerator[i]).real(f.inputDenominator[i]);
}

// Mirrors writeDevice field by field. The size of the record is tested by decodeCircuit before
// this is called, not here.
void readDevice(RecordReader& r, Device& d) {
  d.contDevice = r.int16();
  d.fromNode = r.int16();
  d.toNode = r.int16();
  d.outNode = r.int16();
  r.chars(d.code);
  d.value1 = r.real();
  d.value2 = r.real();
  d.value3 = r.real();
}

// Mirrors writeInput, including the alternating coefficients. It continues with the reader that
// readDevice has just used, since both parts lie in one record.
void readInput(RecordReader& r, InputFunction& f) {
  f.inputKind = r.int16();
  f.inputParam1 = r.real();
  f.inputParam2 = r.real();
  f.inputParam3 = r.real();
  f.inputPoleCount = r.int16();
  for (ComplexPair& pole : f.inputPoles) {
    pole.re = r.real();
    pole.im = r.real();
  }
  for (std::size_t i = 0; i < 3; ++i) {
    f.inputNumerator[i] = r.real();
    f.inputDenominator[i] = r.real();
  }
}

bool finite(const Device& d) {
  return std::isfinite(d.value1) && std::isfinite(d.value2) && std::isfinite(d.value3);
}

// Checks the stored record, then replaces its transform by the one its kind
// and parameters give (which must be finite too).
CircuitFileStatus checkInput(InputFunction& f) {
  // The stored transform is tested as well, although it is about to be replaced, so a file with a
  // non-finite coefficient is refused rather than repaired.
  if (!isFinite(f)) return CircuitFileStatus::NonFiniteValue;
  // Tested before the transform is derived, so that only kinds 1 to 4 with 0 to 2 poles get that
  // far.
  if (f.inputKind < 1 || f.inputKind > 4 || f.inputPoleCount < 0 || f.inputPoleCount > 2)
    return CircuitFileStatus::BadInputFunction;
  setTransformFromParameters(f);
  if (!isFinite(f)) return CircuitFileStatus::NonFiniteValue;
  return CircuitFileStatus::Ok;
}

// Walks devices 1..n over the occupied slots: each two-slot device steps over
// its companion. The walk must end exactly on the last occupied slot.
bool slotsMatchDevices(const DeviceList& list, int deviceCount, int slotCount) {
  // With three devices of which the second takes two slots, s goes 1, 2, 4, 5 and the list must
  // have 4 occupied slots. With no devices s stays 1, so only a slot count of 0 matches.
  int s = 1;
  for (int i = 1; i <= deviceCount; ++i) {
    // Comes before slot(s) is read, so the walk stays within the occupied slots, whose number the
    // callers have already bounded by the capacity.
    if (s > slotCount) return false;
    s += (list.pairedSlots && list.slot(s).isTwoSlot()) ? 2 : 1;
  }
  // Also catches a two-slot device in the last slot: one such device with slotCount 1 ends at s =
  // 3, and 2 is not 1. checkDevices relies on this when it reads a companion.
  return s - 1 == slotCount;
}

CircuitFileStatus fromFraming(RecordFileStatus s) {
  switch (s) {
    case RecordFileStatus::Ok: return CircuitFileStatus::Ok;
    case RecordFileStatus::NotRecordFile: return CircuitFileStatus::NotRecordFile;
    case RecordFileStatus::BrokenFraming: return CircuitFileStatus::BrokenFraming;
    case RecordFileStatus::Incomplete: return CircuitFileStatus::Incomplete;
    case RecordFileStatus::TrailingBytes: return CircuitFileStatus::TrailingBytes;
  }
  // A value that matches none of the cases is reported as damage, never as success.
  return CircuitFileStatus::BrokenFraming;
}

struct StatusText {
  CircuitFileStatus status;
  std::string_view text;
};

constexpr StatusText kStatusTexts[] = {
    {CircuitFileStatus::Ok, "no problem"},
    {CircuitFileStatus::NotRecordFile, "not a circuit file"},
    {CircuitFileStatus::BrokenFraming, "the file is damaged (broken record framing)"},
    {CircuitFileStatus::Incomplete, "the file is incomplete"},
    {CircuitFileStatus::TrailingBytes, "the file has extra bytes after its end"},
    {CircuitFileStatus::WrongRecordCount, "the number of records does not match the device count"},
    {CircuitFileStatus::WrongRecordSize, "a record has the wrong size for this program"},
    {CircuitFileStatus::DeviceCountOutOfRange, "the device count is out of range"},
    {CircuitFileStatus::SlotCountOutOfRange, "the slot count is out of range"},
    {CircuitFileStatus::SlotCountMismatch, "the slot count does not match the transformers and coupled coils"},
    {CircuitFileStatus::NonFiniteValue, "a value is not a finite number"},
    {CircuitFileStatus::BadInputFunction, "the input function is not valid"},
    {CircuitFileStatus::UnknownDevice, "a device is not one of this program's devices"},
    {CircuitFileStatus::NodeOutOfRange, "a node number is above the node limit"},
    {CircuitFileStatus::ControlOutOfRange, "a controlling device number is above its limit"},
};

// The first device the program cannot hold: a code outside its catalog, a node
// or controlling device above the limits the editor enforces.
CircuitFileStatus checkDevices(Program program, const DeviceList& list, int deviceCount, RefusedDevice& refused) {
  // Only the upper limit is tested, so negative node numbers pass.
  auto above = [&list](const Device& d) { return d.fromNode > list.nodeLimit || d.toNode > list.nodeLimit; };
  int s = 1;
  for (int k = 1; k <= deviceCount; ++k) {
    const Device& d = list.slot(s);
    const CatalogEntry* entry = findDevice(d.codeText(), program);
    const bool paired = list.pairedSlots && d.isTwoSlot();
    // Filled in before the tests, so that whichever one fails, the number and code are already
    // there. The limit stays 0 for an unknown code, which exceeds none.
    refused = {k, std::string(d.codeText()), 0};
    if (!entry) return CircuitFileStatus::UnknownDevice;
    refused.limit = list.nodeLimit;
    // Reading slot s + 1 depends on the slot walk having succeeded earlier for AC. In the other
    // programs the catalog offers no two-slot device.
    if (above(d) || d.outNode > list.nodeLimit || (paired && above(list.slot(s + 1))))
      return CircuitFileStatus::NodeOutOfRange;
    refused.limit = list.contDeviceLimit;
    if (d.contDevice > list.contDeviceLimit) return CircuitFileStatus::ControlOutOfRange;
    s += paired ? 2 : 1;
  }
  // The loop leaves its last device in refused, so success has to clear it.
  refused = {};
  return CircuitFileStatus::Ok;
}

}  // namespace

std::string_view describe(CircuitFileStatus status) {
  for (const StatusText& t : kStatusTexts)
    if (t.status == status) return t.text;
  return "unknown problem";
}

// Only the three device statuses use refused; the rest fall back to the fixed text. Device 2 with
// limit 25 and NodeOutOfRange gives "device 2 has a node number above 25".
std::string describe(CircuitFileStatus status, const RefusedDevice& refused) {
  const std::string device = "device " + std::to_string(refused.device);
  const std::string limit = std::to_string(refused.limit);
  switch (status) {
    case CircuitFileStatus::UnknownDevice:
      return device + " has the code \"" + escapedText(refused.code) + "\", not a device of this program";
    case CircuitFileStatus::NodeOutOfRange: return device + " has a node number above " + limit;
    case CircuitFileStatus::ControlOutOfRange: return device + " has a controlling device number above " + limit;
    default: return std::string(describe(status));
  }
}


CircuitFileStatus encodeCircuit(Program program, const DeviceList& list, const InputFunction& input,
                                RecordBytes& bytes) {
  // Cleared before the first test, so every refusal below returns with no bytes.
  bytes.clear();
  const Layout& layout = layoutOf(program);
  const int n = list.deviceCount;
  // The loops below index slots up to these counts, so they are bounded before anything is
  // written.
  if (n < 0 || n > capacityOf(list)) return CircuitFileStatus::DeviceCountOutOfRange;
  int slotCount = n;
  if (layout.withSlots) {
    slotCount = list.slotCount;
    if (slotCount < n || slotCount > capacityOf(list)) return CircuitFileStatus::SlotCountOutOfRange;
    if (!slotsMatchDevices(list, n, slotCount)) return CircuitFileStatus::SlotCountMismatch;
  }

  RecordFileWriter w;
  w.int16(list.deviceCount);
  if (layout.withOutput) w.int16(list.output.outputDevice).int16(list.output.outputKind);
  if (layout.withFrequency) w.real(list.frequency);
  w.endRecord();
  // This counts slots, not devices. In AC a two-slot device among the first n pushes later devices
  // past slot n, and those follow in the second section.
  for (int s = 1; s <= n; ++s) {
    writeDevice(w, list.slot(s));
    // The same input function goes into each device record. A circuit without devices therefore
    // stores none.
    if (layout.withInput) writeInput(w, input);
    w.endRecord();
  }
  // A two-slot device followed by a resistor has n = 2 and slotCount = 3: header, slots 1 and 2,
  // the count, then slots 2 and 3, six records in all. With n = 0 the walk above has already
  // forced slotCount to 0, so slot 0 is never written.
  if (layout.withSlots && slotCount != n) {
    w.int16(list.slotCount);
    w.endRecord();
    for (int s = n; s <= slotCount; ++s) {  // slot n once more, as the format has it
      writeDevice(w, list.slot(s));
      w.endRecord();
    }
  }
  RecordBytes file = w.finish();

  // Never write a file that a load would refuse.
  DeviceList checkList = list;
  InputFunction checkInput = input;
  // Non-finite values, unknown codes and exceeded limits are found here rather than by tests of
  // their own.
  CircuitFileStatus status = decodeCircuit(program, file, checkList, checkInput);
  if (status == CircuitFileStatus::Ok) bytes = std::move(file);
  return status;
}

CircuitFileStatus decodeCircuit(Program program, std::span<const std::uint8_t> bytes, DeviceList& list,
                                InputFunction& input, RefusedDevice* refused) {
  const Layout& layout = layoutOf(program);
  ParsedRecordFile parsed = parseRecordFile(bytes);
  if (parsed.status != RecordFileStatus::Ok) return fromFraming(parsed.status);
  const std::vector<RecordBytes>& records = parsed.records;
  if (records.empty()) return CircuitFileStatus::WrongRecordCount;
  // The exact size is settled first, so the header fields below are all present when they are
  // read.
  if (records[0].size() != layout.headerBytes) return CircuitFileStatus::WrongRecordSize;

  // Work on copies, so that a failure anywhere leaves the caller's untouched.
  DeviceList work = list;
  InputFunction workInput = input;
  const int capacity = capacityOf(work);

  RecordReader header(records[0]);
  const std::int16_t n = header.int16();
  if (n < 0 || n > capacity) return CircuitFileStatus::DeviceCountOutOfRange;
  work.deviceCount = n;
  if (layout.withOutput) {
    work.output.outputDevice = header.int16();
    work.output.outputKind = header.int16();
  }
  if (layout.withFrequency) {
    work.frequency = header.real();
    if (!std::isfinite(work.frequency)) return CircuitFileStatus::NonFiniteValue;
  }

  // Record 1, n device (slot) records, and for AC perhaps the slotCount
  // record followed by slots n .. slotCount.
  const std::size_t firstRecords = static_cast<std::size_t>(n) + 1;
  std::int16_t slotCount = n;
  // Nothing in the header announces the slot section; a record beyond the first n + 1 is what
  // reveals it.
  if (layout.withSlots && records.size() > firstRecords) {
    if (n == 0) return CircuitFileStatus::WrongRecordCount;  // there is no slot 0 to repeat
    const RecordBytes& countRecord = records[firstRecords];
    if (countRecord.size() != 2) return CircuitFileStatus::WrongRecordSize;
    slotCount = RecordReader(countRecord).int16();
    if (slotCount < n || slotCount > capacity) return CircuitFileStatus::SlotCountOutOfRange;
  }
  std::size_t expected = firstRecords;
  if (layout.withSlots && records.size() > firstRecords)
    expected += 1 + static_cast<std::size_t>(slotCount - n + 1);
  // For n = 2 and slotCount = 3 this is 3 + 1 + 2 = 6. Equality here is what keeps the record
  // indexes of both loops in range.
  if (records.size() != expected) return CircuitFileStatus::WrongRecordCount;

  const std::size_t deviceBytes = deviceRecordBytes(layout);
  // Record 0 is the header, so record s holds slot s.
  for (int s = 1; s <= n; ++s) {
    const RecordBytes& record = records[static_cast<std::size_t>(s)];
    if (record.size() != deviceBytes) return CircuitFileStatus::WrongRecordSize;
    RecordReader r(record);
    readDevice(r, work.slot(s));
    if (!finite(work.slot(s))) return CircuitFileStatus::NonFiniteValue;
    if (layout.withInput) {
      readInput(r, workInput);
      // Each copy of the input function is checked, so a bad one refuses the file even when a
      // later record would have overwritten it.
      if (CircuitFileStatus st = checkInput(workInput); st != CircuitFileStatus::Ok) return st;
    }
  }
  // Starts after the count record, and does not run when there is no slot section.
  for (std::size_t i = firstRecords + 1; i < records.size(); ++i) {
    const RecordBytes& record = records[i];
    if (record.size() != kDeviceRecordBytes) return CircuitFileStatus::WrongRecordSize;
    // With n = 2 and firstRecords = 3, records 4 and 5 go to slots 2 and 3. Slot n is thus read
    // twice and the later record wins.
    const int s = n + static_cast<int>(i - firstRecords - 1);
    RecordReader r(record);
    readDevice(r, work.slot(s));
    if (!finite(work.slot(s))) return CircuitFileStatus::NonFiniteValue;
  }

  if (layout.withSlots) {
    // Has to wait until all slots are read, because the walk depends on the codes in them.
    if (!slotsMatchDevices(work, n, slotCount)) return CircuitFileStatus::SlotCountMismatch;
    work.slotCount = slotCount;
  } else {
    work.slotCount = n;  // one slot per device
  }
  RefusedDevice which;
  if (CircuitFileStatus st = checkDevices(program, work, n, which); st != CircuitFileStatus::Ok) {
    // Written only when a device is refused; after any other result the caller's value is
    // unchanged.
    if (refused) *refused = which;
    return st;
  }
  // Slots beyond those in the file keep what the caller's list held, because work began as a copy
  // of it.
  list = work;
  input = workInput;
  return CircuitFileStatus::Ok;
}

}  // namespace zarb
