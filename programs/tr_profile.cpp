// ZARBTR: transient analysis.
#include "core/console/circuit_dialog.h"
#include "core/console/editor.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "programs/plot_program_menu.h"
#include "programs/profiles.h"
#include "programs/reactive_wording.h"
#include "tr/input_dialog.h"
#include "tr/transient_run.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain the transient response of a linear",
    "network.",
};

constexpr PageItem kMenuHead[] = {
    plainLine("           TRANSIENT ANALYSIS"),
    kEmptyLine,
    plainLine("Main circuit options"),
};
// Here 1 plots saved data and 2 lists the files; in the transfer-function menu these are 2 and 3,
// since 1 sets the number of points there. This menu offers no such key.
constexpr PageItem kMenuTail[] = {
    kEmptyLine,
    plainLine("Additional plotting options"),
    plainLine("1  =  Plot previously saved data"),
    plainLine("2  =  Directory of plot data files"),
    kEmptyLine,
};
constexpr std::span<const PageItem> kMenu[] = {kMenuHead, kPlotProgramCircuitOptions, kMenuTail};

void listPlotFiles(Session& s) { listFilesDialog(s, "PTR"); }

// Keys and order must match the numbers in kMenuTail. Plotting takes over the screen, hence the
// redraw unless it was aborted; the directory returns to the prompt.
constexpr MenuCommand kExtraCommands[] = {
    {'1', plotSavedTimeData, AfterCommand::RedrawUnlessAborted},
    {'2', listPlotFiles, AfterCommand::Prompt},
};

// Two live lines, input above output, each resolved by its id in pageLine.
constexpr PageItem kEditorStatus[] = {customLine("input"), customLine("output"), kEmptyLine};

constexpr EditorCommand kEditorCommands[] = {
    {'I', "I = Select new input function", selectInput},
    {'O', "O = Select new output device", selectOutput},
};

constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"RES", "IOA"}, {"CAP", "IND"}, {"NUL", "NOR"}, {"OCR", "SCR"}, {"VVS", "VCS"}, {"CVS", "CCS"},
};

constexpr PageItem kHelpExtraLines[] = {
    plainLine("* Inputs : Only one permitted, VS or CS"),
    plainLine("* Select input time function using the \"I\" editor menu command"),
    plainLine("* Outputs: Select any device (except VCS or CCS) using \"O\" editor menu command"),
};

// Only "count" is worded here. "input" and "output" are passed on to showInput and showOutput, so
// the wording of the editor's status lines is changed there.
void pageLine(Session& s, std::string_view id) {
  if (id == "count")
    s.console.print("(1X,A,I2,A)", {"Currently there are ", static_cast<long long>(s.circuit.deviceCount),
                                    " devices in the editor, maximum of 40 allowed"});
  else if (id == "input")
    showInput(s);
  else if (id == "output")
    showOutput(s);
}

void startUp(Session& s) {
  s.pointsPlotted = 200;
  s.iterationCount = 1;
  setUnitImpulse(s.input);
}

// Runs as afterDeleteList: once the device list is deleted, the input function goes back to the
// unit impulse of startUp. The number of points and the iteration count are left as they are.
void resetInput(Session& s) { setUnitImpulse(s.input); }

// Tied nullors and a singular system are one message, with its causes.
constexpr RunWording kRunWording = reactiveWording({
    .tooManyStates = statusLine("Too many reactive elements"),
    .networkTooLarge = statusLine("Modeled network is too large"),
    .noratorNodesSame = kUnsaid,
    .nullatorNodesSame = kUnsaid,
    .nullorsTied = statusLine("No solution found", true),
    .tooManyVariables = statusLine("Program node capcity exceeded "),
    .singular = statusLine("No solution found", true),
});

// Differs from the other three profiles in four settings: it echoes an invalid code, the editor
// reads the first character, a leading Y confirms a deletion, and afterDeleteList is set. These
// belong to this program's dialogue, so do not level them with the others. As in the
// transfer-function profile, kRunWording is held by pointer and must keep static storage.
const Profile kProfile{
    .program = Program::TR,
    .binaryName = "zarbtr",
    .versionLine = "ZARBTF - Version 1.00",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = kExtraCommands,
    .run = transientMenu,
    .runChecksEmptyItself = false,
    .standByText = "Please stand by ...",
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 40 ",
    .echoInvalidCode = true,
    .editorTitleFormat = "(29X,A)",
    .editorStatus = kEditorStatus,
    .editorCommands = kEditorCommands,
    .editorReadsFirstCharacter = true,
    .deleteConfirmsOnLeadingY = true,
    .afterDeleteList = resetInput,
    .helpDevices = kHelpDevices,
    .helpLimitsLine = plainLine("* 40 = device # limit, 25 = node # limit"),
    .helpConsecutiveNodes = "must be nodes 0 thru N-1",
    .helpControllingDevices = "VS,CS,RES,CAP,IND,NOR,SCR or OCR",
    .helpExtraLines = kHelpExtraLines,
    .helpPromptRow = 24,
    .pageHook = pageLine,
    .allocateStorage = allocateTransientStorage,
    .startUp = startUp,
    .options = plotProgramOptions(),
    .allocatePlotStorage = allocatePlotStorage,
    .runWording = &kRunWording,
};

}  // namespace

// Hands out the single static profile by reference; it stays valid for the whole run.
const Profile& trProfile() { return kProfile; }

}  // namespace zarb
