// A program's profile: one constant record holding everything in which the four
// programs differ (names, banner, menus, extensions, limits, message texts,
// editor and help pages) and the hooks for the commands that only some of them
// have. Shared code reads the profile; it never asks which program it is.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/circuit/device_catalog.h"
#include "core/circuit/program_circuits.h"
#include "core/console/run_messages.h"

namespace zarb {

struct Session;

// The working tables of a program's analysis, allocated once at start-up.
struct AnalysisStorage {
  virtual ~AnalysisStorage() = default;
};

// What the main loop does after a command.
enum class AfterCommand { Prompt, Redraw, RedrawUnlessAborted };

struct MenuCommand {
  char key;
  void (*action)(Session&);
  AfterCommand after;
};

// An editor command of some programs, with its line on the editor page.
struct EditorCommand {
  char key;
  std::string_view menuLine;
  void (*action)(Session&);
};

// One line of a page (main menu, editor page, help page): a text as it stands
// (written as a record, so a blank is put before it), a text put through a
// one-item format such as "(15X,A)", or a line that the program draws itself
// from its state (its pageHook, by id).
enum class PageLine { Plain, Formatted, Custom };

struct PageItem {
  PageLine kind = PageLine::Plain;
  std::string_view text;    // Plain: the text; Formatted: the item; Custom: the id
  std::string_view format;  // Formatted: the format applied to text
};

constexpr PageItem plainLine(std::string_view text) { return {PageLine::Plain, text, {}}; }
constexpr PageItem formattedLine(std::string_view format, std::string_view text) {
  return {PageLine::Formatted, text, format};
}
constexpr PageItem customLine(std::string_view id) { return {PageLine::Custom, id, {}}; }
inline constexpr PageItem kEmptyLine = plainLine("");

// Help page: device pairs shown in two columns (the second column starts at the
// 42nd character of the record), then the fixed lines.
struct HelpPair {
  std::string_view left;   // code, e.g. "VS "
  std::string_view right;  // code, or empty for a line with one device
};

// A command-line option beyond --help and --version that only some programs
// take. Its value follows as --name=VALUE or as the next argument.
struct ProgramOption {
  std::string_view name;       // "--png"
  std::string_view valueName;  // "DIR", shown by --help
  std::string_view help;       // the rest of its --help line
  bool (*valid)(std::string_view value);  // nullptr: any value that is not empty
};

struct Profile {
  Program program;
  std::string_view binaryName;   // "zarbdc"
  std::string_view versionLine;  // "ZARBDC - Version 1.00"
  std::span<const std::string_view> purposeLines;  // banner texts after the four free lines

  // Main menu, from the top of a cleared screen: its parts, one after the other.
  std::span<const std::span<const PageItem>> menu;
  std::span<const MenuCommand> extraCommands;
  void (*run)(Session&);            // R
  bool runChecksEmptyItself;        // the DC run reports an empty circuit itself
  std::string_view standByText;     // printed before an analysis starts

  // The extension of its circuit files and the limits of its circuits.
  const ProgramCircuit& circuitKind() const { return programCircuit(program); }
  std::string_view nodeLimitMessage;  // records, with their carriage-control blank
  std::string_view contLimitMessage;
  bool echoInvalidCode;  // print a rejected code on a line of its own

  // Editor page: the title through this format, the device count line (the
  // pageHook's "count"), the status lines, then M, A, the extra commands, D, X.
  std::string_view editorTitleFormat;
  std::span<const PageItem> editorStatus;
  std::span<const EditorCommand> editorCommands;
  bool editorReadsFirstCharacter;  // else the command is the letter alone in a two-character answer
  bool deleteConfirmsOnLeadingY;   // else "Y" alone confirms
  void (*afterDeleteList)(Session&);  // extra reset after the circuit is emptied, or nullptr

  // Help page: the device pairs, the commands, the limits line, the rules of a
  // circuit with the program's wording, then its extra lines.
  std::span<const HelpPair> helpDevices;
  PageItem helpLimitsLine;
  std::string_view helpConsecutiveNodes;    // "must be nodes 0 thru N-1"
  std::string_view helpControllingDevices;  // "VS,CS,RES,NOR,SCR or OCR"
  std::span<const PageItem> helpExtraLines;
  int helpPromptRow;

  // Lines of a page drawn by the program itself (Custom page items).
  void (*pageHook)(Session&, std::string_view id);

  // The analysis working storage; nullptr from the hook means allocation failed.
  std::unique_ptr<AnalysisStorage> (*allocateStorage)();
  void (*startUp)(Session&);  // program defaults set at start-up, or nullptr

  // The plotting programs: their command-line options and the plot tables
  // (nullptr from the hook means allocation failed).
  std::span<const ProgramOption> options = {};
  std::unique_ptr<AnalysisStorage> (*allocatePlotStorage)() = nullptr;
  // Lines --help adds after its paragraph on the dialogue (a command the
  // specified menu does not list), or empty.
  std::string_view usageNote = {};

  // The wording of the statuses of its analysis runs (the reactive programs).
  const RunWording* runWording = nullptr;
};

}  // namespace zarb
