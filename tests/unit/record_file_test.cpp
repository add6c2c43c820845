/*
 * Checks the record file format in both directions: fields to bytes, records to blocks, and back.
 * RecordFileWriter collects fields into records and finish() returns the whole file;
 * parseRecordFile undoes the framing and RecordReader then takes the fields out in the order they
 * were written. A file is 4B, the blocks, then 82, and each block carries its length byte before
 * and after its data. Expected bytes are written out by hand, so a mistake made alike in writer
 * and parser still shows.
 */
#include "core/circuit/record_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "tests/unit/test_hex.h"

namespace zarb {
namespace {

using test::concat;
using test::hexBytes;

// Counts upwards and wraps after 255, so filled(300) ends with 43. Neighbouring blocks of 128
// differ, which makes a swapped, repeated or shifted block visible.
RecordBytes filled(std::size_t n, std::uint8_t first = 0) {
  RecordBytes r(n);
  for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::uint8_t>(first + i);
  return r;
}

// The fields take 3 * 2 + 2 * 4 + 3 = 17 bytes, hence the length 11 hex on both sides. finish()
// closes the open record itself, and a writer without fields gives a file with no record at all.
TEST(RecordFile, FieldsAreLittleEndian) {
  RecordFileWriter w;
  w.int16(3).int16(-1).int16(-32768).real(1.0f).real(-2.5f).chars("RES");
  EXPECT_EQ(w.finish(), hexBytes("4B 11  03 00  FF FF  00 80  00 00 80 3F  00 00 20 C0  52 45 53  11 82"));

  RecordFileWriter empty;
  EXPECT_EQ(empty.finish(), hexBytes("4B 82"));
}

// Length 81 marks 128 bytes with more to follow; 80 marks 128 bytes that end the record. So 128
// bytes need one block and 129 need two, 81 and then 01. 300 is 128 + 128 + 44, and 44 is 2C hex.
TEST(RecordFile, RecordsAreCutIntoBlocksOf128) {
  struct Case {
    std::size_t size;
    RecordBytes framed;  // the record's blocks
  };
  const RecordBytes r128 = filled(128), r129 = filled(129), r256 = filled(256), r300 = filled(300);
  // The end is exclusive: slice(r129, 128, 129) is the single last byte.
  auto slice = [](const RecordBytes& r, std::size_t from, std::size_t to) {
    return RecordBytes(r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const Case cases[] = {
      {0, hexBytes("00 00")},
      {1, hexBytes("01 00 01")},
      {128, concat({hexBytes("80"), r128, hexBytes("80")})},
      {129, concat({hexBytes("81"), slice(r129, 0, 128), hexBytes("81 01"), slice(r129, 128, 129), hexBytes("01")})},
      {256, concat({hexBytes("81"), slice(r256, 0, 128), hexBytes("81 80"), slice(r256, 128, 256), hexBytes("80")})},
      {300, concat({hexBytes("81"), slice(r300, 0, 128), hexBytes("81 81"), slice(r300, 128, 256),
                     hexBytes("81 2C"), slice(r300, 256, 300), hexBytes("2C")})},
  };
  for (const Case& c : cases) {
    const RecordBytes record = filled(c.size);
    RecordBytes framed;
    // Adds only the record's blocks; the file's first and last byte are put around them below.
    appendFramedRecord(framed, record);
    EXPECT_EQ(framed, c.framed) << c.size << " bytes";

    // And the parser gives the record back whole.
    RecordBytes file = concat({hexBytes("4B"), framed, framed, hexBytes("82")});
    // The record appears twice to show that the parser finds where one ends and the next begins.
    // For size 0 that means two empty records, not none.
    ParsedRecordFile parsed = parseRecordFile(file);
    ASSERT_EQ(parsed.status, RecordFileStatus::Ok) << c.size << " bytes";
    ASSERT_EQ(parsed.records.size(), 2u);
    EXPECT_EQ(parsed.records[0], record);
    EXPECT_EQ(parsed.records[1], record);
  }
}

TEST(RecordFile, ParserAcceptsALastBlockAfterAFullContinuedBlock) {
  // 128 bytes written as a continued block and an empty last block.
  RecordBytes data = filled(128);
  // The writer would close 128 bytes with 80; here 81 promises more and the empty block 00 00 ends
  // the record.
  RecordBytes file = concat({hexBytes("4B 81"), data, hexBytes("81 00 00 82")});
  ParsedRecordFile parsed = parseRecordFile(file);
  ASSERT_EQ(parsed.status, RecordFileStatus::Ok);
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0], data);
}

TEST(RecordFile, ParserNamesWhatIsWrong) {
  const RecordBytes block128 = filled(128);
  struct Case {
    const char* name;
    RecordBytes file;
    RecordFileStatus status;
    // Where parsing stopped, counted from 0. It is the offending byte for broken framing, the
    // first extra byte for trailing ones, and for a file cut short the file's size. After 4B, 81
    // and 128 data bytes, the closing length is at 130.
    std::size_t offset;
  };
  const Case cases[] = {
      {"empty file", {}, RecordFileStatus::NotRecordFile, 0},
      {"wrong first byte", hexBytes("4C 02 03 00 02 82"), RecordFileStatus::NotRecordFile, 0},
      {"text file", hexBytes("43 49 52 43 55 49 54 0A"), RecordFileStatus::NotRecordFile, 0},
      {"length bytes differ", hexBytes("4B 02 03 00 03 82"), RecordFileStatus::BrokenFraming, 4},
      {"impossible length", hexBytes("4B 90 00 90 82"), RecordFileStatus::BrokenFraming, 1},
      {"continued block closed by another length", concat({hexBytes("4B 81"), block128, hexBytes("80 00 00 82")}),
       RecordFileStatus::BrokenFraming, 130},
      {"only the first byte", hexBytes("4B"), RecordFileStatus::Incomplete, 1},
      {"no end byte", hexBytes("4B 02 03 00 02"), RecordFileStatus::Incomplete, 5},
      {"ends inside a block", hexBytes("4B 02 03 00"), RecordFileStatus::Incomplete, 4},
      {"ends after a length byte", hexBytes("4B 17"), RecordFileStatus::Incomplete, 2},
      {"ends after a continued block", concat({hexBytes("4B 81"), block128, hexBytes("81")}),
       RecordFileStatus::Incomplete, 131},
      {"end byte inside a record", concat({hexBytes("4B 81"), block128, hexBytes("81 82")}),
       RecordFileStatus::Incomplete, 131},
      {"bytes after the end", hexBytes("4B 02 03 00 02 82 00"), RecordFileStatus::TrailingBytes, 6},
      {"second end byte", hexBytes("4B 82 82"), RecordFileStatus::TrailingBytes, 2},
  };
  for (const Case& c : cases) {
    ParsedRecordFile parsed = parseRecordFile(c.file);
    EXPECT_EQ(parsed.status, c.status) << c.name;
    EXPECT_EQ(parsed.errorOffset, c.offset) << c.name;
    // Records read before the error are not handed out: the file with a byte after its end holds
    // one whole record, yet the list is empty.
    EXPECT_TRUE(parsed.records.empty()) << c.name;
  }
}

TEST(RecordFile, ReaderReadsFieldsBackAndStopsAtTheEnd) {
  RecordFileWriter w;
  w.int16(-12345).real(3.25f).chars("ML ").real(std::numeric_limits<float>::denorm_min());
  // Ending the record explicitly before finish() must not add an empty second one.
  w.endRecord();
  ParsedRecordFile parsed = parseRecordFile(w.finish());
  ASSERT_EQ(parsed.status, RecordFileStatus::Ok);
  ASSERT_EQ(parsed.records.size(), 1u);

  RecordReader r(parsed.records[0]);
  EXPECT_EQ(r.size(), 13u);
  // Each read advances the reader, so these checks must keep the order in which the fields were
  // written.
  EXPECT_EQ(r.int16(), -12345);
  EXPECT_EQ(r.real(), 3.25f);
  char code[3];
  r.chars(code);
  // The three characters have no terminating zero, so the length is given.
  EXPECT_EQ(std::string(code, 3), "ML ");
  EXPECT_EQ(r.real(), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(r.remaining(), 0u);
  // Reading exactly to the end is not an overrun; only the next read sets the flag.
  EXPECT_FALSE(r.overrun());

  EXPECT_EQ(r.int16(), 0);
  EXPECT_EQ(r.real(), 0.0f);
  EXPECT_TRUE(r.overrun());

  // A real cut short by the record's end reads as zero, not as part of one.
  const RecordBytes three = hexBytes("00 00 80");
  // These are the first three of the four bytes of 1.0f.
  RecordReader short3(three);
  EXPECT_EQ(short3.real(), 0.0f);
  EXPECT_TRUE(short3.overrun());
}

TEST(RecordFile, RealsKeepTheirExactBits) {
  const float values[] = {0.0f, -0.0f, 1.0e-38f, 3.4028235e38f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  RecordFileWriter w;
  for (float v : values) w.real(v);
  ParsedRecordFile parsed = parseRecordFile(w.finish());
  ASSERT_EQ(parsed.status, RecordFileStatus::Ok);
  RecordReader r(parsed.records.at(0));
  // Compares bits because == would accept -0.0 for 0.0 and reject NaN against itself.
  for (float v : values) EXPECT_EQ(std::bit_cast<std::uint32_t>(r.real()), std::bit_cast<std::uint32_t>(v)) << v;
}

}  // namespace
}  // namespace zarb
