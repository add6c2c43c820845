/*
 * Keeps one constant table of file extensions and editor limits, finds its rows by enum value,
 * file name or command word, and builds an empty device list from a row. Returned references and
 * pointers lead into that table, so they stay valid and callers free nothing.
 */
#include "core/circuit/program_circuits.h"

#include <iterator>

#include "core/circuit/file_names.h"

namespace zarb {
namespace {

// Indexed by Program. The AC program counts slots: a transformer or a pair of
// coupled coils takes two.
constexpr ProgramCircuit kProgramCircuits[] = {
    {Program::DC, "dc", ".CDC", {.deviceLimit = 40, .nodeLimit = 30, .contDeviceLimit = 40}},
    {Program::AC, "ac", ".CAC", {.deviceLimit = 50, .nodeLimit = 30, .contDeviceLimit = 50}},
    {Program::TR, "tr", ".CTR", {.deviceLimit = 40, .nodeLimit = 30, .contDeviceLimit = 40}},
    {Program::TF, "tf", ".CTF", {.deviceLimit = 40, .nodeLimit = 30, .contDeviceLimit = 40}},
};
// Checks the number of rows only; their order must also follow Program, whose value programCircuit
// uses as the index.
static_assert(std::size(kProgramCircuits) == kProgramCount);

}  // namespace

std::span<const ProgramCircuit> programCircuits() { return kProgramCircuits; }

const ProgramCircuit& programCircuit(Program program) { return kProgramCircuits[static_cast<std::size_t>(program)]; }

const ProgramCircuit* programOfCircuitFile(std::string_view fileName) {
  // For "amp.cdc" the last 4 of 7 characters are compared with ".CDC". The size test comes first,
  // since a shorter name would wrap the subtraction and make substr throw.
  for (const ProgramCircuit& c : kProgramCircuits)
    if (fileName.size() >= c.extension.size() &&
        equalNoCase(fileName.substr(fileName.size() - c.extension.size()), c.extension))
      return &c;
  return nullptr;
}

// Case matters here: "dc" finds its row, "DC" gives nullptr.
const ProgramCircuit* programNamed(std::string_view word) {
  for (const ProgramCircuit& c : kProgramCircuits)
    if (c.word == word) return &c;
  return nullptr;
}

DeviceList emptyCircuit(Program program) {
  const CircuitLimits& limits = programCircuit(program).limits;
  DeviceList list;
  list.capacity = limits.deviceLimit;
  list.nodeLimit = limits.nodeLimit;
  list.contDeviceLimit = limits.contDeviceLimit;
  // Comes from the device catalog, not the row; with pairing, 50 slots hold at most 25
  // transformers.
  list.pairedSlots = hasTwoSlotDevices(program);
  clearCircuit(list);
  return list;
}

}  // namespace zarb
