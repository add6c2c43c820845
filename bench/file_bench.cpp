// Circuit files saved and loaded as the main menu's S and L do it: the DC and
// AC programs' files at capacity, encoded and written to a temporary file that
// replaces the old one, then read whole and checked into a scratch circuit.
// Also a 201-point frequency plot file. Run build-bench/bench/file_bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "bench/bench_circuit.h"
#include "core/circuit/circuit_file.h"
#include "core/circuit/disk_file.h"
#include "plot/plot_data.h"
#include "plot/plot_file.h"

namespace zarb {
namespace {

// A folder of its own under the system's temporary folder, removed at the end.
class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() / ("zarb-file-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path file(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void saveCircuit(benchmark::State& state, Program program, bool ac) {
  const Folder folder;
  const DeviceList list = bench::capacityChain(ac);
  const std::filesystem::path file = folder.file(ac ? "CHAIN.CAC" : "CHAIN.CDC");
  for (auto _ : state) {
    RecordBytes bytes;
    if (encodeCircuit(program, list, InputFunction{}, bytes) != CircuitFileStatus::Ok ||
        !writeFileAtomic(file, bytes).ok())
      state.SkipWithError("the circuit was not saved");
  }
}

void loadCircuit(benchmark::State& state, Program program, bool ac) {
  const Folder folder;
  const DeviceList list = bench::capacityChain(ac);
  const std::filesystem::path file = folder.file(ac ? "CHAIN.CAC" : "CHAIN.CDC");
  RecordBytes saved;
  if (encodeCircuit(program, list, InputFunction{}, saved) != CircuitFileStatus::Ok || !writeFileAtomic(file, saved).ok())
    state.SkipWithError("the circuit was not saved");
  for (auto _ : state) {
    DeviceList scratch = bench::CapacityBuilder(ac).list();
    InputFunction input;
    const FileReadResult read = readWholeFile(file);
    if (!read.ok() || decodeCircuit(program, read.bytes, scratch, input) != CircuitFileStatus::Ok)
      state.SkipWithError("the circuit was not loaded");
    benchmark::DoNotOptimize(scratch);
  }
}

void BM_SaveDc40(benchmark::State& s) { saveCircuit(s, Program::DC, false); }
void BM_LoadDc40(benchmark::State& s) { loadCircuit(s, Program::DC, false); }
void BM_SaveAc50(benchmark::State& s) { saveCircuit(s, Program::AC, true); }
void BM_LoadAc50(benchmark::State& s) { loadCircuit(s, Program::AC, true); }
BENCHMARK(BM_SaveDc40);
BENCHMARK(BM_LoadDc40);
BENCHMARK(BM_SaveAc50);
BENCHMARK(BM_LoadAc50);

void BM_SaveAndLoadFrequencyPlot(benchmark::State& state) {
  const Folder folder;
  const std::filesystem::path file = folder.file("SWEEP.PTF");
  FrequencyPlotData data;
  data.pointCount = 200;
  data.logFreqLow = 0.0f;
  data.logFreqHigh = 6.0f;
  for (int i = 0; i <= 200; ++i) data.plotSamples[static_cast<std::size_t>(i)] = -0.1f * static_cast<float>(i);
  data.yMin = -20.0f;
  data.yMax = 0.0f;
  for (auto _ : state) {
    FrequencyPlotData loaded;
    const FileReadResult read =
        writeFileAtomic(file, encodePlotFile(data)).ok() ? readWholeFile(file) : FileReadResult{};
    if (!read.ok() || decodePlotFile(read.bytes, loaded) != PlotFileStatus::Ok)
      state.SkipWithError("the plot file did not load back");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_SaveAndLoadFrequencyPlot);

}  // namespace
}  // namespace zarb
