// Plot files: ".PTF" (frequency response) and ".PTR" (time response), record
// files framed as the circuit files are. Record 1 holds the scale fields
// (their order differs between the two kinds), then one record per sample.
//
//   .PTF  logFreqLow, logFreqHigh, yMin, yMax (reals), pointCount (int16),
//         plotKind (2 characters): 20 bytes
//   .PTR  yMin, yMax (reals), quantityCode, responseCode (2 characters each),
//         tStart, tEnd (reals), pointCount (int16): 22 bytes
//   then pointCount + 1 records of one real each.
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
  NotPlotFile,     // not a record file: leading or trailing byte, framing
  BadHeader,       // record 1 of the wrong size
  BadPointCount,   // pointCount outside the range of the plot kind
  ShortFile,       // fewer sample records than pointCount + 1
  BadSample,       // a sample record of the wrong size, or a value that is not finite
  ExtraRecords,    // more records than pointCount + 2
  BadValue,        // a scale field that is not a finite number
};

// Why a file was refused, as the end of a one-line message.
std::string_view describe(PlotFileStatus status);

RecordBytes encodePlotFile(const FrequencyPlotData& data);
RecordBytes encodePlotFile(const TimePlotData& data);

// Decodes a whole file into out; on any status but Ok, out is unchanged.
PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, FrequencyPlotData& out);
PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, TimePlotData& out);

}  // namespace zarb
