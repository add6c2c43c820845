// The circuit record's operations: clearing, deleting with reference
// renumbering, and the AC program's companion slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"

namespace zarb {
namespace {

Device makeDevice(std::string_view code, int from, int to, float value = 0.0f, int cont = 0) {
  Device d;
  d.setCode(code);
  d.fromNode = static_cast<std::int16_t>(from);
  d.toNode = static_cast<std::int16_t>(to);
  d.value1 = value;
  d.contDevice = static_cast<std::int16_t>(cont);
  return d;
}

// Appends a device as the editor does; a two-slot device gets its companion.
void append(DeviceList& list, const Device& d, const Device* companion = nullptr) {
  ++list.deviceCount;
  ++list.slotCount;
  list.slot(list.slotCount) = d;
  if (companion) {
    insertCompanionSlot(list, list.slotCount + 1);
    list.slot(list.slotCount) = *companion;
  }
}

DeviceList dcList() {
  DeviceList list;
  list.capacity = 40;
  clearCircuit(list);
  return list;
}

DeviceList acList() {
  DeviceList list;
  list.capacity = 50;
  list.pairedSlots = true;
  clearCircuit(list);
  return list;
}

std::string codes(const DeviceList& list) {
  std::string out;
  for (int s = 1; s <= list.slotCount; ++s) {
    if (!out.empty()) out += ',';
    out += std::string(list.slot(s).codeText());
  }
  return out;
}

TEST(DeviceList, ClearCircuitEmptiesEverySlotAndResetsTheFrequency) {
  DeviceList list = acList();
  append(list, makeDevice("RES", 1, 2, 5.0f));
  list.frequency = 60.0f;
  list.output = {3, 2};
  clearCircuit(list);
  EXPECT_EQ(list.deviceCount, 0);
  EXPECT_EQ(list.slotCount, 0);
  EXPECT_EQ(list.frequency, 1.0f);
  EXPECT_EQ(list.output.outputDevice, 0);
  EXPECT_EQ(list.output.outputKind, 2);  // the kind keeps its value
  EXPECT_EQ(list.slot(1).fromNode, 0);
  EXPECT_EQ(list.slot(1).value1, 0.0f);
}

TEST(DeviceList, CodesAreHeldPaddedToThreeCharacters) {
  Device d;
  d.setCode("VS");
  EXPECT_EQ(d.codeText(), "VS ");
  d.setCode("RESISTOR");
  EXPECT_EQ(d.codeText(), "RES");
  EXPECT_NE(findDevice("VS ", Program::DC), nullptr);
  EXPECT_EQ(findDevice("XFM", Program::DC), nullptr);
  EXPECT_NE(findDevice("XFM", Program::AC), nullptr);
  EXPECT_NE(findDevice("NOA", Program::TF), nullptr);
  EXPECT_EQ(findDevice("NOA", Program::TR), nullptr);
}

TEST(DeviceList, ClearDeviceKeepsTheCode) {
  DeviceList list = dcList();
  append(list, makeDevice("VCS", 1, 2, 3.0f, 1));
  clearDevice(list, 1);
  EXPECT_EQ(list.slot(1).codeText(), "VCS");
  EXPECT_EQ(list.slot(1).contDevice, 0);
  EXPECT_EQ(list.slot(1).value1, 0.0f);
}

// Five devices: a VS, a CCS (device 2), two resistors and a VCS (device 5),
// the sources controlled by the devices given.
DeviceList fiveDevices(int ccsControl, int vcsControl) {
  DeviceList list = dcList();
  append(list, makeDevice("VS ", 1, 0, 1.0f));
  append(list, makeDevice("CCS", 2, 0, 2.0f, ccsControl));
  append(list, makeDevice("RES", 1, 2, 3.0f));
  append(list, makeDevice("RES", 2, 0, 4.0f));
  append(list, makeDevice("VCS", 3, 0, 5.0f, vcsControl));
  return list;
}

// deleteDevice and the counts lowered, as modify mode does it.
DeletedReferences deleteOne(DeviceList& list, int k) {
  DeletedReferences deleted = deleteDevice(list, k);
  --list.deviceCount;
  --list.slotCount;
  return deleted;
}

TEST(DeviceList, DeleteRenumbersReferencesAfterTheDeletedDevice) {
  DeviceList list = fiveDevices(3, 4);
  deleteOne(list, 3);
  EXPECT_EQ(codes(list), "VS ,CCS,RES,VCS");
  EXPECT_EQ(list.slot(4).contDevice, 3);  // followed its controlling device
  EXPECT_EQ(list.slot(2).contDevice, 3);  // named the deleted device: unchanged
  EXPECT_EQ(list.slot(5).value1, 0.0f);   // the duplicate at the end is cleared
}

TEST(DeviceList, DeletingTheLastDeviceLeavesReferencesToItAlone) {
  DeviceList list = dcList();
  append(list, makeDevice("VCS", 1, 0, 1.0f, 2));
  append(list, makeDevice("RES", 1, 0, 1.0f));
  list.output.outputDevice = 2;
  deleteDevice(list, 2);
  --list.deviceCount;
  --list.slotCount;
  EXPECT_EQ(list.slot(1).contDevice, 2);
  EXPECT_EQ(list.output.outputDevice, 2);  // the output selection still names it
  EXPECT_EQ(list.slot(2).fromNode, 0);
}

TEST(DeviceList, DeleteMarksAndReportsTheReferencesToTheDeletedDevice) {
  // Both sources are controlled by device 4; the output is device 5.
  DeviceList list = fiveDevices(4, 4);
  list.output.outputDevice = 5;
  DeletedReferences deleted = deleteOne(list, 3);
  EXPECT_EQ(deleted.controlledCount, 0);
  EXPECT_FALSE(deleted.output);
  EXPECT_EQ(list.output.outputDevice, 4);  // followed its device
  deleted = deleteOne(list, 3);  // the controlling RES, now device 3
  ASSERT_EQ(deleted.controlledCount, 2);
  EXPECT_EQ(deleted.controlled[0], 2);
  EXPECT_EQ(deleted.controlled[1], 3);  // the VCS, by its new number
  EXPECT_TRUE(list.device(2).controlDeleted);
  EXPECT_TRUE(list.device(3).controlDeleted);
  EXPECT_EQ(list.device(3).contDevice, 3);  // left as the deletion leaves it
  EXPECT_FALSE(deleted.output);
  EXPECT_EQ(list.output.outputDevice, 3);
  deleted = deleteOne(list, 3);  // the output device itself
  EXPECT_TRUE(deleted.output);
  EXPECT_TRUE(list.output.deviceDeleted);
  EXPECT_EQ(list.output.outputDevice, 3);
  EXPECT_TRUE(list.device(2).controlDeleted);  // a mark moves with its device
}

TEST(DeviceList, TwoSlotDevicesShiftTheSlotsOfLaterDevices) {
  DeviceList list = acList();
  append(list, makeDevice("RES", 1, 0, 1.0f));
  Device secondary = makeDevice("   ", 3, 0, 2.0f);
  append(list, makeDevice("XFM", 2, 0, 1.0f), &secondary);
  append(list, makeDevice("RES", 3, 0, 5.0f));
  EXPECT_EQ(list.deviceCount, 3);
  EXPECT_EQ(list.slotCount, 4);
  EXPECT_EQ(list.slotOfDevice(1), 1);
  EXPECT_EQ(list.slotOfDevice(2), 2);
  EXPECT_EQ(list.slotOfDevice(3), 4);
  EXPECT_EQ(list.device(3).value1, 5.0f);
  // The DC program has no companion slots: device k is slot k whatever the code.
  DeviceList dc = dcList();
  append(dc, makeDevice("XFM", 1, 0));
  append(dc, makeDevice("RES", 1, 0));
  EXPECT_EQ(dc.slotOfDevice(2), 2);
}

TEST(DeviceList, CompanionInsertedBeforeLaterSlotsRenumbersNoReference) {
  // A VCS controlled by device 3 (a RES after the place where the XFM goes):
  // the reference holds the device number, which a new slot does not change.
  DeviceList list = acList();
  append(list, makeDevice("VS ", 1, 0, 1.0f));
  append(list, makeDevice("VCS", 4, 0, 2.0f, 3));
  append(list, makeDevice("RES", 2, 0, 1.0f));
  // Change device 1 into an XFM: its companion opens at slot 2.
  releaseDevice(list, 1);
  list.slot(1) = makeDevice("XFM", 1, 0, 1.0f);
  insertCompanionSlot(list, 2);
  list.slot(2).fromNode = 2;
  list.slot(2).value1 = 2.0f;
  EXPECT_EQ(codes(list), "XFM,   ,VCS,RES");
  EXPECT_EQ(list.slot(3).contDevice, 3);
  EXPECT_EQ(list.device(3).codeText(), "RES");
  // The companion starts clean: only its winding fields are set.
  EXPECT_EQ(list.slot(2).contDevice, 0);
  EXPECT_EQ(list.slot(2).value2, 0.0f);
}

TEST(DeviceList, ReleasingATwoSlotDeviceGivesUpItsCompanion) {
  DeviceList list = acList();
  Device secondary = makeDevice("   ", 3, 0, 2.0f);
  append(list, makeDevice("XFM", 1, 0, 1.0f), &secondary);
  append(list, makeDevice("RES", 3, 0, 5.0f));
  append(list, makeDevice("VCS", 4, 0, 2.0f, 2));
  releaseDevice(list, 1);
  EXPECT_EQ(list.deviceCount, 3);
  EXPECT_EQ(list.slotCount, 3);
  EXPECT_EQ(codes(list), "   ,RES,VCS");
  EXPECT_EQ(list.slot(1).fromNode, 0);
  EXPECT_EQ(list.slot(3).contDevice, 2);  // device numbers do not change
  // Deleting the released device removes its one remaining slot.
  deleteDevice(list, 1);
  --list.deviceCount;
  --list.slotCount;
  EXPECT_EQ(codes(list), "RES,VCS");
  EXPECT_EQ(list.slot(2).contDevice, 1);
}

TEST(DeviceList, CompanionAppendedPastTheOccupiedSlotsMovesNothing) {
  DeviceList list = acList();
  append(list, makeDevice("RES", 1, 0, 1.0f));
  list.slot(3) = makeDevice("CCS", 9, 9, 9.0f, 9);  // left over from an earlier circuit
  ++list.deviceCount;
  ++list.slotCount;
  list.slot(2) = makeDevice("ML ", 1, 0, 0.1f);
  insertCompanionSlot(list, 3);
  EXPECT_EQ(list.slotCount, 3);
  EXPECT_EQ(list.slot(3).contDevice, 0);
  EXPECT_EQ(list.slot(3).codeText(), "   ");
}

TEST(DeviceList, FullMeansEverySlotTaken) {
  DeviceList list = acList();
  for (int i = 0; i < 49; ++i) append(list, makeDevice("RES", 1, 0, 1.0f));
  EXPECT_FALSE(list.full());
  append(list, makeDevice("RES", 1, 0, 1.0f));
  EXPECT_TRUE(list.full());
}

}  // namespace
}  // namespace zarb
