#include "net/operating_point.h"

#include <cmath>
#include <memory>

#include "core/devices/model_network.h"
#include "core/network/nodal.h"

namespace zarb {
namespace {

// What rounds to a finite 32-bit real is in the files' range.
bool fitsFloat(double x) { return std::fabs(x) < 0x1.ffffffp127; }

struct DcStorage {
  ModelNetwork network;
  NodalSystem system;
  NodalSolution solution;
};

}  // namespace

OperatingPointStatus startFromOperatingPoint(DeviceList& list, double inputAtZero) {
  // The network is linear and the input its one source: it is solved for a
  // unit input, and the states scaled by the input's value, so that the
  // value at t = 0 enters in double precision, not as a 32-bit device value.
  DeviceList dc = list;
  for (int k = 1; k <= dc.slotCount; ++k) {
    Device& d = dc.slot(k);
    if (d.hasCode("CAP") || d.hasCode("IND")) {
      d.setCode(d.hasCode("CAP") ? "OCR" : "SCR");
      d.value1 = d.value2 = 0.0f;
    } else if (d.hasCode("VS ") || d.hasCode("CS ")) {
      d.value1 = 1.0f;
      d.value2 = 0.0f;
    }
  }
  auto st = std::make_unique<DcStorage>();
  const ModelOutcome model = buildModelNetwork(dc, Domain::DC, kDcNetworkLimits, st->network);
  if (model.status == ModelStatus::TooLarge) return OperatingPointStatus::TooLarge;
  if (model.status != ModelStatus::Ok) return OperatingPointStatus::NoSolution;
  const SolveStatus solved = solveNodal(st->network, dc, Domain::DC, kDcNetworkLimits, st->system, st->solution);
  if (solved == SolveStatus::NodeCapacityExceeded || solved == SolveStatus::NoratorCapacityExceeded)
    return OperatingPointStatus::TooLarge;
  if (solved != SolveStatus::Ok) return OperatingPointStatus::NoSolution;

  std::array<float, kMaxSlots + 1> start{};
  for (int k = 1; k <= list.slotCount; ++k) {
    const Device& d = list.slot(k);
    const auto at = static_cast<std::size_t>(k);
    if (!d.hasCode("CAP") && !d.hasCode("IND")) continue;
    const double unit = d.hasCode("CAP") ? st->solution.branchVoltage[at].re : st->solution.branchCurrent[at].re;
    // 0 stays exactly 0 (never -0 or a residue): the exact pass decides it.
    const double value = unit == 0.0 || inputAtZero == 0.0 ? 0.0 : unit * inputAtZero;
    if (!std::isfinite(value) || !fitsFloat(value)) return OperatingPointStatus::OutOfRange;
    start[at] = static_cast<float>(value);
  }
  for (int k = 1; k <= list.slotCount; ++k)
    if (list.slot(k).hasCode("CAP") || list.slot(k).hasCode("IND")) list.slot(k).value2 = start[static_cast<std::size_t>(k)];
  return OperatingPointStatus::Ok;
}

}  // namespace zarb
