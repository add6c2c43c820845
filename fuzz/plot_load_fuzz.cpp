// Plot-file loads of both kinds: a refused file leaves the plot record as it
// was, and a loaded one saves to the same record.
#include "fuzz/fuzz_support.h"
#include "plot/plot_file.h"

using namespace zarb;

namespace {
template <class Record>
void loadAs(const std::uint8_t* data, std::size_t size) {
  Record record;
  const RecordBytes before = encodePlotFile(record);
  const PlotFileStatus status = decodePlotFile(fuzz::bytesOf(data, size), record);
  fuzz::require(describe(status) != "unknown problem", "every refusal has a reason");
  const RecordBytes after = encodePlotFile(record);
  if (status != PlotFileStatus::Ok) {
    fuzz::require(after == before, "a refused load changes nothing");
    return;
  }
  Record again;
  fuzz::require(decodePlotFile(after, again) == PlotFileStatus::Ok && encodePlotFile(again) == after,
                "a loaded plot saves and loads back the same");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  loadAs<FrequencyPlotData>(data, size);
  loadAs<TimePlotData>(data, size);
  return 0;
}
