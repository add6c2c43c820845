// Netlist import for every program: what it accepts saves as a circuit file
// that loads again, and a refusal has its reason. The netlist lies in a
// scratch folder holding the libraries of the test netlists, and its
// includes are confined to that folder: no name a fuzzed netlist writes can
// read anything outside it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/circuit/circuit_file.h"
#include "fuzz/fuzz_support.h"
#include "net/deck_files.h"
#include "net/netlist_parser.h"

using namespace zarb;

namespace {

namespace fs = std::filesystem;

// The scratch folder, made in the build folder at the first run and removed
// at the end (a run that libFuzzer stops short leaves it to the build's own
// cleaning).
const fs::path& scratch() {
  static const fs::path folder = [] {
    std::string pattern = (fs::path(ZARB_FUZZ_SCRATCH) / "netlist-scratch-XXXXXX").string();
    fuzz::require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder");
    std::error_code ec;
    fs::copy(fs::path(ZARB_FUZZ_NETLISTS) / "lib", fs::path(pattern) / "lib", fs::copy_options::recursive, ec);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const NetlistSource source{netlistFileOf(scratch() / "deck.cir"), diskIncludes(scratch())};
  for (const ProgramCircuit& p : fuzz::programs()) {
    DeviceList list = emptyCircuit(p.program);
    InputFunction input;
    const ImportLimits limits{p.limits.deviceLimit, p.limits.nodeLimit};
    const NetlistImport imported = parseNetlist(text, p.program, limits, {}, list, input, source);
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
