// Netlist import for every program: what it accepts saves as a circuit file
// that loads again, and a refusal has its reason.
#include <string_view>

#include "core/circuit/circuit_file.h"
#include "fuzz/fuzz_support.h"
#include "net/netlist_parser.h"

using namespace zarb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const ProgramCircuit& p : fuzz::programs()) {
    DeviceList list = emptyCircuit(p.program);
    InputFunction input;
    const ImportLimits limits{p.limits.deviceLimit, p.limits.nodeLimit};
    const NetlistImport imported = parseNetlist(text, p.program, limits, {}, list, input);
    if (!imported.ok) {
      fuzz::require(!imported.reason.empty(), "a refusal has its reason");
      continue;
    }
    RecordBytes bytes;
    fuzz::require(encodeCircuit(p.program, list, input, bytes) == CircuitFileStatus::Ok, "an import saves");
    DeviceList loaded = emptyCircuit(p.program);
    InputFunction loadedInput;
    fuzz::require(decodeCircuit(p.program, bytes, loaded, loadedInput) == CircuitFileStatus::Ok,
                  "an imported circuit loads");
  }
  return 0;
}
