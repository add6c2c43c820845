// Files written beside the dialogue on request (--png, --svg, --csv): each in a
// folder the user named, under a numbered name that no file there holds yet,
// so that nothing already there is ever replaced: plot-001.png, plot-002.png,
// ..., or SALLEN-gain-001.csv and its companion SALLEN-gain-001-measured.csv.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

// One file of a numbered group: folder, the name before the number, the
// name after it (extension included).
struct NumberedName {
  std::filesystem::path folder;
  std::string before;  // "plot-"
  std::string after;   // ".png"
};

// The file of a group for number n: folder / (before + "001" + after).
std::filesystem::path numberedPath(const NumberedName& name, int n);

// The first number from start on for which no file of the group exists
// (every name in it is free), 0 when none is free below 100000.
int firstFreeNumber(std::span<const NumberedName> group, int start = 1);

// Creates the folder (and its parents) if it is missing: the empty text, or
// the line that tells why it cannot be made.
std::string makeExportFolder(const std::filesystem::path& folder);

// One file of the text or bytes to write.
struct ExportFile {
  NumberedName name;
  std::string contents;
};

// Writes a group of files under the first number from start on that is free
// for all of them (folders made as needed); a file that cannot be written
// leaves nothing half-written, and the others are written all the same, still
// under the one number. number is the one taken (0 when none was), written
// the files written, problems the lines that tell what went wrong (none when
// all was written; a folder that cannot be made is told once).
struct NumberedWrite {
  int number = 0;
  std::vector<std::filesystem::path> written;
  std::vector<std::string> problems;
};
NumberedWrite writeNumberedFiles(std::span<const ExportFile> files, int start = 1);

// A circuit or plot name as part of a file name: what was typed, without its
// extension and folder, or "circuit" for one that has no name.
std::string exportStem(std::string_view name);

}  // namespace zarb
