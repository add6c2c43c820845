/*
 * Turns fields into the bytes of a framed record file and takes such a file apart again. On the
 * way out, fields gather in a record buffer until endRecord passes them to appendFramedRecord, and
 * finish closes the file. On the way in, parseRecordFile checks the framing and joins the blocks
 * of each record, and a RecordReader then steps through one record's bytes. The bytes carry no
 * field types, so fields must be read in the order and widths in which they were written.
 */
#include "core/circuit/record_file.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace zarb {

// std::bit_cast copies the bits of a float unchanged to and from the file, so the layout must
// match at compile time.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "record files hold 32-bit IEEE reals");

RecordFileWriter::RecordFileWriter() { file_.push_back(kRecordFileStart); }

RecordFileWriter& RecordFileWriter::int16(std::int16_t v) {
  // The unsigned value keeps the sign out of the shift: -2 becomes FFFE and is stored as FE FF.
  auto u = static_cast<std::uint16_t>(v);
  record_.push_back(static_cast<std::uint8_t>(u & 0xFFu));
  record_.push_back(static_cast<std::uint8_t>(u >> 8));
  open_ = true;
  return *this;
}

RecordFileWriter& RecordFileWriter::real(float v) {
  auto u = std::bit_cast<std::uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) record_.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFFu));
  open_ = true;
  return *this;
}

RecordFileWriter& RecordFileWriter::chars(std::string_view text) {
  for (char c : text) record_.push_back(static_cast<std::uint8_t>(c));
  // Set even for an empty text, so finish still writes a record, of length 0.
  open_ = true;
  return *this;
}

void RecordFileWriter::endRecord() {
  appendFramedRecord(file_, record_);
  record_.clear();
  open_ = false;
}

RecordBytes RecordFileWriter::finish() {
  if (open_) endRecord();
  file_.push_back(kRecordFileEnd);
  RecordBytes out = std::move(file_);
  // The moved-from vector has no promised contents; this makes it the start of a new file.
  file_.assign(1, kRecordFileStart);
  return out;
}

void appendFramedRecord(RecordBytes& out, std::span<const std::uint8_t> record) {
  std::size_t pos = 0;
  // Exactly 128 bytes still fit the last block, hence > and not >=. A record of 300 bytes gives
  // two continued blocks and a last one of 44; an empty record gives just two zero length bytes.
  while (record.size() - pos > kBlockBytes) {
    out.push_back(kContinuedBlock);
    out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(pos),
               record.begin() + static_cast<std::ptrdiff_t>(pos + kBlockBytes));
    out.push_back(kContinuedBlock);
    pos += kBlockBytes;
  }
  auto length = static_cast<std::uint8_t>(record.size() - pos);
  out.push_back(length);
  out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(pos), record.end());
  out.push_back(length);
}

ParsedRecordFile parseRecordFile(std::span<const std::uint8_t> file) {
  ParsedRecordFile parsed;
  auto fail = [&parsed](RecordFileStatus status, std::size_t offset) {
    parsed.status = status;
    parsed.errorOffset = offset;
    parsed.records.clear();
    return parsed;
  };
  if (file.empty() || file[0] != kRecordFileStart) return fail(RecordFileStatus::NotRecordFile, 0);

  std::size_t pos = 1;
  for (;;) {
    if (pos == file.size()) return fail(RecordFileStatus::Incomplete, pos);
    if (file[pos] == kRecordFileEnd) {
      if (pos + 1 != file.size()) return fail(RecordFileStatus::TrailingBytes, pos + 1);
      return parsed;
    }
    RecordBytes record;
    for (;;) {
      if (pos == file.size()) return fail(RecordFileStatus::Incomplete, pos);
      const std::uint8_t length = file[pos];
      // The end byte after a continued block: the file stops in mid-record.
      if (length == kRecordFileEnd) return fail(RecordFileStatus::Incomplete, pos);
      if (length > kContinuedBlock) return fail(RecordFileStatus::BrokenFraming, pos);
      const std::size_t n = length == kContinuedBlock ? kBlockBytes : length;
      // Both length bytes and the data must be there, 130 bytes for a continued block; this keeps
      // the read of the closing length inside the file.
      if (file.size() - pos < n + 2) return fail(RecordFileStatus::Incomplete, file.size());
      if (file[pos + 1 + n] != length) return fail(RecordFileStatus::BrokenFraming, pos + 1 + n);
      record.insert(record.end(), file.begin() + static_cast<std::ptrdiff_t>(pos + 1),
                    file.begin() + static_cast<std::ptrdiff_t>(pos + 1 + n));
      pos += n + 2;
      if (length != kContinuedBlock) break;
    }
    parsed.records.push_back(std::move(record));
  }
}

const std::uint8_t* RecordReader::take(std::size_t n) {
  if (remaining() < n) {
    overrun_ = true;
    // From the end, every later read of one byte or more fails too, instead of picking up
    // misplaced bytes.
    pos_ = record_.size();
    return nullptr;
  }
  const std::uint8_t* p = record_.data() + pos_;
  pos_ += n;
  return p;
}

std::int16_t RecordReader::int16() {
  const std::uint8_t* p = take(2);
  if (p == nullptr) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

float RecordReader::real() {
  const std::uint8_t* p = take(4);
  if (p == nullptr) return 0.0f;
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | p[i];
  return std::bit_cast<float>(u);
}

void RecordReader::chars(std::span<char> out) {
  const std::uint8_t* p = take(out.size());
  if (p == nullptr) {
    std::fill(out.begin(), out.end(), ' ');
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(p[i]);
}

}  // namespace zarb
