/*
 * Ties each device kind to the function that writes its elements, and fetches a device's value
 * fields for those functions. The table is indexed by the kind itself, so its order and length are
 * checked at compile time. The two flags of a row tell the modelling step when to write the device
 * and which voltage it shows.
 */
#include "core/devices/device_models.h"

#include <iterator>

namespace zarb {
namespace {

// One row per device kind, in the order of DeviceKind.
constexpr bool kLater = true;   // afterOthers
constexpr bool kOwnVoltage = true;  // ownTerminalVoltage
// The flags go by position, so a row that needs only kOwnVoltage has to spell out !kLater before
// it.
constexpr DeviceModel kModels[] = {
    {DeviceKind::VS, writeVoltageSource},
    {DeviceKind::CS, writeCurrentSource},
    {DeviceKind::RES, writeResistor},
    {DeviceKind::CAP, writeCapacitor},
    {DeviceKind::IND, writeInductor},
    {DeviceKind::IOA, writeIdealOpAmp},
    {DeviceKind::NOA, writeNonidealOpAmp},
    {DeviceKind::VVS, writeVoltageControlledVoltageSource, kLater},
    {DeviceKind::VCS, writeVoltageControlledCurrentSource, kLater, kOwnVoltage},
    {DeviceKind::CVS, writeCurrentControlledVoltageSource, kLater},
    {DeviceKind::CCS, writeCurrentControlledCurrentSource, kLater, kOwnVoltage},
    {DeviceKind::NUL, writeNullator},
    {DeviceKind::NOR, writeNorator},
    {DeviceKind::OCR, writeOpenCircuit},
    {DeviceKind::SCR, writeShortCircuit},
    {DeviceKind::XFM, writeTransformer, !kLater, kOwnVoltage},
    {DeviceKind::ML, writeCoupledCoils, !kLater, kOwnVoltage},
};

constexpr bool everyKindInOrder() {
  for (std::size_t i = 0; i < std::size(kModels); ++i)
    if (static_cast<std::size_t>(kModels[i].kind) != i) return false;
  // The loop alone would accept a table whose last rows are missing. This ties its end to ML,
  // which must stay the last kind for the check to hold.
  return std::size(kModels) == static_cast<std::size_t>(DeviceKind::ML) + 1;
}
static_assert(everyKindInOrder(), "one model per device kind, indexed by the kind");

}  // namespace

const DeviceModel& modelOf(DeviceKind kind) { return kModels[static_cast<std::size_t>(kind)]; }

ElementValue ModelledDevice::value(Field field, ValueEntry entry) const {
  // Without a companion, CompanionValue1 falls back to the device's own value1.
  const Device& holder = field == Field::CompanionValue1 && companion ? *companion : d;
  const float stored = field == Field::Value2 ? holder.value2 : holder.value1;
  return {stored, entry, field, static_cast<std::int16_t>(number)};
}

}  // namespace zarb
