/*
 * Writes a group of files under one shared number that is free for all of them. Folders are made
 * first, and files whose folder fails drop out before the number is sought, so they have no say in
 * it. Problems are gathered as text lines beside the paths written, and one failure does not stop
 * the remaining files.
 */
#include "core/console/export_files.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "core/circuit/disk_file.h"

namespace zarb {
namespace {

constexpr int kLastNumber = 99999;

}  // namespace

std::filesystem::path numberedPath(const NumberedName& name, int n) {
  char digits[16];
  // Three digits are a minimum: 7 gives 007, 1000 stays 1000.
  std::snprintf(digits, sizeof digits, "%03d", n);
  return name.folder / (name.before + digits + name.after);
}

int firstFreeNumber(std::span<const NumberedName> group, int start) {
  for (int n = start; n <= kLastNumber; ++n) {
    bool free = true;
    for (const NumberedName& name : group) {
      // With an error code the query does not throw; a status that cannot be read is not
      // not_found, so the name counts as taken.
      std::error_code ec;
      // A dangling link holds its name too.
      if (std::filesystem::symlink_status(numberedPath(name, n), ec).type() != std::filesystem::file_type::not_found) {
        free = false;
        break;
      }
    }
    if (free) return n;
  }
  return 0;
}

std::string makeExportFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Cannot create the folder " + folder.string() + ": " + ec.message();  // the real cause
  return {};
}

NumberedWrite writeNumberedFiles(std::span<const ExportFile> files, int start) {
  NumberedWrite result;
  // A folder that cannot be made loses only its own files, told once for
  // all of them; the others are written all the same.
  std::vector<std::filesystem::path> made, refused;
  std::vector<const ExportFile*> writable;
  std::vector<NumberedName> group;
  for (const ExportFile& f : files) {
    const auto seen = [&](const std::vector<std::filesystem::path>& folders) {
      return std::find(folders.begin(), folders.end(), f.name.folder) != folders.end();
    };
    if (seen(refused)) continue;
    if (!seen(made)) {
      if (std::string problem = makeExportFolder(f.name.folder); !problem.empty()) {
        result.problems.push_back(problem);
        refused.push_back(f.name.folder);
        continue;
      }
      made.push_back(f.name.folder);
    }
    writable.push_back(&f);
    group.push_back(f.name);
  }
  // The search needs a group with a member: an empty one would find start free at once, and
  // group.front() below would be invalid.
  if (writable.empty()) return result;
  result.number = firstFreeNumber(group, start);
  if (result.number == 0) {
    result.problems.push_back("Cannot write " + numberedPath(group.front(), kLastNumber).string() +
                              ": every number up to it is taken");
    return result;
  }
  for (const ExportFile* f : writable) {
    const std::filesystem::path path = numberedPath(f->name, result.number);
    // A failed write keeps the number, so companions still match.
    FileWriteResult written = writeFileAtomic(path, std::string_view(f->contents));
    if (written.ok()) {
      result.written.push_back(path);
    } else {
      result.problems.push_back("Cannot write " + path.string() + ": " + written.reason);
    }
  }
  return result;
}

std::string exportStem(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // The folder is gone by now, so its dots do not count. The cut is at the first dot: amp.v2.ckt
  // gives amp, and .ckt gives circuit.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  return name.empty() ? std::string("circuit") : std::string(name);
}

}  // namespace zarb
