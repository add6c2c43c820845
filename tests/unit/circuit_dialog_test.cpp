// The main menu's save and load dialogues against what a folder may hold:
// links, device nodes, read-only files, other users' files, damaged circuits.
#include "core/console/circuit_dialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/circuit/circuit_file.h"
#include "core/console/session.h"
#include "programs/profiles.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;
using test::Dev;
using test::TempDir;

// Runs one dialogue in dir on a session holding circuit, fed with input;
// returns what it printed (plain mode).
struct DialogRun {
  std::string output;
  // The session's circuit as the dialogue left it, so that a load can be checked for what it
  // changed or kept.
  DeviceList circuit;
};

// The dialogue is passed as a function pointer, so saveCircuit and loadCircuit run through the
// same set-up. The input must hold every answer the dialogue will ask for, each ended by a
// newline.
DialogRun runDialog(const TempDir& dir, const Profile& profile, const DeviceList& circuit, const std::string& input,
                    void (*dialog)(Session&)) {
  // The working directory belongs to the whole process, so it is put back before returning; typed
  // names are looked up in dir only while it is switched.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  std::string in = input;
  // The stream reads straight from this local copy, which must outlive it. Passing the size lets a
  // NUL byte inside the input reach the dialogue instead of ending it.
  std::FILE* inFile = ::fmemopen(in.data(), in.size(), "r");
  char* outBuffer = nullptr;
  std::size_t outSize = 0;
  std::FILE* outFile = ::open_memstream(&outBuffer, &outSize);
  DialogRun run;
  {
    // The inner scope destroys the session and console before the streams they use are closed.
    Console con(inFile, outFile, ConsoleMode::Plain);
    Session s(profile, con);
    // The limits come from the profile's own session. Assigning the test circuit would overwrite
    // them, so they are saved first and put back after it.
    const DeviceList limits = s.circuit;
    s.circuit = circuit;
    s.circuit.capacity = limits.capacity;
    s.circuit.nodeLimit = limits.nodeLimit;
    s.circuit.contDeviceLimit = limits.contDeviceLimit;
    dialog(s);
    run.circuit = s.circuit;
  }
  // Closing the memory stream flushes it and makes outBuffer and outSize final, so the output is
  // copied only afterwards. The buffer is then the caller's to free.
  std::fclose(outFile);
  std::fclose(inFile);
  run.output.assign(outBuffer, outSize);
  std::free(outBuffer);
  fs::current_path(previous);
  return run;
}

// A source of 10 across 1000 and 2000 in series, joined at node 2. The third device's value of
// 2000 serves as a marker in the load test.
DeviceList divider() { return test::makeList({{"VS", 1, 0, 10.0f}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 0, 2000.0f}}, false); }

// The bytes a correct save of the list must produce. EXPECT is used because ASSERT cannot return
// from a function that has a result.
std::string circuitBytes(const DeviceList& list) {
  RecordBytes bytes;
  EXPECT_EQ(encodeCircuit(Program::DC, list, {}, bytes), CircuitFileStatus::Ok);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SaveDialog, ANameOutsideTheFolderIsAskedAgain) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  dir.write("README", "not a circuit");
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs; a plain literal would end at the first one. The first
  // five lines are refused, among them a NUL within a name and one after README, which would pass
  // for the existing file if cut at the NUL. Only "ok" is accepted.
  const std::string input = "/\nsub/abs\n/tmp/x/abs\nx\0y\nREADME\0\nok\n"s;
  DialogRun run = runDialog(dir, dcProfile(), divider(), input, saveCircuit);
  const std::string refused = "A file name cannot hold \"/\" or control characters\n";
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += "Enter file name : \n" + refused;
  expected += "Enter file name : \n 3 Devices saved\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"sub", "README", "ok.CDC"}));
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
  EXPECT_EQ(dir.read("README"), "not a circuit");
  EXPECT_EQ(dir.read("ok.CDC"), circuitBytes(divider()));
}

