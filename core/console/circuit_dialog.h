// The file dialogues of the main menu and the listing files: file names with
// the program's extension, the replace question, saving, loading and listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {

class Console;
struct Session;

// Prints the prompt and reads a file name of up to 14 characters until one is
// given, then completes it with the extension. Leading blanks are ignored; a
// name holding "/" or a control character gets a one-line message and is
// asked again. typed, if given, receives the name as typed (without its
// leading and trailing blanks), for noteNameWritten.
std::string askFileName(Console& con, std::string_view promptRecord, std::string_view extension,
                        std::string* typed = nullptr);

// After a save: when the file written is not the name typed (with or without
// the extension, in any case), one line says which file it is ("a b" writes
// a.CDC). pause keeps the line in view at a terminal when the screen is
// cleared next.
void noteNameWritten(Console& con, std::string_view typed, std::string_view extension, const std::string& written,
                     bool pause = false);

// The path of whatever exists under the completed name (case-insensitively
// within its folder; a link, folder or device node too), if anything does.
std::optional<std::string> existingFile(const std::string& completedName);

// " Old version NAME will be replaced. Are you sure (Y/N) ? " (or " Old file ").
void askReplace(Console& con, std::string_view oldWord, const std::string& completedName);

// Writes text records (each shown from its second character, one per line) to
// a listing file, keeping any old file intact on failure. Prints one line and
// returns false when the file cannot be written.
bool writeListingFile(Console& con, const std::string& path, const std::vector<std::string>& records);

void saveCircuit(Session& session);
void loadCircuit(Session& session);
void listFilesDialog(Session& session, std::string_view ext3);

}  // namespace zarb
