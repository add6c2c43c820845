/*
 * Turns paths into the records that deck reading works on, and builds the reader that opens each
 * include. The reader checks the name, resolves it against the including card's folder, tests
 * confinement, and only then reads. An include record is filled the same way as the netlist's own,
 * so identities compare equal across both.
 */
#include "net/deck_files.h"

#include <system_error>

#include <algorithm>

#include "core/circuit/disk_file.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;

// Symbolic links and ".." are resolved, so two spellings of one file give one string; if that
// fails, the absolute path is tidied as text.
std::string identityOf(const fs::path& p) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return (ec ? fs::absolute(p, ec).lexically_normal() : canonical).string();
}

std::string folderOf(const fs::path& p) {
  const fs::path folder = p.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

// Whether inside lies in folder or below it (both canonical).
bool within(const fs::path& inside, const fs::path& folder) {
  // Compares whole path components, not characters: /a/bc is not within /a/b.
  auto f = folder.begin();
  auto i = inside.begin();
  for (; f != folder.end(); ++f, ++i)
    if (i == inside.end() || *i != *f) return false;
  return true;
}

bool holdsControlCharacter(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

IncludedFile failed(std::string reason) {
  IncludedFile f;
  f.reason = std::move(reason);
  return f;
}

}  // namespace

IncludedFile netlistFileOf(const fs::path& netlist) {
  IncludedFile f;
  f.ok = true;
  f.name = netlist.string();
  f.identity = identityOf(netlist);
  f.folder = folderOf(netlist);
  return f;
}

IncludeReader diskIncludes(std::optional<fs::path> confinedTo) {
  std::optional<fs::path> root;
  if (confinedTo) root = fs::weakly_canonical(*confinedTo);
  return [root](const std::string& folder, const std::string& name) {
    if (name.empty()) return failed("the file name is missing");
    if (holdsControlCharacter(name)) return failed("the file name holds a control character");
    const fs::path written(name);
    const fs::path path = written.is_absolute() ? written : (fs::path(folder) / written).lexically_normal();
    // Tested on the resolved path, so a link inside the folder that points out of it is refused
    // before anything is read.
    if (root && !within(fs::path(identityOf(path)), *root))
      return failed("the file is outside the folder this import may read");
    const FileReadResult read = readWholeFile(path);
    if (!read.ok()) return failed("cannot read " + path.string() + ": " + read.reason);
    IncludedFile f = netlistFileOf(path);
    f.text.assign(read.bytes.begin(), read.bytes.end());
    return f;
  };
}

}  // namespace zarb