TEST(SaveDialog, AMultibyteNameIsCutByCharacters) {
  TempDir dir;
  // The accented letter is the eighth character but takes two bytes in UTF-8, so the kept name is
  // nine bytes long. A cut after eight bytes would split the letter.
  DialogRun run = runDialog(dir, dcProfile(), divider(), "abcdefg\u00e9xyz\n", saveCircuit);
  EXPECT_EQ(run.output, "Enter file name : \n 3 Devices saved\n"
                        "Saved as abcdefg\u00e9.CDC (names end at a blank or point, 8 characters at most)\n");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"abcdefg\u00e9.CDC"});
}

// A file written under another name than the one typed is named; the
// extension added, or a file found in another case, is no other name.
TEST(SaveDialog, SaysWhichFileItWroteWhenTheNameWasCut) {
  struct Case {
    const char* typed;
    const char* existing;  // a file already there, or ""
    // The name the note must give, or "" when no note may appear.
    const char* written;
  };
  const Case cases[] = {
      {"a b*?", "", "a.CDC"},         {"VERYLONGNAME", "", "VERYLONG.CDC"}, {"TEST.DAT", "", "TEST.CDC"},
      {"x", "", ""},                  {"  x  ", "", ""},                    {"CIRCUIT.CDC", "", ""},
      {"circuit.cdc", "", ""},            {"circuit", "Circuit.cdc", ""},    {"Circuit xyz", "circuit.CDC", "circuit.CDC"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, since names are matched without regard to case and a file from
    // an earlier case would bring up the replace question.
    TempDir dir;
    std::string input = std::string(c.typed) + "\n";
    if (*c.existing) {
      dir.write(c.existing, "old");
      input += "Y\n";
    }
    DialogRun run = runDialog(dir, dcProfile(), divider(), input, saveCircuit);
    // With no name expected, the bare "Saved as" is searched for, so a note naming any file fails.
    // "Circuit xyz" is cut to "Circuit" and the note gives the file found, circuit.CDC.
    const std::string note = *c.written ? std::string("Saved as ") + c.written : std::string("Saved as");
    EXPECT_EQ(run.output.find(note) != std::string::npos, *c.written != 0) << c.typed << "\n" << run.output;
  }
}

// Nothing is asked about a name that cannot be replaced in place.
TEST(SaveDialog, RefusesWhatItMayNotReplace) {
  TempDir dir;
  // Opening a FIFO for writing normally waits for a reader, so a save that followed LINK.CDC to it
  // could hang the test.
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  fs::create_symlink("PIPE", dir / "LINK.CDC");
  fs::create_directory(dir / "Folder.cdc");
  dir.write("RO.CDC", "read-only");
  fs::permissions(dir / "RO.CDC", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  dir.write("THEIRS.CDC", "theirs");
  fs::permissions(dir / "THEIRS.CDC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // Giving a file away needs privilege. Where it fails the file still belongs to the test's user,
  // who may write it, so the THEIRS case is added only on success.
  const bool chowned = ::chown((dir / "THEIRS.CDC").c_str(), 65534, 65534) == 0;

  struct Case {
    const char* typed;
    const char* message;
  };
  std::vector<Case> cases = {
      {"LINK", "Cannot save LINK.CDC: not a regular file"},
      {"folder", "Cannot save folder.CDC: not a regular file"},
      {"RO", "Cannot save RO.CDC: Permission denied"},
  };
  if (chowned) cases.push_back({"THEIRS", "Cannot save THEIRS.CDC: Permission denied"});
  const std::set<std::string> before = dir.entries();
  for (const Case& c : cases) {
    // The "Y" would answer a replace question if one came; the exact output comparison shows that
    // none did.
    DialogRun run = runDialog(dir, dcProfile(), divider(), std::string(c.typed) + "\nY\n", saveCircuit);
    EXPECT_EQ(run.output, "Enter file name : \n" + std::string(c.message) + "\n") << c.typed;
  }
  // Equal listings also show that a refused save leaves no temporary file behind.
  EXPECT_EQ(dir.entries(), before);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "PIPE")));
  EXPECT_EQ(dir.read("RO.CDC"), "read-only");
  EXPECT_EQ(dir.read("THEIRS.CDC"), "theirs");
}

