#include "net/net_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "core/circuit/circuit_file.h"
#include "core/circuit/program_circuits.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

// args is taken by value: the strings must be writable and outlive the call, as argv only points
// into them. The program name goes in before the pointers are collected, because an insertion can
// move the strings.
int run(std::vector<std::string> args) {
  args.insert(args.begin(), "zarbnet");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return runNetCommand(static_cast<int>(argv.size()), argv.data());
}

// The first line is the title. in and out become nodes 1 and 2, gnd becomes node 0, and the three
// cards become devices 1 to 3.
constexpr const char* kDivider = "divider\nV1 in 0 10\nR1 in out 1k\nR2 out gnd 2k\n";

// No test creates x.cir or a.CDC. An input file that is missing gives status 1 further below, so a
// 2 here shows that the arguments are judged before a file is read.
TEST(NetCommand, ExitStatusesOfTheCommandLine) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(run({}), 2);
  EXPECT_EQ(run({"convert"}), 2);
  EXPECT_EQ(run({"export"}), 2);
  EXPECT_EQ(run({"import", "x.cir", "-o", "x"}), 2);                       // no --program
  EXPECT_EQ(run({"import", "x.cir", "--program", "xy", "-o", "x"}), 2);
  EXPECT_EQ(run({"import", "x.cir", "--program", "dc", "--output", "v:R1", "-o", "x"}), 2);
  EXPECT_EQ(run({"export", "a.CDC", "--tstop", "-1"}), 2);
}

TEST(NetCommand, ImportWritesALoadableFileUnderTheNameTheProgramCompletes) {
  test::TempDir dir;
  dir.write("div.cir", kDivider);
  // The extension given with -o is replaced: divider.cir is written as divider.CDC, the extension
  // of the DC program.
  ASSERT_EQ(run({"import", (dir / "div.cir").string(), "--program", "dc", "-o", (dir / "divider.cir").string()}), 0);
  const std::string bytes = dir.read("divider.CDC");
  DeviceList list;
  InputFunction input;
  ASSERT_EQ(decodeCircuit(Program::DC, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), list, input),
            CircuitFileStatus::Ok);
  EXPECT_EQ(list.deviceCount, 3);

  // A long name is cut to the 8 characters a program reads.
  ASSERT_EQ(run({"import", (dir / "div.cir").string(), "--program", "ac", "-o", (dir / "longername").string()}), 0);
  EXPECT_TRUE(dir.entries().count("longerna.CAC"));

  ASSERT_EQ(run({"export", (dir / "divider.CDC").string(), "-o", (dir / "back.cir").string()}), 0);
  // rfind with position 0 matches only at the start, so the title line must be the circuit's file
  // name.
  EXPECT_EQ(dir.read("back.cir").rfind("divider.CDC\n", 0), 0u);
  // Elements are renamed by device number: the divider's R2 is device 3 and returns as R3, with
  // gnd as 0 and 2k written out.
  EXPECT_NE(dir.read("back.cir").find("R3 2 0 2000\n"), std::string::npos);
}

TEST(NetCommand, ARefusedImportOrExportWritesNothing) {
  test::TempDir dir;
  dir.write("bad.cir", "bad\nR1 1 0 1k\nQ1 1 2 0 npn\n");
  dir.write("old.CDC", "keep");
  // "old" is completed to old.CDC, which exists. R1 is a good card and Q1 is not, so the file must
  // stay untouched until the whole netlist has been accepted.
  EXPECT_EQ(run({"import", (dir / "bad.cir").string(), "--program", "dc", "-o", (dir / "old").string()}), 1);
  EXPECT_EQ(dir.read("old.CDC"), "keep");
  EXPECT_EQ(run({"import", (dir / "missing.cir").string(), "--program", "dc", "-o", (dir / "new").string()}), 1);
  EXPECT_FALSE(dir.entries().count("new.CDC"));

  EXPECT_EQ(run({"export", (dir / "old.CDC").string(), "-o", (dir / "out.cir").string()}), 1);  // not a circuit file
  EXPECT_EQ(run({"export", (dir / "bad.cir").string()}), 1);                                    // no circuit extension
  EXPECT_FALSE(dir.entries().count("out.cir"));
}

