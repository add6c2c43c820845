// What the steps of one analysis run (modelling, the s-domain equations,
// their solution) had to say, in the order it arose: statuses, never text.
// Each program words them in its profile (run_messages.h prints them).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/circuit/device_list.h"
#include "core/circuit/zero_values.h"
#include "core/devices/model_network.h"

namespace zarb {

enum class RunStatus : std::uint8_t {
  InvalidOutputDevice,    // no output device, or one that cannot be the output
  ZeroCapacitance,        // the zero-value replacements (warnings), in the order of ZeroValue
  ZeroInductance,
  ZeroResistance,
  ZeroGainVoltageSource,  // VVS, CVS
  ZeroGainCurrentSource,  // VCS, CCS
  ZeroGbp,                // NOA
  TooManyStates,          // more reactive elements than the program's state limit
  NetworkTooLarge,        // elements or nodes beyond the modelled network's capacity
  NoratorNodesSame,       // a norator across nodes already merged
  NullatorNodesSame,      // a nullator across nodes already merged
  NullorsTied,            // after those: the equations cannot be formed
  TooManyVariables,       // more variables than the program's limits
  Singular,               // a singular system, or a state model that cannot be solved
  SeveralSources,         // a warning: which source is the input, which are set to zero (sources)
  Refused,                // the modelling refused a device (refusal)
};
inline constexpr int kRunStatusCount = static_cast<int>(RunStatus::Refused) + 1;

// The warning of a zero-value replacement.
constexpr RunStatus zeroValueStatus(ZeroValue value) {
  return static_cast<RunStatus>(static_cast<int>(RunStatus::ZeroCapacitance) + static_cast<int>(value));
}
static_assert(zeroValueStatus(ZeroValue::Inductance) == RunStatus::ZeroInductance &&
              zeroValueStatus(ZeroValue::VoltageSourceGain) == RunStatus::ZeroGainVoltageSource &&
              zeroValueStatus(ZeroValue::CurrentSourceGain) == RunStatus::ZeroGainCurrentSource &&
              zeroValueStatus(ZeroValue::Gbp) == RunStatus::ZeroGbp);

// Whether a status ends the run (all but the warnings).
bool endsRun(RunStatus status);

// A circuit with several independent sources: the last one in the list is the
// input, and every other one is set to zero (a VS becomes a short, a CS an
// open circuit). Device numbers as the user sees them.
struct SourceChoice {
  int input = 0;
  std::array<std::int16_t, kMaxSlots> zeroed{};
  int zeroedCount = 0;
};

struct RunReport {
  static constexpr int capacity = 64;
  std::array<RunStatus, capacity> statuses{};
  int count = 0;
  ModelOutcome refusal;  // what Refused stands for
  SourceChoice sources;  // what SeveralSources stands for

  void add(RunStatus status);
  void refuse(const ModelOutcome& outcome);  // adds Refused unless the outcome is Ok
  std::span<const RunStatus> list() const { return {statuses.data(), static_cast<std::size_t>(count)}; }
  // True when the run must end: any status that ends it.
  bool aborted() const;
  // True when a warning is among them.
  bool hasWarnings() const;
};

}  // namespace zarb
