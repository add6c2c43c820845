// Circuit-file loads of every program: a refused file leaves the editor's
// circuit as it was, and a loaded one saves again to a file that loads to
// the same circuit.
#include "core/circuit/circuit_file.h"
#include "fuzz/fuzz_support.h"

using namespace zarb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const ProgramCircuit& p : fuzz::programs()) {
    DeviceList list = emptyCircuit(p.program);
    InputFunction input;
    RecordBytes before;
    fuzz::require(encodeCircuit(p.program, list, input, before) == CircuitFileStatus::Ok, "the empty circuit saves");
    RefusedDevice refused;
    const CircuitFileStatus status = decodeCircuit(p.program, fuzz::bytesOf(data, size), list, input, &refused);
    fuzz::require(!describe(status, refused).empty(), "every refusal has a reason");
    RecordBytes after;
    const CircuitFileStatus saved = encodeCircuit(p.program, list, input, after);
    if (status != CircuitFileStatus::Ok) {
      fuzz::require(saved == CircuitFileStatus::Ok && after == before, "a refused load changes nothing");
      continue;
    }
    fuzz::require(saved == CircuitFileStatus::Ok, "a loaded circuit saves");
    DeviceList again = emptyCircuit(p.program);
    InputFunction againInput;
    fuzz::require(decodeCircuit(p.program, after, again, againInput) == CircuitFileStatus::Ok, "a saved circuit loads");
    RecordBytes twice;
    fuzz::require(encodeCircuit(p.program, again, againInput, twice) == CircuitFileStatus::Ok && twice == after,
                  "save, load, save gives the same bytes");
  }
  return 0;
}
