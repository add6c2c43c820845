// ZARBTR: transient analysis.
#include "core/console/circuit_dialog.h"
#include "core/console/editor.h"
#include "core/console/session.h"
#include "programs/profiles.h"
#include "tr/input_dialog.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain the transient response of a linear",
    "network.",
};

constexpr PageItem kMenu[] = {
    plainLine("           TRANSIENT ANALYSIS"),
    kEmptyLine,
    plainLine("Main circuit options"),
    plainLine("L  =  LOAD  circuit from disk to editor"),
    plainLine("S  =  SAVE  circuit in the editor on the disk"),
    plainLine("D  =  DIRECTORY of circuit files"),
    plainLine("E  =  EDIT  the editor (Use to build circuit)"),
    plainLine("R  =  RUN   the analysis routine"),
    plainLine("X  =  EXIT  the program "),
    kEmptyLine,
    plainLine("Additional plotting options"),
    plainLine("1  =  Plot previously saved data"),
    plainLine("2  =  Directory of plot data files"),
    kEmptyLine,
};

void listPlotFiles(Session& s) { listFilesDialog(s, "PTR"); }

constexpr MenuCommand kExtraCommands[] = {{'2', listPlotFiles, AfterCommand::Prompt}};

constexpr PageItem kEditorPage[] = {
    formattedLine("(29X,A)", "E D I T O R"),
    kEmptyLine,
    customLine("count"),
    kEmptyLine,
    customLine("input"),
    customLine("output"),
    kEmptyLine,
    plainLine("M = Modify the existing list [Default]"),
    plainLine("A = Add to list"),
    plainLine("I = Select new input function"),
    plainLine("O = Select new output device"),
    plainLine("D = Delete list "),
    plainLine("X = Exit the editor "),
    kEmptyLine,
};

constexpr EditorCommand kEditorCommands[] = {{'I', selectInput}, {'O', selectOutput}};

constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"RES", "IOA"}, {"CAP", "IND"}, {"NUL", "NOR"}, {"OCR", "SCR"}, {"VVS", "VCS"}, {"CVS", "CCS"},
};

constexpr PageItem kHelpLines[] = {
    plainLine("* 40 = device # limit, 25 = node # limit"),
    plainLine("* \"From node\" is the same \"+ node\", \"To node\" is the same as \"- node\""),
    plainLine("* Voltages: \"From node\" - \"To node\", Currents: from \"+ node\" to \"- node\""),
    plainLine("* The circuit must contain a ground node (labeled 0)"),
    plainLine("* Node numbers must be consecutive. If there is node N, must be nodes 0 thru N-1"),
    plainLine("* Only one controlled source per controlling device. Controlling devices for"),
    plainLine("  controlled sources: VS,CS,RES,CAP,IND,NOR,SCR or OCR"),
    plainLine("* Inputs : Only one permitted, VS or CS"),
    plainLine("* Select input time function using the \"I\" editor menu command"),
    plainLine("* Outputs: Select any device (except VCS or CCS) using \"O\" editor menu command"),
};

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

void resetInput(Session& s) { setUnitImpulse(s.input); }

const Profile kProfile{
    .program = Program::TR,
    .binaryName = "zarbtr",
    .versionLine = "ZARBTF - Version 1.00",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = kExtraCommands,
    .run = nullptr,
    .runChecksEmptyItself = false,
    .standByText = "Please stand by ...",
    .circuitExtension = ".CTR",
    .circuitExt3 = "CTR",
    .limits = {.deviceLimit = 40, .nodeLimit = 30, .contDeviceLimit = 40},
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 40 ",
    .echoInvalidCode = true,
    .editorPage = kEditorPage,
    .editorCommands = kEditorCommands,
    .editorReadsFirstCharacter = true,
    .deleteConfirmsOnLeadingY = true,
    .afterDeleteList = resetInput,
    .helpDevices = kHelpDevices,
    .helpLines = kHelpLines,
    .helpPromptRow = 24,
    .pageHook = pageLine,
    .allocateStorage = nullptr,
    .startUp = startUp,
};

}  // namespace

const Profile& trProfile() { return kProfile; }

}  // namespace zarb
