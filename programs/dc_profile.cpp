// ZARBDC: DC analysis.
#include "core/console/network_run.h"
#include "core/console/session.h"
#include "core/console/table_export.h"
#include "dc/dc_formulas.h"
#include "dc/dc_run.h"
#include "programs/profiles.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain the steady state response of a linear",
    "circuit excited by constant voltage and current sources.",
};

// Text only: a letter added here does nothing by itself. Keys that belong to this program alone
// get their handler in kExtraCommands.
constexpr PageItem kMenuLines[] = {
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
constexpr std::span<const PageItem> kMenu[] = {kMenuLines};

// F: the results as formulas in the element symbols (not in the menu, whose
// lines stay as they are; --help and the manual name it).
constexpr MenuCommand kExtraCommands[] = {{'F', showDcFormulas, AfterCommand::RedrawUnlessAborted}};

// Two codes to a help row. Codes of two letters carry a trailing blank, so that each is three
// characters wide.
constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"NUL", "NOR"}, {"OCR", "SCR"}, {"IOA", "RES"}, {"VVS", "VCS"}, {"CVS", "CCS"},
};

// Knows the single id "count"; any other prints nothing. The text sits inside the format itself,
// and the blanks between the quoted parts do not print. With 7 devices the line is " Currently
// there are  7 devices in the editor maximum of 40 allowed", the second blank before the 7 coming
// from I2.
void pageLine(Session& s, std::string_view id) {
  if (id == "count")
    s.console.print("(' Currently there are ', I2,' devices in the'               ,' editor maximum of 40 allowed')",
                    {static_cast<long long>(s.circuit.deviceCount)});
}

// The device limit of 40 is written out in pageLine, contLimitMessage and helpLimitsLine, and the
// node limit of 30 in nodeLimitMessage and helpLimitsLine; none is read from a limit table, so
// each set must be changed together. Of the four programs only this one sets runChecksEmptyItself,
// leaving the test for an empty circuit to runDC. The usageNote describes the F of kExtraCommands
// and must follow it if the key changes.
const Profile kProfile{
    .program = Program::DC,
    .binaryName = "zarbdc",
    .versionLine = "ZARBDC - Version 1.00",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = kExtraCommands,
    .run = runDC,
    .runChecksEmptyItself = true,
    .standByText = {},
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 40",
    .echoInvalidCode = false,
    .editorTitleFormat = "(15X,A)",
    .editorStatus = {},
    .editorCommands = {},
    .editorReadsFirstCharacter = false,
    .deleteConfirmsOnLeadingY = false,
    .afterDeleteList = nullptr,
    .helpDevices = kHelpDevices,
    .helpLimitsLine = plainLine("* 40 = device # limit, 30 = node # limit"),
    .helpConsecutiveNodes = "must be nodes 0 thru N-1",
    .helpControllingDevices = "VS,CS,RES,NOR,SCR or OCR",
    .helpExtraLines = {},
    .helpPromptRow = 23,
    .pageHook = pageLine,
    .allocateStorage = allocateNetworkStorage,
    .startUp = nullptr,
    .options = tableProgramOptions(),
    .usageNote = "F at the main menu (not listed there) gives every device's voltage and current\n"
                 "as formulas in the element symbols.\n",
};

}  // namespace

// Each program's file has its own kProfile in an unnamed namespace, so the equal names do not
// clash; this function is the way to reach this one from outside.
const Profile& dcProfile() { return kProfile; }

}  // namespace zarb
