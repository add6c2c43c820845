// The messages of the reactive analyses (transfer function and transient):
// every warning and failure that modelling, the state model and the
// polynomials can report, with their texts exactly as the programs print them.
// The analyses return these ids; the program prints them in order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/circuit/zero_values.h"
#include "core/devices/model_network.h"

namespace zarb {

class Console;

enum class ReactiveMessage : std::uint8_t {
  InvalidOutputDevice,        // "Invalid output device."
  ZeroCapacitance,            // two-line warnings of the zero-value replacements
  ZeroInductance,
  ZeroResistance,
  ZeroGainVoltageSource,      // VVS, CVS
  ZeroGainCurrentSource,      // VCS, CCS
  ZeroGbp,                    // NOA
  OrderTooLarge,              // more than 10 states (transfer function)
  EquivalentNetworkTooLarge,  // elements or nodes beyond capacity (transfer function)
  ModeledNetworkTooLarge,     // the same (transient)
  TooManyReactiveElements,    // more than 9 states (transient)
  NoratorNodesSame,           // a norator across nodes already merged
  NullatorNodesSame,          // a nullator across nodes already merged
  NetworkTooLargeForProgram,  // more than 31 variables (transfer function)
  CouldNotSolveSystem,        // singular nodal system, or a coefficient failure (transfer function)
  NoSolutionFound,            // singular nodal system (transient)
  NodeCapacityExceeded,       // more than 30 node voltages (transient)
  SeveralSources,             // one line: which source is the input, which are set to zero
};

// The two-line warning of a zero-value replacement.
constexpr ReactiveMessage zeroValueWarning(ZeroValue value) {
  return static_cast<ReactiveMessage>(static_cast<int>(ReactiveMessage::ZeroCapacitance) + static_cast<int>(value));
}
static_assert(zeroValueWarning(ZeroValue::Inductance) == ReactiveMessage::ZeroInductance &&
              zeroValueWarning(ZeroValue::VoltageSourceGain) == ReactiveMessage::ZeroGainVoltageSource &&
              zeroValueWarning(ZeroValue::CurrentSourceGain) == ReactiveMessage::ZeroGainCurrentSource &&
              zeroValueWarning(ZeroValue::Gbp) == ReactiveMessage::ZeroGbp);

// The lines of one message, each printed as a record of its own (a
// carriage-control blank is put before it), and whether it ends the run.
struct ReactiveMessageText {
  ReactiveMessage id;
  std::array<std::string_view, 2> lines;
  std::uint8_t lineCount;
  bool aborts;
};

const ReactiveMessageText& messageText(ReactiveMessage id);
std::span<const std::string_view> messageLines(ReactiveMessage id);

// A circuit with several independent sources: the last one in the list is the
// input, and every other one is set to zero (a VS becomes a short, a CS an
// open circuit). Device numbers as the user sees them.
struct SourceChoice {
  int input = 0;
  std::array<std::int16_t, kMaxSlots> zeroed{};
  int zeroedCount = 0;
};

// "Warning: device 4 is the input source; devices 1 and 2 are set to zero."
std::string sourceChoiceLine(const SourceChoice& choice);

// What the steps of one run (modelling, state model, polynomials) had to say,
// in the order it arose. refusal holds a device the modelling refused (a
// negative node, a controlling device that does not exist or cannot be
// sensed); it is printed after the refusalAt messages that came before it,
// with the DC and AC programs' wording (reportModelFailure).
struct ReactiveReport {
  static constexpr int capacity = 64;
  std::array<ReactiveMessage, capacity> messages{};
  int count = 0;
  ModelOutcome refusal;
  int refusalAt = 0;      // messages printed before the refusal
  SourceChoice sources;   // the line of SeveralSources

  void add(ReactiveMessage id);
  void refuse(const ModelOutcome& outcome) {
    refusal = outcome;
    refusalAt = count;
  }
  std::span<const ReactiveMessage> list() const {
    return {messages.data(), static_cast<std::size_t>(count)};
  }
  // True when the run must end: a refusal or any message that aborts.
  bool aborted() const;
  // True when a message that does not end the run is among them.
  bool hasWarnings() const;
};

// Prints every message in order, the refusal, if any, in its place among them.
void printReport(Console& con, const DeviceList& list, const ReactiveReport& report);

// After a run that goes on with warnings: lets the user read them before the
// analysis sub-menu clears the screen.
void waitAfterWarnings(Console& con, const ReactiveReport& report);

}  // namespace zarb
