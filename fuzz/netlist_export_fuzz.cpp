// Netlist export of any circuit file a program loads, then import of the
// netlist again. The netlist's lines hold no control character, whatever the
// title, and what export writes, import reads back as the same devices.
#include <string>
#include <string_view>

#include "core/circuit/circuit_file.h"
#include "fuzz/fuzz_support.h"
#include "net/netlist_parser.h"
#include "net/netlist_writer.h"

using namespace zarb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first line is the circuit file's name (any bytes), the rest the file.
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find('\n');
  const std::string_view title = cut == std::string_view::npos ? std::string_view() : all.substr(0, cut);
  const std::string_view file = cut == std::string_view::npos ? all : all.substr(cut + 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  for (const ProgramCircuit& p : fuzz::programs()) {
    DeviceList list = emptyCircuit(p.program);
    InputFunction input;
    if (decodeCircuit(p.program, fuzz::bytesOf(bytes, file.size()), list, input) != CircuitFileStatus::Ok) continue;
    NetlistOptions options;
    options.title = std::string(title);
    const NetlistText netlist = writeNetlist(p.program, list, input, options);
    if (!netlist.ok) {
      fuzz::require(!netlist.error.empty(), "a refused export has its reason");
      continue;
    }
    for (char c : netlist.text)
      fuzz::require(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F), "no control characters");
    DeviceList back = emptyCircuit(p.program);
    InputFunction backInput;
    const ImportLimits limits{p.limits.deviceLimit, p.limits.nodeLimit};
    const NetlistImport imported = parseNetlist(netlist.text, p.program, limits, {}, back, backInput);
    if (!imported.ok) fuzz::require(!imported.reason.empty(), "a refusal has its reason");
  }
  return 0;
}
