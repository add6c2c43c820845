// File names of the suite: completing a typed name with the program's
// extension, finding the file a completed name means, and the directory
// listing of one extension.
//
// Names are typed in the old short form (8-character base), and the file
// system may be case-sensitive, so a completed name is matched without
// regard to case within its directory; an exact match wins. New files are
// created with the name exactly as completed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

inline constexpr std::size_t kTypedNameLength = 14;  // FORMAT (A14)
inline constexpr int kBaseLength = 8;
inline constexpr int kBaseLengthWithDrive = 10;  // "A:" and 8 characters

// Completes a typed name (only its first 14 characters count) with ext (".CDC"):
// the base runs from the first character up to a blank or a point, at most 8
// characters, or 10 when the second character is a drive colon. The first
// character always belongs to the base, so an empty answer gives " " + ext;
// a dialogue that does not want that asks again. Trailing padding is not
// returned. Characters are counted as UTF-8 sequences, so a cut never splits
// one; a byte that starts no valid sequence counts as one character.
std::string addExtension(std::string_view typed, std::string_view ext);

// Whether two names are equal without regard to the case of ASCII letters.
bool equalNoCase(std::string_view a, std::string_view b);

// Files live in the folder the program runs in: a typed name whose first 14
// characters hold a "/" or a control character (NUL, DEL and the C1 controls
// included) names no file there.
bool isPlainFileName(std::string_view typed);

// A text from a file or a typed line as it may be shown on the console: "\"
// and every byte outside printable ASCII are written as \xNN.
std::string escapedText(std::string_view text);

// The file on disk that a completed name (perhaps with a directory part)
// means: the name itself if it is a regular file, otherwise the regular file
// of its directory whose name differs only in case (the first in sorted order
// if there are several), otherwise nothing.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& name);

// As findFile, for anything a save would meet under that name: any directory
// entry (a symbolic link, even a dangling one, a folder, a device node), so
// that a save never takes such a name for free.
std::optional<std::filesystem::path> findEntry(const std::filesystem::path& name);

// The regular files of directory whose extension is ext3 ("CDC") in any case
// and that a typed name can reach (findFile of a completed name gives them),
// sorted by name without regard to case, each as the name padded with blanks
// to 8 columns of a terminal (a letter such as "é" takes one, a wide one such
// as "電" two), one blank and the extension as it is on disk. Empty when there is none (the dialogue then says so) or the
// directory cannot be read.
std::vector<std::string> listFiles(const std::filesystem::path& directory, std::string_view ext3);

}  // namespace zarb
