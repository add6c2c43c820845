// Record files: the binary framing shared by circuit files and plot files.
//
// A file is the byte 4B, then every record as one or more blocks, then the
// byte 82. A block is a length byte, that many data bytes and the length byte
// again; a record is cut into blocks of 128 bytes, every block followed by
// more of the same record carries 81 as both length bytes, and the last block
// its true length (0 to 128). Integers are 16-bit two's complement and reals
// 32-bit IEEE, both low byte first; characters are stored as their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarb {

inline constexpr std::uint8_t kRecordFileStart = 0x4B;
inline constexpr std::uint8_t kRecordFileEnd = 0x82;
inline constexpr std::uint8_t kContinuedBlock = 0x81;
inline constexpr std::size_t kBlockBytes = 128;

using RecordBytes = std::vector<std::uint8_t>;

// Builds a record file: records are appended one at a time, field by field.
class RecordFileWriter {
 public:
  RecordFileWriter();  // the file starts with its leading byte

  RecordFileWriter& int16(std::int16_t v);
  RecordFileWriter& real(float v);
  RecordFileWriter& chars(std::string_view text);
  // Frames the fields added since the last endRecord as one record.
  void endRecord();
  // Appends the trailing byte and hands over the whole file. A record begun
  // but not ended is ended first.
  RecordBytes finish();

 private:
  RecordBytes file_;
  RecordBytes record_;
  bool open_ = false;
};

// Frames one record into blocks (without the file's leading and trailing bytes).
void appendFramedRecord(RecordBytes& out, std::span<const std::uint8_t> record);

enum class RecordFileStatus : std::uint8_t {
  Ok,
  NotRecordFile,  // empty, or the first byte is not 4B
  BrokenFraming,  // a block whose two length bytes differ, or a length no block can have
  Incomplete,     // the file ends inside a record, or without its trailing byte
  TrailingBytes,  // bytes follow the trailing byte
};

struct ParsedRecordFile {
  RecordFileStatus status = RecordFileStatus::Ok;
  std::vector<RecordBytes> records;  // all records, in file order (when Ok)
  std::size_t errorOffset = 0;       // byte offset of the problem (when not Ok)
};

// Checks the framing of a whole file and splits it into its records.
ParsedRecordFile parseRecordFile(std::span<const std::uint8_t> file);

// Reads the fields of one record in order. Reading past the end of the record
// yields zeros (blanks for characters) and sets overrun(); callers check sizes first, so this only
// keeps a mistake from reading outside the record.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> record) : record_(record) {}

  std::int16_t int16();
  float real();
  void chars(std::span<char> out);  // fills out.size() characters

  std::size_t size() const { return record_.size(); }
  std::size_t remaining() const { return record_.size() - pos_; }
  bool overrun() const { return overrun_; }

 private:
  const std::uint8_t* take(std::size_t n);

  std::span<const std::uint8_t> record_;
  std::size_t pos_ = 0;
  bool overrun_ = false;
};

}  // namespace zarb
