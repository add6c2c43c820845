// The wording of the run messages of the two reactive programs: what they
// share, and the statuses each words its own way.
#pragma once

#include "core/console/run_messages.h"

namespace zarb {

// The statuses the transfer-function and transient programs word differently.
struct ReactiveWordingDifferences {
  // Both programs fill this struct with designated initializers, which must follow the order of
  // these fields. A field left out still compiles and gets an empty initializer, so a new field
  // has to be added to both programs by hand.
  StatusText tooManyStates;
  StatusText networkTooLarge;
  StatusText noratorNodesSame;
  // The transfer-function program words this and noratorNodesSame and leaves nullorsTied unsaid;
  // the transient program does the reverse.
  StatusText nullatorNodesSame;
  StatusText nullorsTied;
  StatusText tooManyVariables;
  StatusText singular;
};

// Being constexpr, it lets each program build its whole table at compile time.
constexpr RunWording reactiveWording(const ReactiveWordingDifferences& d) {
  // Starts from a value-initialized table: a status not set below keeps the default entry.
  RunWording w{};
  // The status's numeric value is the index, so RunWording needs a slot for each status set here.
  auto set = [&w](RunStatus s, StatusText t) { w[static_cast<std::size_t>(s)] = t; };
  set(RunStatus::InvalidOutputDevice, statusLine("Invalid output device."));
  set(RunStatus::ZeroCapacitance,
      statusLines("Warning: a zero capacitance capacitor has ", "been replaced with a open circuit."));
  set(RunStatus::ZeroInductance, statusLines("Warning: a zero inductance inductor has ", "been replaced with a short circuit."));
  set(RunStatus::ZeroResistance,
      statusLines("Warning: a zero resistance resistor has been", "replaced with a short circuit."));
  set(RunStatus::ZeroGainVoltageSource,
      statusLines("Warning: a zero gain dependent voltage source ", "has been replaced with a short circuit."));
  set(RunStatus::ZeroGainCurrentSource,
      statusLines("Warning: a zero gain dependent current source ", "has been replaced with a open circuit."));
  set(RunStatus::ZeroGbp, statusLines("Warning: a nonideal op amp with zero GBP ", "has been replaced with a short circuit."));
  set(RunStatus::TooManyStates, d.tooManyStates);
  set(RunStatus::NetworkTooLarge, d.networkTooLarge);
  set(RunStatus::NoratorNodesSame, d.noratorNodesSame);
  set(RunStatus::NullatorNodesSame, d.nullatorNodesSame);
  set(RunStatus::NullorsTied, d.nullorsTied);
  set(RunStatus::TooManyVariables, d.tooManyVariables);
  set(RunStatus::Singular, d.singular);
  return w;
}

}  // namespace zarb
