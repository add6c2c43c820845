/*
 * Carries circuits between the session and disk, and supplies the naming, replacing and listing
 * steps used on the way. Saving asks for a name, settles the replace question, encodes in memory
 * and only then writes; loading finds the file, reads it whole and decodes into copies. Both work
 * on the Session, whose circuit, input and circuitName change only after the file step has
 * succeeded, so an early return leaves them as they were.
 */
#include "core/console/circuit_dialog.h"

#include "core/circuit/circuit_file.h"
#include "core/circuit/disk_file.h"
#include "core/circuit/file_names.h"
#include "core/console/session.h"

namespace zarb {
namespace {

constexpr std::string_view kNameRefused = "A file name cannot hold \"/\" or control characters";

void devicesLine(Console& con, int count, std::string_view what) {
  con.print("(1X,I2,A)", {static_cast<long long>(count), what});
}

}  // namespace

std::string askFileName(Console& con, std::string_view promptRecord, std::string_view extension,
                        std::string* typedName) {
  // The loop cannot spin at the end of input: Console::readLine then ends the program instead of
  // returning.
  for (;;) {
    con.prompt(promptRecord);
    std::string line = con.readLine();
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;  // an empty name asks again
    std::string_view typed = std::string_view(line).substr(start);
    if (!isPlainFileName(typed)) {
      con.line(kNameRefused);
      continue;
    }
    // The check for a blank line above ensures that a last non-blank character exists here. The
    // copy is needed because typed views line, which dies with this pass.
    if (typedName) *typedName = typed.substr(0, typed.find_last_not_of(' ') + 1);
    return addExtension(typed, extension);
  }
}

void noteNameWritten(Console& con, std::string_view typed, std::string_view extension, const std::string& written,
                     bool pause) {
  const std::string withExtension = std::string(typed) + std::string(extension);
  // With ".CDC", typing "a" and writing "A.CDC" stays quiet; typing "a b" and writing "a.CDC"
  // matches neither form and is reported.
  if (equalNoCase(written, typed) || equalNoCase(written, withExtension)) return;
  con.line("Saved as " + written + " (names end at a blank or point, 8 characters at most)");
  if (pause) con.pauseToRead();
}

std::optional<std::string> existingFile(const std::string& completedName) {
  if (std::optional<std::filesystem::path> found = findEntry(completedName)) return found->string();
  return std::nullopt;
}

void askReplace(Console& con, std::string_view oldWord, const std::string& completedName) {
  std::string padded = completedName;
  // Short names are padded with blanks to a fixed width; longer ones are never cut.
  if (padded.size() < kTypedNameLength) padded.resize(kTypedNameLength, ' ');
  con.print("(A,A,A,\\)", {oldWord, padded, " will be replaced. Are you sure (Y/N) ? "});
}

bool writeListingFile(Console& con, const std::string& path, const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& rec : records) {
    // The size test also protects append, which throws when its start position 1 lies beyond an
    // empty record. Such a record becomes an empty line.
    if (rec.size() > 1) text.append(rec, 1);
    text += '\n';
  }
  FileWriteResult result = writeFileAtomic(path, text);
  if (!result.ok()) con.line("Cannot write " + path + ": " + result.reason);
  return result.ok();
}

void saveCircuit(Session& s) {
  Console& con = s.console;
  if (s.circuit.deviceCount == 0) {
    con.line("No circuit to be saved");
    return;
  }
  std::string typed;
  std::string name = askFileName(con, " Enter file name : ", s.profile.circuitKind().extension, &typed);
  std::string target = name;
  if (std::optional<std::string> existing = existingFile(name)) {
    // Ask nothing about a file that could not be replaced anyway.
    if (FileWriteResult allowed = checkReplaceable(*existing); !allowed.ok()) {
      con.line("Cannot save " + name + ": " + allowed.reason);
      return;
    }
    askReplace(con, " Old version ", name);
    std::string answer = con.readText(2);
    // Both columns are compared, so the Y must be followed by a blank; anything else leaves the
    // old file alone.
    if (answer != "Y " && answer != "y ") return;
    // Writing goes to the entry that was found, whose spelling may differ in case from the
    // completed name.
    target = *existing;
  }
  RecordBytes bytes;
  // Encoding comes before any write, so a circuit that cannot be encoded leaves the disk
  // untouched.
  CircuitFileStatus status = encodeCircuit(s.profile.program, s.circuit, s.input, bytes);
  if (status != CircuitFileStatus::Ok) {
    con.line("Cannot save " + name + ": " + std::string(describe(status)));
    return;
  }
  FileWriteResult written = writeFileAtomic(target, bytes);
  if (!written.ok()) {
    con.line("Cannot save " + name + ": " + written.reason);
    return;
  }
  s.circuitName = name;
  devicesLine(con, s.circuit.deviceCount, " Devices saved");
  noteNameWritten(con, typed, s.profile.circuitKind().extension, target);
}

void loadCircuit(Session& s) {
  Console& con = s.console;
  std::string name = askFileName(con, " Enter file name : ", s.profile.circuitKind().extension);
  std::optional<std::filesystem::path> existing = findFile(name);  // only a regular file can be a circuit
  if (!existing) {
    con.line("No file found");
    return;
  }
  FileReadResult file = readWholeFile(*existing);
  if (!file.ok()) {
    con.line("Cannot load " + name + ": " + file.reason);
    return;
  }
  // Only a complete, valid file replaces the circuit in the editor.
  DeviceList scratch = s.circuit;
  // Starting from the session's values means that whatever the decoder leaves unset keeps its
  // present value.
  InputFunction scratchInput = s.input;
  RefusedDevice refused;
  CircuitFileStatus status = decodeCircuit(s.profile.program, file.bytes, scratch, scratchInput, &refused);
  if (status != CircuitFileStatus::Ok) {
    con.line("Cannot load " + name + ": " + describe(status, refused));
    return;
  }
  // Circuit, input and name are taken over together, past the last point of failure, so they
  // always describe the same file.
  s.circuit = scratch;
  s.input = scratchInput;
  s.circuitName = name;
  devicesLine(con, s.circuit.deviceCount, " Devices loaded");
}

void listFilesDialog(Session& s, std::string_view ext3) {
  std::vector<std::string> names = listFiles(".", ext3);
  if (names.empty()) {
    s.console.put("File not found.\n");
    return;
  }
  // Unlike line, put adds no newline, so each name brings its own.
  for (const std::string& n : names) s.console.put(n + "\n");
}

}  // namespace zarb
