/*
 * Finds each device's slot in one forward walk, because a slot number depends on how many two-slot
 * devices come before it.
 */
#include "core/devices/slot_map.h"

namespace zarb {

SlotMap mapDeviceSlots(const DeviceList& list, Domain domain) {
  SlotMap map;
  const int count = list.deviceCount;
  if (count < 0 || count > kMaxSlots) return map;
  map.deviceCount = count;
  int s = 1;
  for (int k = 1; k <= count; ++k) {
    if (s > kMaxSlots) return map;
    const bool pair = domain == Domain::AC && list.slot(s).isTwoSlot();
    map.slotOf[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(s);
    map.twoSlot[static_cast<std::size_t>(k)] = pair;
    s += pair ? 2 : 1;
  }
  map.slotCount = s - 1;
  // A pair starting at kMaxSlots passes the test in the loop, though its companion lies one slot
  // beyond.
  if (map.slotCount > kMaxSlots) return map;
  map.consistent = domain != Domain::AC || map.slotCount == list.slotCount;
  return map;
}

}  // namespace zarb
