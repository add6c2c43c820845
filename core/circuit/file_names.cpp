#include "core/circuit/file_names.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

namespace zarb {
namespace fs = std::filesystem;
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-blind order, ties broken by the exact bytes so the order is total.
bool lessNoCase(std::string_view a, std::string_view b) {
  auto before = [](char x, char y) { return lowerAscii(x) < lowerAscii(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), before)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), before)) return false;
  return a < b;
}

// The names in a directory: every entry, or only the regular files (links
// followed); none if it cannot be read.
std::vector<std::string> entryNames(const fs::path& directory, bool regularOnly) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!regularOnly || it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  return names;
}

// The bytes of the UTF-8 character at text[i]; a byte that starts no valid
// sequence is a character of its own.
std::size_t characterBytes(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (n == 1 || i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// The first count characters of a text, one view each.
std::vector<std::string_view> firstCharacters(std::string_view text, std::size_t count) {
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < text.size() && chars.size() < count;) {
    const std::size_t n = characterBytes(text, i);
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

// The code point of the UTF-8 character of n bytes at text[i] (n from characterBytes).
char32_t codePoint(std::string_view text, std::size_t i, std::size_t n) {
  const auto byte = [&text](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
  if (n == 1) return byte(i);
  char32_t c = byte(i) & (0xFFu >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (byte(i + k) & 0x3Fu);
  return c;
}

// Characters that a terminal shows in no column of their own (combining
// marks, joiners) or in two (the wide East Asian scripts, most emoji).
struct WidthRange {
  char32_t first, last;
  int width;
};
constexpr WidthRange kWidthRanges[] = {
    {0x0300, 0x036F, 0},   {0x0483, 0x0489, 0},   {0x0591, 0x05BD, 0},   {0x0610, 0x061A, 0},
    {0x064B, 0x065F, 0},   {0x0E31, 0x0E31, 0},   {0x0E34, 0x0E3A, 0},   {0x1AB0, 0x1AFF, 0},
    {0x1DC0, 0x1DFF, 0},   {0x200B, 0x200F, 0},   {0x20D0, 0x20FF, 0},   {0xFE00, 0xFE0F, 0},
    {0xFE20, 0xFE2F, 0},   {0x1100, 0x115F, 2},   {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2},
    {0x3400, 0x4DBF, 2},   {0x4E00, 0x9FFF, 2},   {0xA000, 0xA4CF, 2},   {0xAC00, 0xD7A3, 2},
    {0xF900, 0xFAFF, 2},   {0xFE30, 0xFE4F, 2},   {0xFF00, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2},
    {0x1F300, 0x1F64F, 2}, {0x1F900, 0x1F9FF, 2}, {0x20000, 0x2FFFD, 2}, {0x30000, 0x3FFFD, 2},
};

// The columns a name takes on a terminal; a byte that starts no valid
// sequence is shown as one character.
std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = characterBytes(text, i);
    const char32_t c = codePoint(text, i, n);
    int w = 1;
    for (const WidthRange& r : kWidthRanges)
      if (c >= r.first && c <= r.last) w = r.width;
    width += static_cast<std::size_t>(w);
    i += n;
  }
  return width;
}

// Of several names that differ only in case, the one findFile picks.
std::optional<std::string> firstInCase(const std::vector<std::string>& names, std::string_view leaf) {
  std::optional<std::string> best;
  for (const std::string& candidate : names)
    if (equalNoCase(candidate, leaf) && (!best || candidate < *best)) best = candidate;
  return best;
}

// Whether a typed name completes to exactly this file: its base survives the
// cut, and the dialogue's dropping of leading blanks, unchanged.
bool reachable(const std::vector<std::string>& regularFiles, const std::string& file, std::size_t dot,
               std::string_view ext3) {
  const std::string base = file.substr(0, dot);
  if (base.front() == ' ' || !isPlainFileName(base)) return false;
  std::string ext = ".";
  ext += ext3;
  if (addExtension(base, ext) != base + ext) return false;
  // An extension in another case is found only when no other case of the
  // same name comes first.
  return std::string_view(file).substr(dot + 1) == ext3 || firstInCase(regularFiles, file) == file;
}

}  // namespace

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string addExtension(std::string_view typed, std::string_view ext) {
  const std::vector<std::string_view> chars = firstCharacters(typed, kTypedNameLength);
  // Character i (1-based) of the typed name padded with blanks to 14.
  auto character = [&chars](int i) {
    auto k = static_cast<std::size_t>(i - 1);
    return k < chars.size() ? chars[k] : std::string_view(" ");
  };
  int n = 0;
  int limit = kBaseLength;
  for (;;) {
    ++n;
    const std::string_view c = character(n + 1);
    if (c == ":" && n == 1) {
      limit = kBaseLengthWithDrive;
      continue;
    }
    if (c == " " || c == "." || n == limit) break;
  }
  std::string name;
  for (int i = 1; i <= n; ++i) name += character(i);
  name += ext;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool isPlainFileName(std::string_view typed) {
  for (std::string_view c : firstCharacters(typed, kTypedNameLength)) {
    const auto b = static_cast<unsigned char>(c[0]);
    // C0 controls, DEL, and the C1 controls U+0080 to U+009F, in UTF-8 or as
    // the single bytes that 8-bit terminals obey (0x9B is CSI).
    const bool c1 = (c.size() == 2 && b == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0) ||
                    (c.size() == 1 && b >= 0x80 && b < 0xA0);
    if (c == "/" || b < 0x20 || b == 0x7F || c1) return false;
  }
  return true;
}

std::string escapedText(std::string_view text) {
  std::string shown;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && ch != '\\') {
      shown += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(b));
      shown += hex;
    }
  }
  return shown;
}

namespace {
// The name itself if it is there (a regular file, or any entry at all), else
// the one entry of its directory that differs only in case and that a load
// picks (the first in byte order).
std::optional<fs::path> findName(const fs::path& name, bool regularOnly) {
  const std::string leaf = name.filename().string();
  if (leaf.empty()) return std::nullopt;
  std::error_code ec;
  if (regularOnly ? fs::is_regular_file(name, ec) : fs::exists(fs::symlink_status(name, ec))) return name;

  const fs::path directory = name.has_parent_path() ? name.parent_path() : fs::path(".");
  std::optional<std::string> best = firstInCase(entryNames(directory, regularOnly), leaf);
  if (!best) return std::nullopt;
  return name.has_parent_path() ? name.parent_path() / *best : fs::path(*best);
}
}  // namespace

std::optional<fs::path> findFile(const fs::path& name) { return findName(name, true); }

std::optional<fs::path> findEntry(const fs::path& name) { return findName(name, false); }

std::vector<std::string> listFiles(const fs::path& directory, std::string_view ext3) {
  const std::vector<std::string> regularFiles = entryNames(directory, true);
  std::vector<std::string> names;
  for (const std::string& file : regularFiles) {
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;  // no extension, or a hidden file
    if (!equalNoCase(std::string_view(file).substr(dot + 1), ext3)) continue;
    if (!reachable(regularFiles, file, dot, ext3)) continue;  // L could not open it
    names.push_back(file);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return lessNoCase(a, b); });

  std::vector<std::string> lines;
  lines.reserve(names.size());
  for (const std::string& file : names) {
    const std::size_t dot = file.rfind('.');
    std::string line = file.substr(0, dot);
    // Padded by the columns the name takes, so that the extensions line up.
    const std::size_t width = displayWidth(line);
    if (width < static_cast<std::size_t>(kBaseLength)) line.append(static_cast<std::size_t>(kBaseLength) - width, ' ');
    line += ' ';
    line += file.substr(dot + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace zarb
