#include "core/circuit/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace zarb {
namespace fs = std::filesystem;
namespace {

std::string systemText(int error) { return std::generic_category().message(error); }

FileWriteResult writeFailure(int error) { return {FileStatus::SystemError, systemText(error)}; }

FileReadResult readFailure(FileStatus status, std::string reason) {
  FileReadResult r;
  r.status = status;
  r.reason = std::move(reason);
  return r;
}

// A hidden name beside the target that no listing or lookup will pick up.
fs::path temporaryName(const fs::path& target, std::uint32_t tag) {
  std::string base = target.filename().string().substr(0, 64);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(tag));
  return target.parent_path() / ("." + base + suffix);
}

}  // namespace

FileWriteResult writeFileAtomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
  fs::path finalPath = target;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) finalPath = resolved;
  }

  std::random_device random;
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    temporary = temporaryName(finalPath, random());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return writeFailure(errno);
  }
  if (fd < 0) return writeFailure(EEXIST);

  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return writeFailure(error);
  };

  // A replaced file keeps its permissions, as it would if rewritten in place.
  struct stat old {};
  if (::stat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
    return fail(errno);

  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temporary.c_str(), finalPath.c_str()) != 0) return fail(errno);
  return {};
}

FileWriteResult writeFileAtomic(const fs::path& target, std::string_view text) {
  return writeFileAtomic(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

FileReadResult readWholeFile(const fs::path& file, std::size_t maxBytes) {
  // Non-blocking open, so that a pipe with no writer cannot hang the read.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return readFailure(FileStatus::SystemError, systemText(errno));
  auto fail = [fd](FileStatus status, std::string reason) {
    ::close(fd);
    return readFailure(status, std::move(reason));
  };

  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(FileStatus::SystemError, systemText(errno));
  if (S_ISDIR(st.st_mode)) return fail(FileStatus::SystemError, systemText(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(FileStatus::NotRegularFile, "not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return fail(FileStatus::TooLarge, tooLarge);

  FileReadResult result;
  // One byte more than allowed tells a file that grew since fstat.
  result.bytes.resize(maxBytes + 1);
  std::size_t got = 0;
  while (got < result.bytes.size()) {
    ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(FileStatus::SystemError, systemText(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > maxBytes) return readFailure(FileStatus::TooLarge, tooLarge);
  result.bytes.resize(got);
  return result;
}

}  // namespace zarb