TEST(NetCommand, ImportRefusesANameTheProgramsRefuse) {
  test::TempDir dir;
  dir.write("div.cir", kDivider);
  // A tab, an escape character, a DEL and a leading blank. Such a name counts as a faulty
  // argument, hence status 2 and not 1.
  for (const std::string name : {"a\tb", "x\x1b[2Jy", "del\x7f", " lead"}) {
    EXPECT_EQ(run({"import", (dir / "div.cir").string(), "--program", "dc", "-o", (dir / name).string()}), 2) << name;
  }
  // The one entry is div.cir, so nothing was written under any of the names.
  EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(NetCommand, NetlistTextReachesTheTerminalEscaped) {
  test::TempDir dir;
  // The escape characters stand in the title and in a node name, both of which the import repeats
  // in its notes on standard output. A refusal quotes the faulty value on standard error.
  dir.write("esc.cir", "ti\x1b[2Jtle\nV1 a\x1b[31m 0 1\nR1 a\x1b[31m 0 1k\n");
  dir.write("bad.cir", "title\nR1 1 0 \x1b[2J\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"import", (dir / "esc.cir").string(), "--program", "dc", "-o", (dir / "esc").string()}), 0);
  const std::string notes = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"import", (dir / "bad.cir").string(), "--program", "dc", "-o", (dir / "bad").string()}), 1);
  const std::string refusal = testing::internal::GetCapturedStderr();
  for (const std::string& text : {notes, refusal}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    // The escaped form must be present too, otherwise the test would also pass if the text were
    // left out altogether.
    EXPECT_NE(text.find("\\x1B["), std::string::npos) << text;
  }
}

TEST(NetCommand, ALineOfSeparatorsAloneIsNoCard) {
  test::TempDir dir;
  dir.write("comma.cir", "title\n,\n\f\r\r\nR1 1 0 1k\n");
  EXPECT_EQ(run({"import", (dir / "comma.cir").string(), "--program", "dc", "-o", (dir / "comma").string()}), 0);
  EXPECT_TRUE(dir.entries().count("comma.CDC"));
}

// A circuit file's name holding line breaks stays in the netlist's title line.
TEST(NetCommand, ExportedTitleCannotInjectCards) {
  test::TempDir dir;
  dir.write("div.cir", kDivider);
  ASSERT_EQ(run({"import", (dir / "div.cir").string(), "--program", "dc", "-o", (dir / "divider").string()}), 0);
  const std::string hostile = "a\n.control\nshell touch PWNED\n.endc\n*.CDC";
  // The content is a valid circuit and only the name is unusual, so the export has to succeed. The
  // name needs a file system that allows line breaks and asterisks.
  dir.write(hostile, dir.read("divider.CDC"));
  ASSERT_EQ(run({"export", (dir / hostile).string(), "-o", (dir / "out.cir").string()}), 0);
  const std::string netlist = dir.read("out.cir");
  // Each line break of the name is written as the four characters \x0A, which keeps the name on
  // one line.
  EXPECT_EQ(netlist.rfind("a\\x0A.control\\x0Ashell touch PWNED\\x0A.endc\\x0A*.CDC\n", 0), 0u) << netlist;
  EXPECT_EQ(netlist.find("\n.control"), std::string::npos) << netlist;
}

