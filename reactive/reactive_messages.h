// The messages of the reactive analyses (transfer function and transient):
// every warning and failure that modelling, the state model and the
// polynomials can report, with their texts exactly as the programs print them.
// The analyses return these ids; the program prints them in order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/network/model_network.h"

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
  NodeCapacityExceeded,       // more than 31 variables (transient)
};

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

// What the steps of one run (modelling, state model, polynomials) had to say,
// in the order it arose. refusal holds a device the modelling refused before
// anything else (a negative node, a controlling device that does not exist or
// cannot be sensed, two current-controlled sources sensing one device); it is
// printed with the DC and AC programs' wording (reportModelFailure).
struct ReactiveReport {
  static constexpr int capacity = 64;
  std::array<ReactiveMessage, capacity> messages{};
  int count = 0;
  ModelOutcome refusal;

  void add(ReactiveMessage id);
  std::span<const ReactiveMessage> list() const {
    return {messages.data(), static_cast<std::size_t>(count)};
  }
  // True when the run must end: a refusal or any message that aborts.
  bool aborted() const;
};

// Prints the refusal, if any, and then every message in order.
void printReport(Console& con, const DeviceList& list, const ReactiveReport& report);

}  // namespace zarb
