// ZARBDC: DC analysis.
#include "core/console/session.h"
#include "dc/dc_run.h"
#include "programs/profiles.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain the steady state response of a linear",
    "circuit excited by constant voltage and current sources.",
};

constexpr PageItem kMenu[] = {
    plainLine("           DC ANALYSIS"),
    kEmptyLine,
    plainLine("L = LOAD circuit from disk to editor"),
    plainLine("S = SAVE circuit in the editor on the disk"),
    plainLine("D = DIRECTORY of circuit files"),
    plainLine("E = EDIT the editor"),
    plainLine("R = RUN the analysis routine"),
    plainLine("X = EXIT the program"),
    kEmptyLine,
};

constexpr PageItem kEditorPage[] = {
    formattedLine("(15X,A)", "E D I T O R"),
    kEmptyLine,
    customLine("count"),
    kEmptyLine,
    plainLine("M = Modify the existing list [Default]"),
    plainLine("A = Add to list"),
    plainLine("D = Delete list "),
    plainLine("X = Exit the editor "),
    kEmptyLine,
};

constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"NUL", "NOR"}, {"OCR", "SCR"}, {"IOA", "RES"}, {"VVS", "VCS"}, {"CVS", "CCS"},
};

constexpr PageItem kHelpLines[] = {
    plainLine("* 40 = device # limit, 30 = node # limit"),
    plainLine("* \"From node\" is the same \"+ node\", \"To node\" is the same as \"- node\""),
    plainLine("* Voltages: \"From node\" - \"To node\", Currents: from \"+ node\" to \"- node\""),
    plainLine("* The circuit must contain a ground node (labeled 0)"),
    plainLine("* Node numbers must be consecutive. If there is node N, must be nodes 0 thru N-1"),
    plainLine("* Only one controlled source per controlling device. Controlling devices for"),
    plainLine("  controlled sources: VS,CS,RES,NOR,SCR or OCR"),
};

void pageLine(Session& s, std::string_view id) {
  if (id == "count")
    s.console.print("(' Currently there are ', I2,' devices in the'               ,' editor maximum of 40 allowed')",
                    {static_cast<long long>(s.circuit.deviceCount)});
}

const Profile kProfile{
    .program = Program::DC,
    .binaryName = "zarbdc",
    .versionLine = "ZARBDC - Version 1.00",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = {},
    .run = runDC,
    .runChecksEmptyItself = true,
    .standByText = {},
    .circuitExtension = ".CDC",
    .circuitExt3 = "CDC",
    .limits = {.deviceLimit = 40, .nodeLimit = 30, .contDeviceLimit = 40},
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 40",
    .echoInvalidCode = false,
    .editorPage = kEditorPage,
    .editorCommands = {},
    .editorReadsFirstCharacter = false,
    .deleteConfirmsOnLeadingY = false,
    .afterDeleteList = nullptr,
    .helpDevices = kHelpDevices,
    .helpLines = kHelpLines,
    .helpPromptRow = 23,
    .pageHook = pageLine,
    .allocateStorage = allocateDcStorage,
    .startUp = nullptr,
};

}  // namespace

const Profile& dcProfile() { return kProfile; }

}  // namespace zarb
