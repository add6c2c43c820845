/*
 * Turns plot data into record files and back. Encoding writes a header record and then one record
 * per sample; decoding checks the framing, the header, the record count and the samples in
 * decodeCommon, then the axes in the overload for the kind. Each decoder fills a local copy and
 * assigns it to the caller's data only once the checks have passed. Samples of a frequency plot
 * that are not finite travel as reserved finite reals, swapped in before writing and swapped back
 * as the last step of reading.
 */
#include "plot/plot_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarb {
namespace {

struct StatusText {
  PlotFileStatus status;
  std::string_view text;
};

// describe searches this table, so a new status needs an entry here, or it is reported as an
// unknown problem.
constexpr StatusText kStatusTexts[] = {
    {PlotFileStatus::Ok, "no problem"},
    {PlotFileStatus::NotPlotFile, "not a plot file"},
    {PlotFileStatus::BrokenFraming, "the file is damaged (broken record framing)"},
    {PlotFileStatus::ShortFile, "the file holds fewer samples than its point count"},
    {PlotFileStatus::ExtraData, "the file has extra data after its last sample"},
    {PlotFileStatus::BadHeader, "its first record has the wrong size"},
    {PlotFileStatus::BadPointCount, "the point count is out of range"},
    {PlotFileStatus::BadSample, "a sample record has the wrong size"},
    {PlotFileStatus::BadValue, "a value is not a finite number"},
    {PlotFileStatus::EmptyAxis, "an axis of the plot ends where it starts, or before"},
    {PlotFileStatus::FrequencyOutOfRange, "the frequency axis runs beyond the frequencies a sweep takes"},
};

// Four reals of 4 bytes, a 2-byte point count and 2 characters: 16 + 2 + 2.
constexpr std::size_t kFrequencyHeaderBytes = 20;
// Four reals, two codes of 2 characters and a 2-byte point count: 16 + 4 + 2.
constexpr std::size_t kTimeHeaderBytes = 22;

// What a frequency-plot sample that is not finite is stored as: reals that
// no gain or phase comes near, outside every frame, so that the file stays
// finite. (A time response is finite: its samples are stored as they are.)
constexpr float kStoredPlusInfinity = std::numeric_limits<float>::max();
constexpr float kStoredMinusInfinity = -kStoredPlusInfinity;
constexpr float kStoredNoValue = 0x1.fffffcp127f;  // the real just below the largest

float storedSample(float v) {
  if (std::isnan(v)) return kStoredNoValue;
  if (std::isinf(v)) return v > 0 ? kStoredPlusInfinity : kStoredMinusInfinity;
  return v;
}

// The inverse of storedSample. The comparisons are exact, so only the three reserved reals are
// changed, and a neighbouring value stays a number.
float sampleStored(float v) {
  if (v == kStoredNoValue) return std::numeric_limits<float>::quiet_NaN();
  if (v == kStoredPlusInfinity) return std::numeric_limits<float>::infinity();
  if (v == kStoredMinusInfinity) return -std::numeric_limits<float>::infinity();
  return v;
}

// Number of samples written for a record: pointCount + 1, held within the
// record's capacity.
std::size_t sampleCount(std::int16_t pointCount) {
  // The sum is taken as an int, so a pointCount of 32767 does not overflow; -1 or less gives 0
  // samples.
  return static_cast<std::size_t>(std::clamp<int>(pointCount + 1, 0, kMaxPlotSamples));
}

void appendSamples(RecordFileWriter& w, const PlotSamples& samples, std::int16_t pointCount) {
  for (std::size_t i = 0; i < sampleCount(pointCount); ++i) {
    w.real(samples[i]);
    w.endRecord();
  }
}

std::string_view codeText(const Code2& code) { return {code.data(), code.size()}; }

// The checks both kinds share. header is record 1 (its size already checked)
// and is read by readHeader, which returns pointCount and whether its reals
// are finite; samples go to out.
template <typename ReadHeader>
PlotFileStatus decodeCommon(std::span<const std::uint8_t> file, std::size_t headerBytes, int minPoints,
                            int maxPoints, ReadHeader readHeader, PlotSamples& samples) {
  // The first failed check decides the status, so the order matters: the framing comes before any
  // record is read, and the point count is known to be in range before the number of records is
  // worked out from it.
  ParsedRecordFile parsed = parseRecordFile(file);
  switch (parsed.status) {
    case RecordFileStatus::Ok: break;
    case RecordFileStatus::NotRecordFile: return PlotFileStatus::NotPlotFile;
    case RecordFileStatus::BrokenFraming: return PlotFileStatus::BrokenFraming;
    case RecordFileStatus::Incomplete: return PlotFileStatus::ShortFile;
    case RecordFileStatus::TrailingBytes: return PlotFileStatus::ExtraData;
  }
  // Well-framed but without a record; records[0] below needs at least one.
  if (parsed.records.empty()) return PlotFileStatus::ShortFile;
  if (parsed.records[0].size() != headerBytes) return PlotFileStatus::BadHeader;
  RecordReader header(parsed.records[0]);
  std::int16_t pointCount = 0;
  bool finite = readHeader(header, pointCount);
  if (pointCount < minPoints || pointCount > maxPoints) return PlotFileStatus::BadPointCount;
  // The header plus pointCount + 1 samples: a count of 100 needs 102 records.
  const std::size_t wanted = static_cast<std::size_t>(pointCount) + 2;
  if (parsed.records.size() < wanted) return PlotFileStatus::ShortFile;
  if (parsed.records.size() > wanted) return PlotFileStatus::ExtraData;
  // Reported only now, so a file with a wrong point count or number of records gets that status
  // even if its header also holds a value that is not finite.
  if (!finite) return PlotFileStatus::BadValue;
  // Read into a local array, so that samples stays as it was when a later record is refused.
  // Entries after the last sample are zero. The highest index written is pointCount, so maxPoints
  // must stay below the size of the array.
  PlotSamples read{};
  for (std::size_t i = 1; i < wanted; ++i) {
    if (parsed.records[i].size() != 4) return PlotFileStatus::BadSample;
    RecordReader r(parsed.records[i]);
    read[i - 1] = r.real();
    // The reserved reals are finite and pass; a true infinity or NaN in the file is refused for
    // both kinds.
    if (!std::isfinite(read[i - 1])) return PlotFileStatus::BadValue;
  }
  samples = read;
  return PlotFileStatus::Ok;
}

}  // namespace

