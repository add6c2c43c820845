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

std::string deviceLabel(const DeviceList& list, int k) {
  // Appended piece by piece: gcc 12 at -O3 warns falsely about "#" + std::to_string(k).
  std::string label(1, '#');
  label.append(std::to_string(k));
  if (k < 1 || k > list.deviceCount) return label;
  std::string_view code = list.device(k).codeText();
  label.append(" (").append(code.substr(0, code.find_last_not_of(' ') + 1)).append(")");
  return label;
}

void clearCircuit(DeviceList& list) {
  for (Device& d : list.devices) d = Device{};
  list.deviceCount = 0;
  list.slotCount = 0;
  list.frequency = 1.0f;
  list.output.outputDevice = 0;  // outputKind keeps its value
  list.output.deviceDeleted = false;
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

DeletedReferences deleteDevice(DeviceList& list, int k) {
  DeletedReferences deleted;
  removeSlot(list, list.slotOfDevice(k));
  // The devices after k have moved down by one; deviceCount still counts k.
  for (int j = 1; j < list.deviceCount; ++j) {
    Device& d = list.device(j);
    if (!d.isControlledSource()) continue;
    if (d.contDevice > k) {
      --d.contDevice;
    } else if (d.contDevice == k) {
      d.controlDeleted = true;
      deleted.controlled[static_cast<std::size_t>(deleted.controlledCount++)] = static_cast<std::int16_t>(j);
    }
  }
  OutputSelection& o = list.output;
  if (o.outputDevice > k) --o.outputDevice;
  else if (o.outputDevice == k) o.deviceDeleted = deleted.output = true;
  return deleted;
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
