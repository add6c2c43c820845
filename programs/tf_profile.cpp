// ZARBTF: transfer-function analysis.
#include "core/console/circuit_dialog.h"
#include "core/console/editor.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "programs/plot_program_menu.h"
#include "programs/profiles.h"
#include "programs/reactive_wording.h"
#include "tf/tf_run.h"
#include "tf/tf_storage.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain the transfer function of a linear circuit.",
    "",
    "The circuit may contain loops of capacitors and voltage sources and cutsets",
    "of inductors and current sources.",
    "The magnitude and phase frequency responses of the circuit and the poles and",
    "zeros of the transfer function may be obtained using this program.",
};

// The "points" line is written anew by pageLine at each drawing, so it shows the current number.
constexpr PageItem kMenuHead[] = {
    plainLine("       TRANSFER FUNCTION ANALYSIS"),
    kEmptyLine,
    customLine("points"),
    kEmptyLine,
    plainLine("Main circuit options : "),
};
constexpr PageItem kMenuTail[] = {
    kEmptyLine,
    plainLine("Additional plotting options :"),
    plainLine("1  =  Change the number of points to be plotted"),
    plainLine("2  =  Plot previously saved data"),
    plainLine("3  =  Directory of plotted data files"),
    kEmptyLine,
};
// Three blocks drawn in this order. The middle one is shared with the transient program, so an
// edit to it changes both menus.
constexpr std::span<const PageItem> kMenu[] = {kMenuHead, kPlotProgramCircuitOptions, kMenuTail};

// Main menu 1: the number of points of the frequency-response plots.
void changePointsPlotted(Session& s) {
  // The range stands twice, in the prompt and in the arguments; change both together. The upper
  // bound of 200 also fits the I3 field in which pageLine prints it.
  s.pointsPlotted = s.console.readIntegerInRange(" Enter integer between 10 and 200 : ", 10, 200);
}

// A menu handler takes only the session, so this wrapper supplies the file type. The transient
// program passes "PTR" in the same place, which keeps the two lists of plot files apart.
void listPlotFiles(Session& s) { listFilesDialog(s, "PTF"); }

// The keys must agree with the numbers printed in kMenuTail. Key 1 asks for a redraw because the
// menu page itself shows the number it changes; the directory leaves the page alone and asks only
// for the prompt.
constexpr MenuCommand kExtraCommands[] = {
    {'1', changePointsPlotted, AfterCommand::Redraw},
    {'2', plotSavedFrequencyData, AfterCommand::RedrawUnlessAborted},
    {'3', listPlotFiles, AfterCommand::Prompt},
};

constexpr PageItem kEditorStatus[] = {customLine("output"), kEmptyLine};

constexpr EditorCommand kEditorCommands[] = {{'S', "S = Select new output device", selectOutput}};

// There are fifteen codes, an odd number, so RES stands beside an empty string to fill its pair.
constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"RES", ""}, {"CAP", "IND"}, {"NUL", "NOR"}, {"OCR", "SCR"}, {"IOA", "NOA"}, {"VVS", "VCS"}, {"CVS", "CCS"},
};

// The second line names the editor key S by hand; it must change with kEditorCommands.
constexpr PageItem kHelpExtraLines[] = {
    plainLine("* Inputs : Only one permitted, VS or CS"),
    plainLine("* Outputs: Select any device (except VCS or CCS) using \"S\" editor menu command"),
};

// Answers "output" from kEditorStatus, "points" from kMenuHead, and "count". An unknown id prints
// nothing, so a misspelt id shows up as a missing line rather than an error.
void pageLine(Session& s, std::string_view id) {
  Console& con = s.console;
  if (id == "count") {
    // The 1X gives the leading blank that the other two programs with a literal text put inside
    // the string.
    con.print("(1X,A,I2,A)", {"Currently there are ", static_cast<long long>(s.circuit.deviceCount),
                              " devices in the editor, maximum of 40 allowed"});
  } else if (id == "output") {
    const OutputSelection& out = s.circuit.output;
    // Only kind 2 is a current; any other value is worded as a voltage. Kind 2 with device 12
    // gives " OUTPUT : Current through device # 12".
    con.print("(A,I2)", {out.outputKind == 2 ? " OUTPUT : Current through device # " : " OUTPUT : Voltage across device # ",
                         static_cast<long long>(out.outputDevice)});
  } else if (id == "points") {
    con.print("(1X, 'Number of points plotted : ', I3)", {static_cast<long long>(s.pointsPlotted)});
  }
}

// The menu prints this number, so it needs a value before the first page is drawn. 100 lies within
// the 10 to 200 that changePointsPlotted accepts.
void startUp(Session& s) { s.pointsPlotted = 100; }

// A tied nullor is named, each in its own message; a singular system or state
// model is one the program could not solve.
constexpr RunWording kRunWording = reactiveWording({
    .tooManyStates = statusLine("The order of the network is too large."),
    .networkTooLarge = statusLine("The equivalent network is too large."),
    .noratorNodesSame = statusLines("This network is not solvable. Both", "nodes of a norator are the same."),
    .nullatorNodesSame = statusLines("This network is not solvable. Both", "nodes of a nullator are the same."),
    .nullorsTied = kUnsaid,
    .tooManyVariables = statusLine("The network is too large for this program."),
    .singular = statusLine("Could not solve system", true),
});

// Besides the tables, a plotting program supplies allocatePlotStorage and its own run wording. The
// wording is held by pointer, so kRunWording must remain an object of static storage. startUp
// provides the number of points that pageLine reads.
const Profile kProfile{
    .program = Program::TF,
    .binaryName = "zarbtf",
    .versionLine = "ZARBTF - Version 1.01",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = kExtraCommands,
    .run = runTransferAnalysis,
    .runChecksEmptyItself = false,
    .standByText = "Please stand by ...",
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 40 ",
    .echoInvalidCode = false,
    .editorTitleFormat = "(29X,A)",
    .editorStatus = kEditorStatus,
    .editorCommands = kEditorCommands,
    .editorReadsFirstCharacter = false,
    .deleteConfirmsOnLeadingY = false,
    .afterDeleteList = nullptr,
    .helpDevices = kHelpDevices,
    .helpLimitsLine = plainLine("* 40 = device # limit, 25 = node # limit"),
    .helpConsecutiveNodes = "must be nodes 0 thru N-1",
    .helpControllingDevices = "VS,CS,RES,CAP,IND,NOR,SCR or OCR",
    .helpExtraLines = kHelpExtraLines,
    .helpPromptRow = 24,
    .pageHook = pageLine,
    .allocateStorage = allocateTfStorage,
    .startUp = startUp,
    .options = plotProgramOptions(),
    .allocatePlotStorage = allocatePlotStorage,
    .runWording = &kRunWording,
};

}  // namespace

// Returns the one shared profile, not a copy; it is const, so what changes during a run, such as
// the number of points, is kept in the Session.
const Profile& tfProfile() { return kProfile; }

}  // namespace zarb