std::string_view describe(PlotFileStatus status) {
  for (const StatusText& t : kStatusTexts)
    if (t.status == status) return t.text;
  return "unknown problem";
}

// The fields must be written in the order in which the header reader of decodePlotFile takes them,
// as the record carries no field names.
RecordBytes encodePlotFile(const FrequencyPlotData& d) {
  RecordFileWriter w;
  w.real(d.logFreqLow).real(d.logFreqHigh).real(d.yMin).real(d.yMax).int16(d.pointCount).chars(codeText(d.plotKind));
  w.endRecord();
  PlotSamples stored;
  // The substitution is made in a copy; the caller's samples keep their infinities and NaNs.
  std::transform(d.plotSamples.begin(), d.plotSamples.end(), stored.begin(), storedSample);
  appendSamples(w, stored, d.pointCount);
  return w.finish();
}

RecordBytes encodePlotFile(const TimePlotData& d) {
  RecordFileWriter w;
  w.real(d.yMin).real(d.yMax).chars(codeText(d.quantityCode)).chars(codeText(d.responseCode));
  w.real(d.tStart).real(d.tEnd).int16(d.pointCount);
  w.endRecord();
  appendSamples(w, d.plotSamples, d.pointCount);
  return w.finish();
}

// Beyond the common checks, both axes must have an extent and both frequency ends must be usable
// as doubles. An upper end of 400 is a finite real, but 10 to the power 400 overflows to infinity;
// a lower end of -400 gives 0. Both are refused as FrequencyOutOfRange.
PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, FrequencyPlotData& out) {
  // Starts from out, so that a field the file does not hold keeps the caller's value.
  FrequencyPlotData d = out;
  auto header = [&d](RecordReader& r, std::int16_t& pointCount) {
    d.logFreqLow = r.real();
    d.logFreqHigh = r.real();
    d.yMin = r.real();
    d.yMax = r.real();
    d.pointCount = pointCount = r.int16();
    r.chars(d.plotKind);
    return std::isfinite(d.logFreqLow) && std::isfinite(d.logFreqHigh) && std::isfinite(d.yMin) &&
           std::isfinite(d.yMax);
  };
  PlotFileStatus status =
      decodeCommon(file, kFrequencyHeaderBytes, kFrequencyPointsMin, kFrequencyPointsMax, header, d.plotSamples);
  if (status == PlotFileStatus::Ok && !(d.logFreqHigh > d.logFreqLow && d.yMax > d.yMin))
    status = PlotFileStatus::EmptyAxis;
  // A sweep runs between positive doubles; beyond them the axis labels and
  // the readout have no frequency to show.
  if (status == PlotFileStatus::Ok &&
      !(std::pow(10.0, d.logFreqLow) > 0.0 && std::isfinite(std::pow(10.0, d.logFreqHigh))))
    status = PlotFileStatus::FrequencyOutOfRange;
  if (status != PlotFileStatus::Ok) return status;
  // Only after decodeCommon, which would refuse the infinities and NaNs this brings back.
  std::transform(d.plotSamples.begin(), d.plotSamples.end(), d.plotSamples.begin(), sampleStored);
  out = d;
  return status;
}

PlotFileStatus decodePlotFile(std::span<const std::uint8_t> file, TimePlotData& out) {
  TimePlotData d = out;
  // The file does not carry the impulse fields, so they are emptied here; otherwise those of the
  // plot held in out before would stay with the new samples.
  d.impulseWeight.reset();
  d.impulseWeightExponent = 0;
  d.impulseDerivatives = 0;
  auto header = [&d](RecordReader& r, std::int16_t& pointCount) {
    d.yMin = r.real();
    d.yMax = r.real();
    r.chars(d.quantityCode);
    r.chars(d.responseCode);
    d.tStart = r.real();
    d.tEnd = r.real();
    d.pointCount = pointCount = r.int16();
    return std::isfinite(d.yMin) && std::isfinite(d.yMax) && std::isfinite(d.tStart) && std::isfinite(d.tEnd);
  };
  PlotFileStatus status =
      decodeCommon(file, kTimeHeaderBytes, kTimePointsMin, kTimePointsMax, header, d.plotSamples);
  // A time run keeps its end time as typed (0, or negative), so only the value
  // axis must have a height.
  if (status == PlotFileStatus::Ok && !(d.yMax > d.yMin)) status = PlotFileStatus::EmptyAxis;
  // No sampleStored step here: the samples of a time plot are written unchanged and so are taken
  // as read.
  if (status == PlotFileStatus::Ok) out = d;
  return status;
}

}  // namespace zarb
