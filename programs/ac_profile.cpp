// ZARBAC: AC (phasor) analysis.
#include "ac/ac_menu.h"
#include "core/console/editor.h"
#include "core/console/network_run.h"
#include "core/console/session.h"
#include "core/console/table_export.h"
#include "programs/profiles.h"

namespace zarb {
namespace {

constexpr std::string_view kPurpose[] = {
    "This program may be used to obtain steady state response of a linear",
    "circuit excited by sinusoidal sources at a single frequency.",
};

constexpr PageItem kMenuLines[] = {
    plainLine("            AC ANALYSIS"),
    kEmptyLine,
    plainLine("L  =  LOAD  circuit from disk to editor"),
    plainLine("S  =  SAVE  circuit in the editor on the disk"),
    plainLine("D  =  DIRECTORY of circuit files"),
    plainLine("E  =  EDIT the editor (Use to build circuit)"),
    plainLine("R  =  RUN   the analysis routine"),
    plainLine("X  =  EXIT  the program "),
    kEmptyLine,
};

// The menu is a list of blocks, so a page can be joined from several arrays; this program needs
// only one. The spans point at the arrays and own nothing, which works because the arrays have
// static storage.
constexpr std::span<const PageItem> kMenu[] = {kMenuLines};

// The id "frequency" is answered by pageLine below; the two strings must match, since an id that
// no branch knows prints nothing.
constexpr PageItem kEditorStatus[] = {customLine("frequency"), kEmptyLine, kEmptyLine};

// The key and the text that shows it are separate fields, and the help line in kHelpExtraLines
// names the key once more: a new letter has to be put in all three places.
constexpr EditorCommand kEditorCommands[] = {{'S', "S = Select new input frequency", selectFrequency}};

constexpr HelpPair kHelpDevices[] = {
    {"VS ", "CS "}, {"RES", "IOA"}, {"CAP", "IND"}, {"NUL", "NOR"},
    {"OCR", "SCR"}, {"VVS", "VCS"}, {"CVS", "CCS"}, {"XFM", "ML "},
};

constexpr PageItem kHelpExtraLines[] = {
    plainLine("* Frequency of sources is specified using the \"S\" main editor menu command"),
};

// Writes the custom lines of the pages through the profile's pageHook. "frequency" and "limits"
// come from customLine entries in this profile; "count" is answered too, though no table here
// names it.
void pageLine(Session& s, std::string_view id) {
  Console& con = s.console;
  // Both limits are read from the circuit kind, so these lines follow a changed limit table. With
  // limits of 50 and 30, "limits" prints " * 50 = device # limit, 30 = node # limit". The I2
  // fields leave room for two digits.
  const CircuitLimits& limits = s.profile.circuitKind().limits;
  if (id == "count")
    con.print("(A,I2,A,I2,A)", {" Currently there are ", static_cast<long long>(s.circuit.deviceCount),
                                " devices in the editor maximum of ", static_cast<long long>(limits.deviceLimit), " allowed"});
  else if (id == "frequency")
    con.print("(A,A,G10.4)", {" Steady state frequency (rad/sec) ", "of all sources is : ",
                              static_cast<double>(s.circuit.frequency)});
  else if (id == "limits")
    con.print("(A,I2,A,I2,A)", {" * ", static_cast<long long>(limits.deviceLimit), " = device # limit, ",
                                static_cast<long long>(limits.nodeLimit), " = node # limit"});
}

// Ties the tables and functions above to the shared console code. The designated initializers must
// keep the order in which Profile declares its members. The two limit messages are fixed text,
// unlike the lines of pageLine, so a change of the limit table must be copied into them by hand.
// Plot storage and run wording are not named here and keep their defaults.
const Profile kProfile{
    .program = Program::AC,
    .binaryName = "zarbac",
    .versionLine = "ZARBAC - Version 1.00",
    .purposeLines = kPurpose,
    .menu = kMenu,
    .extraCommands = {},
    .run = acMenu,
    .runChecksEmptyItself = false,
    .standByText = "Please stand by ... ",
    // FORMAT "(A,I2)" and "(A,A,I2)" of the limit table's values.
    .nodeLimitMessage = " Maximum number of nodes is 30",
    .contLimitMessage = " Controlling device number cannot exceed 50",
    .echoInvalidCode = false,
    .editorTitleFormat = "(15X,A)",
    .editorStatus = kEditorStatus,
    .editorCommands = kEditorCommands,
    .editorReadsFirstCharacter = false,
    .deleteConfirmsOnLeadingY = false,
    .afterDeleteList = nullptr,
    .helpDevices = kHelpDevices,
    .helpLimitsLine = customLine("limits"),
    .helpConsecutiveNodes = "need nodes 0 thru N-1",
    .helpControllingDevices = "VS,CS,RES,CAP,IND,NOR,SCR or OCR",
    .helpExtraLines = kHelpExtraLines,
    .helpPromptRow = 23,
    .pageHook = pageLine,
    .allocateStorage = allocateNetworkStorage,
    .startUp = nullptr,
    .options = tableProgramOptions(),
};

}  // namespace

// The reference is to an object that lives to the end of the program, so callers may keep it. It
// is const but not constexpr, so another file's static initializer should not rely on it being
// built already.
const Profile& acProfile() { return kProfile; }

}  // namespace zarb
