#include "core/circuit/file_names.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace zarb {
namespace fs = std::filesystem;
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Case-blind order, ties broken by the exact bytes so the order is total.
bool lessNoCase(std::string_view a, std::string_view b) {
  auto before = [](char x, char y) { return lowerAscii(x) < lowerAscii(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), before)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), before)) return false;
  return a < b;
}

bool isRegularFile(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_regular_file(ec);  // follows symbolic links
}

// The names of the regular files of a directory; none if it cannot be read.
std::vector<std::string> regularFileNames(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    if (isRegularFile(*it)) names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

std::string addExtension(std::string_view typed, std::string_view ext) {
  // Character i (1-based) of the typed name padded with blanks to 14.
  auto character = [typed](int i) {
    auto k = static_cast<std::size_t>(i - 1);
    return (k < typed.size() && k < kTypedNameLength) ? typed[k] : ' ';
  };
  int n = 0;
  int limit = kBaseLength;
  for (;;) {
    ++n;
    const char c = character(n + 1);
    if (c == ':' && n == 1) {
      limit = kBaseLengthWithDrive;
      continue;
    }
    if (c == ' ' || c == '.' || n == limit) break;
  }
  std::string name;
  for (int i = 1; i <= n; ++i) name += character(i);
  name += ext;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::optional<fs::path> findFile(const fs::path& name) {
  const std::string leaf = name.filename().string();
  if (leaf.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(name, ec)) return name;

  const fs::path directory = name.has_parent_path() ? name.parent_path() : fs::path(".");
  std::optional<std::string> best;
  for (const std::string& candidate : regularFileNames(directory))
    if (equalNoCase(candidate, leaf) && (!best || candidate < *best)) best = candidate;
  if (!best) return std::nullopt;
  return name.has_parent_path() ? name.parent_path() / *best : fs::path(*best);
}

std::vector<std::string> listFiles(const fs::path& directory, std::string_view ext3) {
  std::vector<std::string> names;
  for (std::string& file : regularFileNames(directory)) {
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;  // no extension, or a hidden file
    if (!equalNoCase(std::string_view(file).substr(dot + 1), ext3)) continue;
    names.push_back(std::move(file));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });

  std::vector<std::string> lines;
  lines.reserve(names.size());
  for (const std::string& file : names) {
    const std::size_t dot = file.rfind('.');
    std::string line = file.substr(0, dot);
    if (line.size() < static_cast<std::size_t>(kBaseLength)) line.resize(static_cast<std::size_t>(kBaseLength), ' ');
    line += ' ';
    line += file.substr(dot + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace zarb
