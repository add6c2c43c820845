#include "core/circuit/device_list.h"

#include <algorithm>

namespace zarb {

void Device::setCode(std::string_view text) {
  code = {' ', ' ', ' '};
  for (std::size_t i = 0; i < code.size() && i < text.size(); ++i) code[i] = text[i];
}

int DeviceList::slotOfDevice(int k) const {
  int s = 1;
  for (int i = 1; i < k && s <= kMaxSlots; ++i) s += (pairedSlots && slot(s).isTwoSlot()) ? 2 : 1;
  // Only a device number past the list can walk beyond the last slot; keep
  // even that inside the array.
  return s <= kMaxSlots ? s : kMaxSlots;
}

void clearCircuit(DeviceList& list) {
  for (Device& d : list.devices) d = Device{};
  list.deviceCount = 0;
  list.slotCount = 0;
  list.frequency = 1.0f;
  list.output.outputDevice = 0;  // outputKind keeps its value
}

void clearDevice(DeviceList& list, int s) {
  Device& d = list.slot(s);
  auto code = d.code;
  d = Device{};
  d.code = code;
}

namespace {
// Moves every occupied slot after s down by one place and clears the last one.
void removeSlot(DeviceList& list, int s) {
  for (int i = s; i < list.slotCount; ++i) list.slot(i) = list.slot(i + 1);
  if (list.slotCount >= 1) clearDevice(list, list.slotCount);
}
}  // namespace

void deleteDevice(DeviceList& list, int k) {
  removeSlot(list, list.slotOfDevice(k));
  for (int s = 1; s < list.slotCount; ++s) {
    Device& d = list.slot(s);
    if (d.isControlledSource() && d.contDevice > k) --d.contDevice;
  }
}

void releaseDevice(DeviceList& list, int k) {
  int s = list.slotOfDevice(k);
  if (list.pairedSlots && list.slot(s).isTwoSlot()) {
    removeSlot(list, s);  // the companion's contents move into slot s and are cleared below
    --list.slotCount;
  }
  list.slot(s) = Device{};
}

void insertCompanionSlot(DeviceList& list, int s) {
  if (list.slotCount >= kMaxSlots || s < 1 || s > list.slotCount + 1) return;  // callers test full() first
  int oldCount = list.slotCount;
  ++list.slotCount;
  if (s <= oldCount)
    for (int i = list.slotCount; i > s; --i) list.slot(i) = list.slot(i - 1);
  // The companion starts clean: only its winding fields mean anything.
  list.slot(s) = Device{};
}

}  // namespace zarb