// Export reads a file with the limits of the program that wrote it: the AC
// editor takes controlling devices up to 50.
TEST(NetCommand, ExportTakesWhatTheProgramsEditorTakes) {
  test::TempDir dir;
  DeviceList list = emptyCircuit(Program::AC);
  list.slot(1) = test::makeDevice("VS", 1, 0, 1.0f);
  for (int k = 2; k <= 45; ++k) list.slot(k) = test::makeDevice("RES", 1, 0, 1000.0f);
  // 45 is above the 40 devices a DC list holds, so the export would refuse this file if it applied
  // the DC limits to it.
  list.slot(43) = test::makeDevice("VCS", 1, 0, 0.002f, 0.0f, 45);  // controlled by device 45
  list.deviceCount = list.slotCount = 45;
  RecordBytes bytes;
  ASSERT_EQ(encodeCircuit(Program::AC, list, {}, bytes), CircuitFileStatus::Ok);
  dir.write("big.CAC", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(run({"export", (dir / "big.CAC").string(), "-o", (dir / "big.cir").string()}), 0);
  EXPECT_NE(dir.read("big.cir").find("G43 "), std::string::npos);
}

TEST(NetCommand, ExportNeverWritesOverTheCircuitItReads) {
  test::TempDir dir;
  dir.write("div.cir", kDivider);
  ASSERT_EQ(run({"import", (dir / "div.cir").string(), "--program", "dc", "-o", (dir / "divider").string()}), 0);
  const std::string circuit = dir.read("divider.CDC");
  // The second spelling names the same file by a different path text, so comparing the two paths
  // as strings would not be enough.
  for (const std::string out : {"divider.CDC", "./divider.CDC"}) {
    EXPECT_EQ(run({"export", (dir / "divider.CDC").string(), "-o", (dir / out).string()}), 1) << out;
    EXPECT_EQ(dir.read("divider.CDC"), circuit) << out;
  }
}

// The import options, and a refusal in an included file named by that file and its line.
TEST(NetCommand, ImportOptionsAndIncludedFiles) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "lib");
  dir.write("lib/parts.inc", "R2 out 0 2k\nR3 out 0 abc\n");
  dir.write("lib/good.inc", "R2 out 0 2k\n");
  dir.write("bad.cir", "deck\nV1 in 0 ac 1\nR1 in out 1k\n.include lib/parts.inc\n");
  dir.write("good.cir", "deck\nV1 in 0 ac 1\nR1 in out 1k\n.include lib/good.inc\n.ac dec 10 1 1k\n");
  const std::string bad = (dir / "bad.cir").string(), good = (dir / "good.cir").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"import", bad, "--program", "ac", "-o", (dir / "x").string()}), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zarbnet: " + (dir / "lib" / "parts.inc").string() + " line 2: R3: 'abc' is not a number; nothing written\n");

  // Each wrong command line, and the reason it is told.
  const std::vector<std::pair<std::vector<std::string>, std::string>> usageErrors = {
      {{"--program", "dc", "--omega", "10"}, "--omega is for the ac program"},
      {{"--program", "ac", "--omega", "0"}, "--omega needs a frequency above 0 (rad/sec)"},
      {{"--program", "ac", "--frequency", "-1"}, "--frequency needs a frequency above 0 (Hz)"},
      {{"--program", "ac", "--omega", "1e39"},
       "--omega 1e39: the frequency is too large; the circuit file holds at most 3.4028235e+38 rad/sec"},
      // 2 pi 1e38 rad/sec: beyond a 32-bit real
      {{"--program", "ac", "--frequency", "1e38"},
       "--frequency 1e38: the frequency is too large; the circuit file holds at most 3.4028235e+38 rad/sec "
       "(5.415762e+37 Hz)"},
      {{"--program", "ac", "--omega", "1e400"},
       "--omega 1e400: the frequency is too large; the circuit file holds at most 3.4028235e+38 rad/sec"},
      {{"--program", "ac", "--frequency", "1e400"},
       "--frequency 1e400: the frequency is too large; the circuit file holds at most 3.4028235e+38 rad/sec "
       "(5.415762e+37 Hz)"},
      // Below the smallest 32-bit real: the file would hold a frequency of 0.
      {{"--program", "ac", "--omega", "1e-50"},
       "--omega 1e-50: the frequency is too small; the circuit file's 32-bit reals would hold 0"},
      {{"--program", "ac", "--frequency", "1e-46"},
       "--frequency 1e-46: the frequency is too small; the circuit file's 32-bit reals would hold 0"},
      {{"--program", "ac", "--omega", "1", "--frequency", "1"}, "--frequency: the frequency is given already (--omega)"},
      {{"--program", "ac", "--input", "V1"}, "--input is for the tf and tr programs"},
      {{"--program", "tf", "--input"}, "--input needs the name of a V or I element"},
  };
  for (auto [args, reason] : usageErrors) {
    args.insert(args.begin(), {"import", good, "-o", (dir / "y").string()});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 2) << testing::PrintToString(args);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zarbnet: " + reason + " (see zarbnet --help)\n");
  }
  EXPECT_FALSE(dir.entries().count("y.CAC"));

  for (const auto& [option, value, omega] : {std::tuple{"--frequency", "1k", 2000 * std::numbers::pi},
                                             std::tuple{"--omega", "1k", 1000.0}}) {
    ASSERT_EQ(run({"import", good, "--program", "ac", option, value, "-o", (dir / "f").string()}), 0);
    const std::string bytes = dir.read("f.CAC");
    DeviceList list;
    InputFunction input;
    ASSERT_EQ(decodeCircuit(Program::AC, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), list, input),
              CircuitFileStatus::Ok);
    EXPECT_FLOAT_EQ(list.frequency, static_cast<float>(omega)) << option;
  }
  ASSERT_EQ(run({"import", good, "--program", "tf", "--input", "V1", "--output", "v:R2", "-o", (dir / "t").string()}), 0);
  EXPECT_TRUE(dir.entries().count("t.CTF"));
}

}  // namespace
}  // namespace zarb
