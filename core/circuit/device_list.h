// The circuit held by the editor: a numbered list of devices, and the few
// operations that change the list as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarb {

// Room for the largest program: the AC program's 50 slots (index 0 unused).
inline constexpr int kMaxSlots = 50;

struct Device {
  std::int16_t contDevice = 0;
  std::int16_t fromNode = 0;
  std::int16_t toNode = 0;
  std::int16_t outNode = 0;
  std::array<char, 3> code{' ', ' ', ' '};
  float value1 = 0.0f;
  float value2 = 0.0f;
  float value3 = 0.0f;  // reserved: kept, shifted and saved, never set by a dialogue
  // The controlling device of this controlled source was deleted: contDevice
  // names whatever took its number, and the analysis refuses the source until
  // it is entered again. Held by the editor only, never saved.
  bool controlDeleted = false;

  std::string_view codeText() const { return {code.data(), code.size()}; }
  void setCode(std::string_view text);  // first three characters, blank padded
  bool hasCode(std::string_view code3) const { return codeText() == code3; }
  bool isTwoSlot() const { return hasCode("XFM") || hasCode("ML "); }
  bool isControlledSource() const {
    return hasCode("VCS") || hasCode("CVS") || hasCode("VVS") || hasCode("CCS");
  }
  // The output node of an op amp; the field means nothing for other devices
  // (a file may hold anything there), so the analyses count it as ground.
  int usedOutNode() const { return hasCode("IOA") || hasCode("NOA") ? outNode : 0; }
};

// outputKind: 1 = voltage across the device, 2 = current through it, 0 = not chosen.
struct OutputSelection {
  std::int16_t outputDevice = 0;
  std::int16_t outputKind = 0;
  // The output device was deleted: outputDevice names whatever took its
  // number, and the analysis refuses it until the output is selected again.
  // Held by the editor only, never saved.
  bool deviceDeleted = false;
};

// In the AC program an XFM or ML occupies two consecutive slots (its own and a
// companion holding the second winding); the other programs have one slot per
// device, so slot k is device k and slotCount always equals deviceCount.
//
// contDevice always holds a device number, as the user typed and sees it; the
// analysis resolves it with slotOfDevice. So deleting a device renumbers the
// references after it, while opening or removing a companion slot renumbers
// nothing.
struct DeviceList {
  std::array<Device, kMaxSlots + 1> devices{};
  std::int16_t deviceCount = 0;
  std::int16_t slotCount = 0;
  float frequency = 1.0f;  // AC: angular frequency of all sources, rad/sec
  OutputSelection output;  // TR, TF

  int capacity = 40;          // deviceLimit: 40 devices, or 50 slots in the AC program
  int nodeLimit = 30;         // the highest node number the editor accepts
  int contDeviceLimit = 40;   // the highest controlling-device number the editor accepts (AC 50)
  bool pairedSlots = false;   // AC: XFM and ML take a companion slot

  Device& slot(int s) { return devices[static_cast<std::size_t>(s)]; }
  const Device& slot(int s) const { return devices[static_cast<std::size_t>(s)]; }
  Device& device(int k) { return slot(slotOfDevice(k)); }
  const Device& device(int k) const { return slot(slotOfDevice(k)); }

  int slotOfDevice(int k) const;
  bool full() const { return slotCount >= capacity; }
};

// "#4 (CCS)": device k by its number and its code without trailing blanks.
std::string deviceLabel(const DeviceList& list, int k);

void clearCircuit(DeviceList& list);
void clearDevice(DeviceList& list, int slot);
// The references that named a deleted device: the controlled sources it
// controlled (by their numbers after the deletion) and whether it was the output.
struct DeletedReferences {
  std::array<std::int16_t, kMaxSlots> controlled{};
  int controlledCount = 0;
  bool output = false;
};

// Removes device k (1 <= k <= deviceCount) and renumbers the controlling-device
// references and the output device after it; the caller lowers deviceCount and
// slotCount. A reference to k itself is left as it is, marked as naming a
// deleted device (controlDeleted, output.deviceDeleted), and reported.
DeletedReferences deleteDevice(DeviceList& list, int k);
// Clears device k in place; an XFM or ML first gives up its companion slot.
void releaseDevice(DeviceList& list, int k);
// Makes slot s free for a companion slot and counts it.
void insertCompanionSlot(DeviceList& list, int s);

}  // namespace zarb
