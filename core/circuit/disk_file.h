// Whole-file reads and writes for circuit, plot and listing files.
//
// A save never loses the old file: the new contents go to a temporary file
// in the same directory, which replaces the old one only once every byte is
// written and flushed. A read is bounded, since no file of the suite comes
// near the limit and a larger one is not ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

inline constexpr std::size_t kMaxReadBytes = 64 * 1024;

enum class FileStatus : std::uint8_t {
  Ok,
  SystemError,     // the operating system refused; reason is its text ("Not a directory")
  TooLarge,        // a read of a file longer than the limit
  NotRegularFile,  // a device, pipe, socket, folder or dangling link (reason "not a regular file")
};

struct FileWriteResult {
  FileStatus status = FileStatus::Ok;
  std::string reason;  // empty when Ok
  bool ok() const { return status == FileStatus::Ok; }
};

struct FileReadResult {
  FileStatus status = FileStatus::Ok;
  std::vector<std::uint8_t> bytes;  // the whole file when Ok
  std::string reason;               // empty when Ok
  bool ok() const { return status == FileStatus::Ok; }
};

// Whether target may be created or replaced: nothing of that name exists, or
// it is (a symbolic link to) a regular file whose permission bits let us
// write it in place. A read-only file stays read-only even for the superuser,
// and a folder, device node, pipe or dangling link is never replaced.
FileWriteResult checkReplaceable(const std::filesystem::path& target);

// Creates or replaces target with exactly these bytes, after checkReplaceable.
// A replaced file keeps its permission bits; a symbolic link is written
// through. On failure the old file is untouched and no temporary file is left
// behind; temporaries that an interrupted save of the same name left are
// removed.
FileWriteResult writeFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
FileWriteResult writeFileAtomic(const std::filesystem::path& target, std::string_view text);

// The whole contents of a regular file of at most maxBytes bytes.
FileReadResult readWholeFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxReadBytes);

}  // namespace zarb
