/*
 * Pins down the byte layout of saved frequency and time plots and the checks made when one is
 * loaded. Two small records serve as fixtures, each with its expected file spelled out in hex, so
 * the encoder is held to fixed bytes and not merely to agreement with the decoder. Round trips
 * then cover the longest records and samples that are infinite or NaN. The refusal cases damage a
 * good file at a byte offset, or encode a record with one bad field, and check both the status and
 * that the target record kept its contents.
 */
#include "plot/plot_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/unit/test_hex.h"

namespace zarb {
namespace {

using test::concat;
using test::hexBytes;

// 10 intervals is the lower limit for a frequency file; 9 is refused below. A count of n means n +
// 1 samples, so the loop runs up to and including 10.
FrequencyPlotData smallGainPlot() {
  FrequencyPlotData d;
  d.logFreqLow = 1.0f;
  d.logFreqHigh = 3.0f;
  d.yMin = -20.0f;
  d.yMax = 0.5f;
  d.pointCount = 10;
  d.plotKind = code2("F ");
  for (int i = 0; i <= 10; ++i) d.plotSamples[static_cast<std::size_t>(i)] = static_cast<float>(-2 * i);
  return d;
}

// 10 intervals: the header record (20 bytes), then 11 samples 0, -2, ... -20.
const RecordBytes kSmallGainFile = hexBytes(
    "4B"
    "14 00 00 80 3F  00 00 40 40  00 00 A0 C1  00 00 00 3F  0A 00  46 20 14"
    "04 00 00 00 00 04  04 00 00 00 C0 04  04 00 00 80 C0 04  04 00 00 C0 C0 04"
    "04 00 00 00 C1 04  04 00 00 20 C1 04  04 00 00 40 C1 04  04 00 00 60 C1 04"
    "04 00 00 80 C1 04  04 00 00 90 C1 04  04 00 00 A0 C1 04"
    "82");

TimePlotData flatTimePlot() {
  TimePlotData d;
  d.yMin = -1.0f;
  d.yMax = 2.0f;
  d.quantityCode = code2("V ");
  d.responseCode = code2("S ");
  d.tStart = 0.0f;
  d.tEnd = 0.5f;
  d.pointCount = 50;
  // Gives the slots past sample 50 a value, because the round trip below raises pointCount to 200
  // and so writes them too.
  d.plotSamples.fill(0.0f);
  for (int i = 0; i <= 50; ++i) d.plotSamples[static_cast<std::size_t>(i)] = 1.0f;
  return d;
}

RecordBytes flatTimeFile() {
  // The length byte 16 (22 in decimal) stands on both sides of the header: yMin, yMax, the two
  // codes, tStart, tEnd, then the count 50 as 32 00. Numbers are stored low byte first, so 1.0 is
  // 00 00 80 3F.
  RecordBytes file = hexBytes("4B 16 00 00 80 BF  00 00 00 40  56 20  53 20  00 00 00 00  00 00 00 3F  32 00 16");
  for (int i = 0; i <= 50; ++i) file = concat({file, hexBytes("04 00 00 80 3F 04")});
  file.push_back(0x82);
  return file;
}

TEST(PlotFile, FrequencyFileIsByteExact) {
  EXPECT_EQ(encodePlotFile(smallGainPlot()), kSmallGainFile);
  FrequencyPlotData back;
  ASSERT_EQ(decodePlotFile(kSmallGainFile, back), PlotFileStatus::Ok);
  // Encoding the decoded record again compares the stored fields together, including the axis
  // limits that are not checked one by one here.
  EXPECT_EQ(encodePlotFile(back), kSmallGainFile);
  EXPECT_EQ(back.pointCount, 10);
  EXPECT_TRUE(sameCode(back.plotKind, "F "));
  EXPECT_EQ(back.plotSamples[10], -20.0f);
}

TEST(PlotFile, TimeFileIsByteExactWithFiftyTwoRecords) {
  const RecordBytes file = flatTimeFile();
  // 332 bytes: the leading 4B, the 22-byte header with its two length bytes, 51 samples of 4 bytes
  // with two length bytes each, and the closing 82.
  EXPECT_EQ(file.size(), 1 + 24 + 51 * 6 + 1);
  EXPECT_EQ(encodePlotFile(flatTimePlot()), file);
  TimePlotData back;
  ASSERT_EQ(decodePlotFile(file, back), PlotFileStatus::Ok);
  EXPECT_TRUE(sameCode(back.responseCode, "S "));
  EXPECT_EQ(back.pointCount, 50);
  EXPECT_EQ(encodePlotFile(back), file);
}

TEST(PlotFile, RoundTripOfTheLargestRecords) {
  FrequencyPlotData f = smallGainPlot();
  f.pointCount = 200;
  f.plotKind = code2("A ");
  for (int i = 0; i < kMaxPlotSamples; ++i) f.plotSamples[static_cast<std::size_t>(i)] = -0.37f * static_cast<float>(i);
  FrequencyPlotData fBack;
  ASSERT_EQ(decodePlotFile(encodePlotFile(f), fBack), PlotFileStatus::Ok);
  // Compares the whole array, so the last sample, number 200, must survive as well as the first.
  EXPECT_EQ(fBack.plotSamples, f.plotSamples);

  TimePlotData t = flatTimePlot();
  t.pointCount = 200;
  t.plotSamples[200] = 3.25f;
  t.plotSamples[199] = std::numeric_limits<float>::max();  // a time sample is stored as it is
  TimePlotData tBack;
  ASSERT_EQ(decodePlotFile(encodePlotFile(t), tBack), PlotFileStatus::Ok);
  EXPECT_EQ(tBack.plotSamples[200], 3.25f);
  EXPECT_EQ(tBack.plotSamples[199], std::numeric_limits<float>::max());
}

// A gain of +infinity or -infinity and a sample without a value are stored
// as the largest real, its negative and the real below the largest.
TEST(PlotFile, SamplesThatAreNotFiniteAreStoredAsFiniteReals) {
  FrequencyPlotData d = smallGainPlot();
  d.plotSamples[0] = std::numeric_limits<float>::infinity();
  d.plotSamples[1] = -std::numeric_limits<float>::infinity();
  d.plotSamples[2] = std::numeric_limits<float>::quiet_NaN();
  RecordBytes file = kSmallGainFile;
  // Low byte first, these are 7F7FFFFF, FF7FFFFF and 7F7FFFFE as 32-bit patterns.
  const RecordBytes stored = hexBytes("FF FF 7F 7F  FF FF 7F FF  FE FF 7F 7F");
  // Sample k has its value at offset 24 + 6k: 23 bytes of lead and header, one length byte, then 6
  // bytes per framed sample. Sample 1 is thus at 30 to 33, and the length bytes around it stay as
  // they were.
  for (long k = 0; k < 3; ++k) std::copy_n(stored.begin() + 4 * k, 4, file.begin() + 24 + 6 * k);
  EXPECT_EQ(encodePlotFile(d), file);
  FrequencyPlotData back;
  ASSERT_EQ(decodePlotFile(file, back), PlotFileStatus::Ok);
  EXPECT_EQ(back.plotSamples[0], d.plotSamples[0]);
  EXPECT_EQ(back.plotSamples[1], d.plotSamples[1]);
  EXPECT_TRUE(std::isnan(back.plotSamples[2]));
  EXPECT_EQ(back.plotSamples[3], -6.0f);
}

// A file that is refused leaves the record exactly as it was.
TEST(PlotFile, RefusedFilesLeaveTheRecordUnchanged) {
  // The encoder writes an out-of-range count as given, which lets these files be built with it.
  // The decoder must report the count itself, not a mismatch with the samples that follow.
  auto withPointCount = [](std::int16_t n) {
    FrequencyPlotData d = smallGainPlot();
    d.pointCount = n;
    return encodePlotFile(d);
  };
  RecordBytes noTrailer = kSmallGainFile;
  noTrailer.pop_back();
  // 7 bytes are the last framed sample (6) and the closing 82, which is then put back, so only the
  // sample count is wrong.
  RecordBytes lastSampleMissing(kSmallGainFile.begin(), kSmallGainFile.end() - 7);
  lastSampleMissing.push_back(0x82);
  RecordBytes brokenFraming = kSmallGainFile;
  brokenFraming[22] = 0x13;  // the header's closing length byte
  RecordBytes extraSample(kSmallGainFile.begin(), kSmallGainFile.end() - 1);
  extraSample = concat({extraSample, hexBytes("04 00 00 00 00 04 82")});
  RecordBytes nanSample = kSmallGainFile;
  // Offsets 24 to 27 hold the value in plotSamples[0]; its two low bytes are already 0.
  nanSample[26] = 0xC0;  // sample 1 becomes 00 00 C0 7F: NaN
  nanSample[27] = 0x7F;
  // Leaves out the two bytes of plotKind and frames the remaining 18 consistently, so the framing
  // holds and only the header size is wrong. Offset 23 is where the samples begin.
  RecordBytes shortHeader = concat({hexBytes("4B 12 00 00 80 3F 00 00 40 40 00 00 A0 C1 00 00 00 3F 0A 00 12"),
                                    RecordBytes(kSmallGainFile.begin() + 23, kSmallGainFile.end())});
  RecordBytes infiniteScale = kSmallGainFile;
  infiniteScale[16] = 0x80;  // yMax 00 00 80 7F: infinity
  infiniteScale[17] = 0x7F;

  struct Case {
    const char* what;
    RecordBytes file;
    PlotFileStatus status;
  };
  // The frequency limits are powers of ten that must fit a double: 1e309 overflows to infinity and
  // 1e-325 rounds to 0.
  const Case cases[] = {
      {"empty", {}, PlotFileStatus::NotPlotFile},
      {"text", hexBytes("31 30 30 0A"), PlotFileStatus::NotPlotFile},
      {"no trailing byte", noTrailer, PlotFileStatus::ShortFile},
      {"a sample short", lastSampleMissing, PlotFileStatus::ShortFile},
      {"header only", hexBytes("4B 14 00 00 80 3F 00 00 40 40 00 00 A0 C1 00 00 00 3F 0A 00 46 20 14 82"),
       PlotFileStatus::ShortFile},
      {"only the framing", hexBytes("4B 82"), PlotFileStatus::ShortFile},
      {"broken framing", brokenFraming, PlotFileStatus::BrokenFraming},
      {"a sample too many", extraSample, PlotFileStatus::ExtraData},
      {"bytes after the end", concat({kSmallGainFile, hexBytes("00")}), PlotFileStatus::ExtraData},
      {"count 9", withPointCount(9), PlotFileStatus::BadPointCount},
      {"count 201", withPointCount(201), PlotFileStatus::BadPointCount},
      {"count -1", withPointCount(-1), PlotFileStatus::BadPointCount},
      {"header of 18 bytes", shortHeader, PlotFileStatus::BadHeader},
      {"NaN sample", nanSample, PlotFileStatus::BadValue},
      {"infinite yMax", infiniteScale, PlotFileStatus::BadValue},
      {"one frequency", [] { FrequencyPlotData d = smallGainPlot(); d.logFreqHigh = d.logFreqLow; return encodePlotFile(d); }(),
       PlotFileStatus::EmptyAxis},
      {"frequencies reversed", [] { FrequencyPlotData d = smallGainPlot(); d.logFreqHigh = 0.5f; return encodePlotFile(d); }(),
       PlotFileStatus::EmptyAxis},
      {"one value", [] { FrequencyPlotData d = smallGainPlot(); d.yMin = d.yMax; return encodePlotFile(d); }(),
       PlotFileStatus::EmptyAxis},
      {"frequencies up to 1e(1e38)",
       [] { FrequencyPlotData d = smallGainPlot(); d.logFreqHigh = 1e38f; return encodePlotFile(d); }(),
       PlotFileStatus::FrequencyOutOfRange},
      {"frequencies up to 1e309",
       [] { FrequencyPlotData d = smallGainPlot(); d.logFreqHigh = 309.0f; return encodePlotFile(d); }(),
       PlotFileStatus::FrequencyOutOfRange},
      {"frequencies from 1e-325",
       [] { FrequencyPlotData d = smallGainPlot(); d.logFreqLow = -325.0f; return encodePlotFile(d); }(),
       PlotFileStatus::FrequencyOutOfRange},
  };
  for (const Case& c : cases) {
    FrequencyPlotData record = smallGainPlot();
    // Makes the record differ from the files being refused, so that a sample copied before the
    // refusal would show up in the comparison.
    record.plotSamples[0] = 123.0f;
    const RecordBytes before = encodePlotFile(record);
    EXPECT_EQ(decodePlotFile(c.file, record), c.status) << c.what;
    EXPECT_EQ(encodePlotFile(record), before) << c.what;
    EXPECT_NE(describe(c.status), "unknown problem") << c.what;
  }

  // The widest axis of positive doubles loads.
  {
    FrequencyPlotData wide = smallGainPlot();
    // 1e-323 is still a nonzero subnormal double, and 1e308 lies below the largest double, about
    // 1.8e308.
    wide.logFreqLow = -323.0f;
    wide.logFreqHigh = 308.0f;
    FrequencyPlotData record = smallGainPlot();
    EXPECT_EQ(decodePlotFile(encodePlotFile(wide), record), PlotFileStatus::Ok);
  }

  // The time kind takes 50 to 200 intervals.
  for (std::int16_t n : {std::int16_t{49}, std::int16_t{201}}) {
    TimePlotData t = flatTimePlot();
    t.pointCount = n;
    RecordBytes file = encodePlotFile(t);
    TimePlotData record = flatTimePlot();
    EXPECT_EQ(decodePlotFile(file, record), PlotFileStatus::BadPointCount) << n;
    EXPECT_EQ(record.pointCount, 50);
  }
  // A plot of no value range has no axis to draw on.
  {
    TimePlotData t = flatTimePlot();
    t.yMax = t.yMin;
    TimePlotData record = flatTimePlot();
    // A count other than the file's 50 shows whether the header was copied before the refusal.
    record.pointCount = 60;
    EXPECT_EQ(decodePlotFile(encodePlotFile(t), record), PlotFileStatus::EmptyAxis);
    EXPECT_EQ(record.pointCount, 60);
  }
  // A run to an end time of 0 or a negative one is kept as typed, so it loads.
  for (float tEnd : {0.0f, -1.0f}) {
    // With tStart at 0 these give an empty and a reversed time axis, which a frequency axis would
    // be refused for.
    TimePlotData t = flatTimePlot();
    t.tEnd = tEnd;
    TimePlotData record = flatTimePlot();
    EXPECT_EQ(decodePlotFile(encodePlotFile(t), record), PlotFileStatus::Ok) << tEnd;
    EXPECT_EQ(record.tEnd, tEnd);
  }
  // A frequency file is not a time file: its header has the wrong size.
  TimePlotData record = flatTimePlot();
  // The header has 20 bytes where a time header has 22.
  EXPECT_EQ(decodePlotFile(kSmallGainFile, record), PlotFileStatus::BadHeader);
}

}  // namespace
}  // namespace zarb
