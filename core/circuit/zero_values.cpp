#include "core/circuit/zero_values.h"

namespace zarb {
namespace {

// A capacitor of 0 F and a controlled current source of zero gain carry no
// current (open); a zero resistance or inductance and a controlled voltage
// source of zero gain hold no voltage (short). A nonideal op amp of zero GBP
// holds its output at 0 V whatever its inputs do and draws no input current.
constexpr ZeroReplacement kZeroReplacements[] = {
    {DeviceKind::CAP, "OCR", "zero capacitance", ZeroValue::Capacitance},
    {DeviceKind::IND, "SCR", "zero inductance", ZeroValue::Inductance},
    {DeviceKind::RES, "SCR", "zero resistance", ZeroValue::Resistance},
    {DeviceKind::VVS, "SCR", "zero gain", ZeroValue::VoltageSourceGain},
    {DeviceKind::CVS, "SCR", "zero gain", ZeroValue::VoltageSourceGain},
    {DeviceKind::CCS, "OCR", "zero gain", ZeroValue::CurrentSourceGain},
    {DeviceKind::VCS, "OCR", "zero gain", ZeroValue::CurrentSourceGain},
    {DeviceKind::NOA, "SCR", "zero gain-bandwidth product", ZeroValue::Gbp},
};

}  // namespace

const ZeroReplacement* replaceZeroValue(Device& d) {
  const CatalogEntry* e = findDevice(d.codeText(), Program::TF);
  if (!e) return nullptr;
  for (const ZeroReplacement& r : kZeroReplacements) {
    if (r.kind != e->kind) continue;
    if ((e->kind == DeviceKind::NOA ? d.value2 : d.value1) != 0.0f) return nullptr;
    d.setCode(r.replacement);
    if (e->kind == DeviceKind::NOA) {  // the short takes the output's place
      d.fromNode = d.outNode;
      d.toNode = 0;
      d.outNode = 0;
    }
    return &r;
  }
  return nullptr;
}

}  // namespace zarb
