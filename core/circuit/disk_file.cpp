#include "core/circuit/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

constexpr std::size_t kTemporaryBaseBytes = 64;
constexpr std::size_t kTemporaryTagDigits = 8;

// A hidden name beside the target that no listing or lookup will pick up:
// "." + name (at most 64 bytes) + "." + 8 hexadecimal digits + "~".
fs::path temporaryName(const fs::path& target, std::uint32_t tag) {
  std::string base = target.filename().string().substr(0, kTemporaryBaseBytes);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(tag));
  return target.parent_path() / ("." + base + suffix);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether an entry is a temporary of ours for target (its name in any case).
bool isTemporaryOf(std::string_view entry, std::string_view base) {
  const std::size_t size = 1 + base.size() + 1 + kTemporaryTagDigits + 1;
  if (entry.size() != size || entry.front() != '.' || entry.back() != '~' || entry[1 + base.size()] != '.')
    return false;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (lowerAscii(entry[1 + i]) != lowerAscii(base[i])) return false;
  for (char c : entry.substr(2 + base.size(), kTemporaryTagDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A save that was killed part way leaves its temporary behind; the next save
// of that name removes it (regular files only, links are left alone).
void removeStaleTemporaries(const fs::path& target) {
  const std::string base = target.filename().string().substr(0, kTemporaryBaseBytes);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
    if (isTemporaryOf(it->path().filename().string(), base)) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) ::unlink(p.c_str());
}

// Whether the permission bits of a file let this process write it, read as
// they stand (the superuser's override is not taken).
bool writableByMode(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) != 0;
  bool inGroup = st.st_gid == ::getegid();
  gid_t groups[256];
  const int count = ::getgroups(256, groups);
  for (int i = 0; i < count && !inGroup; ++i) inGroup = groups[i] == st.st_gid;
  if (inGroup) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

FileWriteResult checkReplaceable(const fs::path& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};  // a new file
    return writeFailure(errno);
  }
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {FileStatus::NotRegularFile, "not a regular file"};
  if (!writableByMode(st)) return writeFailure(EACCES);
  return {};
}

FileWriteResult writeFileAtomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
  if (FileWriteResult allowed = checkReplaceable(target); !allowed.ok()) return allowed;
  fs::path finalPath = target;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) finalPath = resolved;
  }
  removeStaleTemporaries(finalPath);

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
  // Room for the size fstat gave and one byte more, which tells a file that
  // grew since; such a file gets more room, up to one byte beyond maxBytes.
  result.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == result.bytes.size()) {
      if (got > maxBytes) break;
      result.bytes.resize(std::min(maxBytes + 1, 2 * got));
    }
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
