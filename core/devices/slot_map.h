// Where each device of the circuit sits: in the AC program a transformer or a
// coupled-coil pair takes its own slot and the companion slot after it; in the
// other programs device k is slot k.
#pragma once

#include <array>
#include <cstdint>

#include "core/circuit/device_list.h"
#include "core/devices/model_network.h"

namespace zarb {

struct SlotMap {
  std::array<std::int16_t, kMaxSlots + 1> slotOf{};  // slot of device k, indexed from 1
  std::array<bool, kMaxSlots + 1> twoSlot{};          // device k also owns slot slotOf[k] + 1
  int deviceCount = 0;
  int slotCount = 0;  // slots the devices take: the number of principal elements
  bool consistent = false;

  int slot(int k) const { return slotOf[static_cast<std::size_t>(k)]; }
  bool pair(int k) const { return twoSlot[static_cast<std::size_t>(k)]; }
};

// Walks the devices as slotOfDevice does. consistent is false when a count is
// out of range or (AC) the slots taken differ from slotCount.
SlotMap mapDeviceSlots(const DeviceList& list, Domain domain);

}  // namespace zarb
