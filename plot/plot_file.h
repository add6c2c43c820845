// Plot files: ".PTF" (frequency response) and ".PTR" (time response), record
// files framed as the circuit files are. Record 1 holds the scale fields
// (their order differs between the two kinds), then one record per sample.
//
//   .PTF  logFreqLow, logFreqHigh, yMin, yMax (reals), pointCount (int16),
//         plotKind (2 characters): 20 bytes
//   .PTR  yMin, yMax (reals), quantityCode, responseCode (2 characters each),
//         tStart, tEnd (reals), pointCount (int16): 22 bytes
//   then pointCount + 1 records of one real each. A real in a file is always
//   finite: a frequency-plot sample that is not (plot_data.h) is stored as the
//   largest real for +infinity, its negative for -infinity, and the real just
//   below the largest for NaN, and read back as what it stands for.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/circuit/record_file.h"
#include "plot/plot_data.h"

namespace zarb {

inline constexpr std::string_view kFrequencyPlotExtension = ".PTF";
inline constexpr std::string_view kTimePlotExtension = ".PTR";

enum class PlotFileStatus : std::uint8_t {
  Ok,
  NotPlotFile,    // empty, or not starting as a record file does
  BrokenFraming,  // a block whose length bytes differ or cannot be
  ShortFile,      // the file ends early: inside a record, or before pointCount + 1 samples
  ExtraData,      // records or bytes after the last sample
  BadHeader,      // record 1 has the wrong size for the kind
  BadPointCount,  // pointCount outside the range of the kind
  BadSample,      // a sample record has the wrong size
  BadValue,       // a real that is not a finite number
  EmptyAxis,      // the end of an axis not above its start: nothing to draw on
  FrequencyOutOfRange,  // a frequency axis end that is no positive double: no sweep reaches it
};

// Why a file was refused, as the end of a one-line message.
std::string_view describe(PlotFileStatus status);

RecordBytes encodePlotFile(const FrequencyPlotData& data);
RecordBytes encodePlotFile(const TimePlotData& data);

// Decodes a whole file into out; on any status but Ok, out is unchanged.
PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, FrequencyPlotData& out);
PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, TimePlotData& out);

}  // namespace zarb
