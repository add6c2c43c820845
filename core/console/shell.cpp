#include "core/console/shell.h"

#include <cstdio>
#include <new>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/circuit/device_list.h"
#include "core/console/circuit_dialog.h"
#include "core/console/editor.h"
#include "core/console/page.h"
#include "core/console/session.h"
#include "core/console/usage.h"
#include "core/console/suite_version.h"

namespace zarb {
namespace {

// The banner's free lines: developer, rights holder and year, copying terms, contact.
constexpr std::string_view kBannerFreeLines[] = {
    " Developed by the Zarb circuit analysis project",
    " Copyright (c) 2026 the Zarb circuit analysis project",
    " ",
    " Free software under the MIT licence: use, copy, change and share it freely.",
    " Please report problems as described in the README file.",
    " ",
};

void showBanner(Session& s) {
  Console& con = s.console;
  con.line(s.profile.versionLine);
  for (std::string_view line : kBannerFreeLines) con.record(line);
  for (std::string_view line : s.profile.purposeLines) con.line(line);
  con.emptyLine();
  con.line("Hit <RETURN> to continue.");
  con.readLine();
}

using GivenOptions = std::vector<std::pair<std::string_view, std::string>>;

// The profile's options among the arguments. Returns the exit status when the
// program is not to run (help, version, a bad argument), or -1. echo is set
// by --echo.
int readArguments(const Profile& profile, int argc, char** argv, GivenOptions& given, bool& echo) {
  auto refuse = [&](const std::string& what) {
    std::fprintf(stderr, "%.*s: %s (try --help)\n", static_cast<int>(profile.binaryName.size()),
                 profile.binaryName.data(), what.c_str());
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usageText(profile).c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts(suiteVersionLine(profile.binaryName).c_str());
      return 0;
    }
    if (arg == "--echo") {
      echo = true;
      continue;
    }
    const ProgramOption* option = nullptr;
    std::optional<std::string> value;
    for (const ProgramOption& o : profile.options) {
      if (arg == o.name) {
        option = &o;
        if (i + 1 < argc) value = argv[++i];
      } else if (arg.starts_with(o.name) && arg.size() > o.name.size() && arg[o.name.size()] == '=') {
        option = &o;
        value = std::string(arg.substr(o.name.size() + 1));
      }
      if (option) break;
    }
    if (!option) return refuse("unknown argument '" + std::string(arg) + "'");
    if (!value || value->empty() || (option->valid && !option->valid(*value)))
      // The option's own --help line says what it takes (for --plot, the kinds).
      return refuse("bad value for " + std::string(option->name) + " " + std::string(option->valueName) + ": " +
                    std::string(option->help));
    given.emplace_back(option->name, *value);
  }
  return -1;
}

// Runs R: an analysis needs a circuit, then clears runAborted before it starts.
void runAnalysis(Session& s, bool& redraw) {
  const Profile& p = s.profile;
  if (!p.runChecksEmptyItself && s.circuit.deviceCount == 0) {
    s.console.line("No circuit in the editor");
    redraw = false;
    return;
  }
  if (p.run == nullptr) return;  // this program's analysis is not built yet
  if (!p.standByText.empty()) s.console.line(p.standByText);
  s.runAborted = false;
  p.run(s);
  redraw = !s.runAborted;
}

// Said under the menu after a command it does not list; the letter only
// when it can be shown as it was typed.
std::string unknownCommandLine(char command) {
  if (command > ' ' && command < 0x7f) return std::string("Unknown command \"") + command + "\" (M prints the menu)";
  return "Unknown command (M prints the menu)";
}

void mainLoop(Session& s) {
  Console& con = s.console;
  const Profile& p = s.profile;
  drawMainMenu(s);
  for (;;) {
    con.prompt(" Enter command (M to print menu) : ");
    std::string answer = con.readLine();
    char command = upcaseChar(answer.empty() ? ' ' : answer[0]);
    bool redraw = true;
    char unknown = 0;
    switch (command) {
      case 'L': loadCircuit(s); redraw = false; break;
      case 'S': saveCircuit(s); redraw = false; break;
      case 'D': listFilesDialog(s, p.circuitKind().ext3()); redraw = false; break;
      case 'E': circuitEditor(s); break;
      case 'R': runAnalysis(s, redraw); break;
      case 'X': s.exitRequested = true; break;
      case 'M':
      case ' ': break;
      default: {
        bool known = false;
        for (const MenuCommand& extra : p.extraCommands) {
          if (extra.key != command) continue;
          known = true;
          s.runAborted = false;
          extra.action(s);
          redraw = extra.after == AfterCommand::Redraw ||
                   (extra.after == AfterCommand::RedrawUnlessAborted && !s.runAborted);
        }
        if (!known) unknown = command;
        break;
      }
    }
    if (!redraw) continue;
    con.setTextMode();
    if (s.exitRequested) return;
    showPage(s, p.menu);
    // The menu is redrawn as for M; under it, why.
    if (unknown) con.line(unknownCommandLine(unknown));
  }
}

}  // namespace

void drawMainMenu(Session& s) {
  s.console.setTextMode();
  showPage(s, s.profile.menu);
}

namespace {
int runSession(const Profile& profile, Console& console, GivenOptions given) {
  // The working storage is allocated once, before anything is shown.
  std::unique_ptr<Session> session(new (std::nothrow) Session(profile, console));
  if (session && profile.allocateStorage) {
    session->storage = profile.allocateStorage();
    if (!session->storage) session.reset();
  }
  if (session && profile.allocatePlotStorage) {
    session->plotTables = profile.allocatePlotStorage();
    if (!session->plotTables) session.reset();
  }
  if (!session) {
    console.line("Not enough memory for this program.");
    return 1;
  }

  Session& s = *session;
  s.options = std::move(given);
  clearCircuit(s.circuit);
  if (profile.startUp) profile.startUp(s);
  s.console.setTextMode();
  showBanner(s);
  mainLoop(s);
  return 0;
}
}  // namespace

int runProgram(const Profile& profile, int argc, char** argv) {
  GivenOptions given;
  bool echo = false;
  if (int status = readArguments(profile, argc, argv, given, echo); status >= 0) return status;

  // Output goes out in large blocks (the console flushes it before every read
  // and pause). A terminal's input is not buffered by the stream, so that the
  // console knows what is waiting to be read (see queryTerminal).
  std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
  if (isatty(STDIN_FILENO)) std::setvbuf(stdin, nullptr, _IONBF, 0);
  // A terminal fed from a pipe shows the answers as if typed; --echo does so
  // in plain mode, where the output otherwise holds the prompts alone.
  ConsoleMode mode = Console::modeForStdout();
  Console console(stdin, stdout, mode, mode == ConsoleMode::Terminal ? !isatty(STDIN_FILENO) : echo);
  return runSession(profile, console, std::move(given));
}

int runOnConsole(const Profile& profile, Console& console) { return runSession(profile, console, {}); }

}  // namespace zarb