TEST(SaveDialog, AReplaceThroughALinkKeepsTheLinkAndTheModeAndClearsStaleTemporaries) {
  TempDir dir;
  dir.write("real.cdc", "old");
  fs::permissions(dir / "real.cdc", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.cdc", dir / "LINK.CDC");
  // The stale temporary carries the name of the link's target, not of the link, and must be gone
  // from the listing below.
  dir.write(".real.cdc.00c0ffee~", "left by a killed save");
  DialogRun run = runDialog(dir, dcProfile(), divider(), "link\ny\n", saveCircuit);
  EXPECT_EQ(run.output,
            "Enter file name : \nOld version link.CDC       will be replaced. Are you sure (Y/N) ? \n 3 Devices saved\n");
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"real.cdc", "LINK.CDC"}));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "LINK.CDC")));
  EXPECT_EQ(dir.read("real.cdc"), circuitBytes(divider()));
  EXPECT_EQ(fs::status(dir / "real.cdc").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file the program cannot hold leaves the editor as it was; what the file
// holds is shown escaped.
TEST(LoadDialog, RefusesDevicesTheProgramCannotHold) {
  TempDir dir;
  // The ASSERT leaves only this lambda, so a failed encoding is reported but the test goes on
  // without that file.
  auto save = [&dir](const char* name, const DeviceList& list) {
    RecordBytes bytes;
    DeviceList loose = list;
    loose.nodeLimit = 1000;  // the encoder checks as a load would; these files break the editor's limits
    loose.contDeviceLimit = 1000;
    ASSERT_EQ(encodeCircuit(Program::DC, loose, {}, bytes), CircuitFileStatus::Ok) << name;
    dir.write(name, std::string(bytes.begin(), bytes.end()));
  };
  save("ESC.CDC", test::makeList({{"RES", 1, 0, 1.0f}, {"NOR", 1, 0}}, false));
  std::string escape = dir.read("ESC.CDC");  // the encoder writes only codes of the catalog
  // The replacement is three bytes like the code it overwrites, so everything after it in the file
  // keeps its place.
  escape.replace(escape.find("NOR"), 3, "\x1B[2");
  dir.write("ESC.CDC", escape);
  // Node 31 is one above the limit of 30, and device 41 in the next file is one above 40. The
  // first device is valid in each, so the message must name device 2.
  save("NODE.CDC", test::makeList({{"RES", 1, 0, 1.0f}, {"IOA", 1, 2, 0.0f, 0.0f, 0, 31}}, false));
  save("CONT.CDC", test::makeList({{"RES", 1, 0, 1.0f}, {"CCS", 1, 0, 2.0f, 0.0f, 41}}, false));
  save("NEG.CDC", test::makeList({{"RES", -1, 0, 1.0f}, {"SCR", 0, -2}}, false));

  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"esc", "Cannot load esc.CDC: device 2 has the code \"\\x1B[2\", not a device of this program"},
      {"node", "Cannot load node.CDC: device 2 has a node number above 30"},
      {"cont", "Cannot load cont.CDC: device 2 has a controlling device number above 40"},
  };
  for (const Case& c : cases) {
    DialogRun run = runDialog(dir, dcProfile(), divider(), std::string(c.typed) + "\n", loadCircuit);
    EXPECT_EQ(run.output, "Enter file name : \n" + std::string(c.message) + "\n") << c.typed;
    // The refused files hold two devices each, so a count of 3 and the third value of 2000 show
    // that the divider was not partly overwritten.
    EXPECT_EQ(run.circuit.deviceCount, 3) << c.typed;
    EXPECT_EQ(run.circuit.slot(3).value1, 2000.0f) << c.typed;
  }
  // What the editor itself can save loads.
  DialogRun negative = runDialog(dir, dcProfile(), divider(), "neg\n", loadCircuit);
  EXPECT_EQ(negative.output, "Enter file name : \n 2 Devices loaded\n");
  // Slots count from 1, so this is the SCR, whose negative node must come back with its sign.
  EXPECT_EQ(negative.circuit.slot(2).toNode, -2);
}

}  // namespace
}  // namespace zarb
