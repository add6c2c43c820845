/*
 * Saves and loads real files in a TempDir that each test makes for itself, and checks what
 * writeFileAtomic, checkReplaceable and readWholeFile report. A status gives the kind of failure
 * and a reason its text; several reasons are the system's own messages, compared word for word.
 * Write tests also compare the directory's entries afterwards, so a stray temporary shows as a
 * difference. One test lowers a limit of the whole process and restores it before checking the
 * result.
 */
#include "core/circuit/disk_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(DiskFile, WriteCreatesAndReplacesWithExactlyTheBytes) {
  TempDir dir;
  // A zero byte and two above 0x7F: a write that stopped at a NUL or converted text would not give
  // back these five bytes.
  const std::vector<std::uint8_t> first = {0x4B, 0x00, 0x00, 0x82, 0xFF};
  ASSERT_TRUE(writeFileAtomic(dir / "TEST.CDC", first).ok());
  EXPECT_EQ(dir.read("TEST.CDC"), std::string(first.begin(), first.end()));

  ASSERT_TRUE(writeFileAtomic(dir / "TEST.CDC", std::string_view("shorter")).ok());
  EXPECT_EQ(dir.read("TEST.CDC"), "shorter");
  ASSERT_TRUE(writeFileAtomic(dir / "EMPTY.LST", std::string_view()).ok());
  EXPECT_EQ(dir.read("EMPTY.LST"), "");
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"TEST.CDC", "EMPTY.LST"}));  // no temporary left
}

TEST(DiskFile, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  dir.write("KEEP.CDC", "old");
  // Mode 0640 differs from the 0600 and 0644 that new files commonly get, so a replacement that
  // lost the old mode would show.
  fs::permissions(dir / "KEEP.CDC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(writeFileAtomic(dir / "KEEP.CDC", std::string_view("new")).ok());
  EXPECT_EQ(fs::status(dir / "KEEP.CDC").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(DiskFile, WriteGoesThroughASymbolicLink) {
  TempDir dir;
  dir.write("REAL.CDC", "old");
  fs::create_symlink("REAL.CDC", dir / "LINK.CDC");
  ASSERT_TRUE(writeFileAtomic(dir / "LINK.CDC", std::string_view("new")).ok());
  // A rename onto the link itself would turn LINK.CDC into a regular file and leave "old" in
  // REAL.CDC; this check and the next catch that.
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.CDC"));
  EXPECT_EQ(dir.read("REAL.CDC"), "new");
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"REAL.CDC", "LINK.CDC"}));
}

// The tests run as root, so permissions cannot make a write fail; these
// failures are ones root meets too.
TEST(DiskFile, WriteIntoAPathWhoseDirectoryIsAFileFailsWithTheSystemsReason) {
  TempDir dir;
  dir.write("plain");
  FileWriteResult r = writeFileAtomic(dir / "plain" / "TEST.CDC", bytesOf("data"));
  EXPECT_EQ(r.status, FileStatus::SystemError);
  EXPECT_EQ(r.reason, "Not a directory");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"plain"});
}

TEST(DiskFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  dir.write("OLD.CDC", "the old circuit");

  // A file-size limit makes the write itself fail part way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit drops; the hard limit stays as saved, so raising the soft one again needs
  // no privilege.
  struct rlimit small = saved;
  small.rlim_cur = 8;
  // SIGXFSZ ends the process by default. Ignored, it lets the write past the limit fail with
  // EFBIG, whose text is expected below.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Only 8 of the 100 bytes fit. The limit holds for every file this process writes, so no
  // assertion stands between here and its restoring: one that returned early would leave the limit
  // low for later tests.
  FileWriteResult r = writeFileAtomic(dir / "OLD.CDC", bytesOf(std::string(100, 'x')));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The limit is raised before the old signal action returns, so no write in between can meet both
  // the low limit and a fatal signal.
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(r.status, FileStatus::SystemError);
  EXPECT_EQ(r.reason, "File too large");
  EXPECT_EQ(dir.read("OLD.CDC"), "the old circuit");
  EXPECT_EQ(dir.entries(), std::set<std::string>{"OLD.CDC"});
}

// Only regular files are replaced, and only those whose permission bits let
// us write them in place (a read-only file stays so even for the superuser).
TEST(DiskFile, WriteReplacesOnlyWritableRegularFiles) {
  TempDir dir;
  fs::create_directory(dir / "TAKEN.CDC");
  dir.write("TAKEN.CDC/inside", "kept");
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  fs::create_symlink("PIPE", dir / "TOPIPE.CDC");
  fs::create_symlink("TAKEN.CDC", dir / "TODIR.CDC");
  fs::create_symlink("nowhere/X.CDC", dir / "DANGLING.CDC");
  dir.write("RO.CDC", "read-only");
  fs::permissions(dir / "RO.CDC", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("RO.CDC", dir / "TORO.CDC");
  // Another user's file that only its owner may write.
  dir.write("THEIRS.CDC", "theirs");
  fs::permissions(dir / "THEIRS.CDC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
  // Giving a file away needs privilege. Without it the file still belongs to this process, whose
  // owner bits allow writing, so its case is added only if chown succeeded.
  const bool chowned = ::chown((dir / "THEIRS.CDC").c_str(), 65534, 65534) == 0;
  const std::set<std::string> before = dir.entries();

  struct Case {
    const char* name;
    FileStatus status;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"TAKEN.CDC", FileStatus::NotRegularFile, "not a regular file"},
      {"TOPIPE.CDC", FileStatus::NotRegularFile, "not a regular file"},
      {"TODIR.CDC", FileStatus::NotRegularFile, "not a regular file"},
      {"DANGLING.CDC", FileStatus::NotRegularFile, "not a regular file"},
      {"RO.CDC", FileStatus::SystemError, "Permission denied"},
      {"TORO.CDC", FileStatus::SystemError, "Permission denied"},
  };
  if (chowned) cases.push_back({"THEIRS.CDC", FileStatus::SystemError, "Permission denied"});
  for (const Case& c : cases) {
    // The check runs before the write and must refuse with the same status and reason, so asking
    // first and simply writing give one answer.
    FileWriteResult checked = checkReplaceable(dir / c.name);
    EXPECT_EQ(checked.status, c.status) << c.name;
    EXPECT_EQ(checked.reason, c.reason) << c.name;
    FileWriteResult r = writeFileAtomic(dir / c.name, bytesOf("data"));
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }
  EXPECT_EQ(dir.entries(), before);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "PIPE")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "TOPIPE.CDC")));
  EXPECT_EQ(dir.read("TAKEN.CDC/inside"), "kept");
  EXPECT_EQ(dir.read("RO.CDC"), "read-only");
  EXPECT_EQ(dir.read("THEIRS.CDC"), "theirs");
  // A name with no entry at all may be written, unlike DANGLING.CDC, where a link exists but leads
  // nowhere.
  EXPECT_TRUE(checkReplaceable(dir / "NEW.CDC").ok());
}

TEST(DiskFile, WriteRemovesTemporariesThatAKilledSaveLeft) {
  TempDir dir;
  dir.write("TEST.CDC", "old");
  // Ours, for this name in any case; then others that only look alike.
  for (const char* name : {".TEST.CDC.0123abcd~", ".test.cdc.deadbeef~"}) dir.write(name, "partial");
  // A temporary of ours is a dot, the file name, a dot, eight lowercase hex digits and a tilde. In
  // turn these have seven digits, capital digits, another file's name, no tilde, no leading dot,
  // and an x among the digits; removing any of them would delete a stranger's file.
  const std::set<std::string> others = {".TEST.CDC.0123abc~", ".TEST.CDC.0123ABCD~", ".OTHER.CDC.01234567~",
                                        ".TEST.CDC.0123abcd", "TEST.CDC.0123abcd~", ".TEST.CDC.x123abcd~"};
  for (const std::string& name : others) dir.write(name, "not ours");
  fs::create_symlink("TEST.CDC", dir / ".TEST.CDC.feedf00d~");  // a link is not one of ours either

  ASSERT_TRUE(writeFileAtomic(dir / "TEST.CDC", bytesOf("new")).ok());
  std::set<std::string> expected = others;
  expected.insert({"TEST.CDC", ".TEST.CDC.feedf00d~"});
  EXPECT_EQ(dir.entries(), expected);
  EXPECT_EQ(dir.read("TEST.CDC"), "new");
}

TEST(DiskFile, ReadReturnsTheWholeFileWithinTheLimit) {
  TempDir dir;
  // The explicit length 3 keeps the zero byte; built from the literal alone, the string would end
  // after 0x4B.
  dir.write("SMALL.CDC", std::string("\x4B\x00\x82", 3));
  FileReadResult small = readWholeFile(dir / "SMALL.CDC");
  ASSERT_TRUE(small.ok()) << small.reason;
  EXPECT_EQ(small.bytes, (std::vector<std::uint8_t>{0x4B, 0x00, 0x82}));

  dir.write("LIMIT.CDC", std::string(kMaxReadBytes, 'a'));
  FileReadResult atLimit = readWholeFile(dir / "LIMIT.CDC");
  ASSERT_TRUE(atLimit.ok());
  EXPECT_EQ(atLimit.bytes.size(), kMaxReadBytes);

  dir.write("EMPTY.CDC");
  FileReadResult empty = readWholeFile(dir / "EMPTY.CDC");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.bytes.empty());

  // A file longer than its size says (the kernel's files give 0): read whole
  // within the limit, refused beyond it.
  FileReadResult status = readWholeFile("/proc/self/status");
  ASSERT_TRUE(status.ok()) << status.reason;
  EXPECT_GT(status.bytes.size(), 100u);
  EXPECT_EQ(std::string(status.bytes.begin(), status.bytes.begin() + 5), "Name:");
  // The file gave more than 100 bytes above, so 64 must be exceeded. As its stated size is 0, the
  // reader can notice this only by counting what it reads.
  EXPECT_EQ(readWholeFile("/proc/self/status", 64).status, FileStatus::TooLarge);
}

TEST(DiskFile, ReadRefusesWhatIsNoFileOfOurs) {
  TempDir dir;
  dir.write("BIG.CDC", std::string(kMaxReadBytes + 1, 'a'));
  fs::create_directory(dir / "DIR.CDC");
  ASSERT_EQ(::mkfifo((dir / "PIPE.CDC").c_str(), 0600), 0);

  struct Case {
    const char* name;
    FileStatus status;
    const char* reason;
  };
  const Case cases[] = {
      {"MISSING.CDC", FileStatus::SystemError, "No such file or directory"},
      {"BIG.CDC", FileStatus::TooLarge, "larger than 65536 bytes"},
      {"DIR.CDC", FileStatus::SystemError, "Is a directory"},
      {"PIPE.CDC", FileStatus::NotRegularFile, "not a regular file"},  // and no wait for a writer
  };
  for (const Case& c : cases) {
    FileReadResult r = readWholeFile(dir / c.name);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
    EXPECT_TRUE(r.bytes.empty()) << c.name;
  }
  // The limit is the caller's to set: the file of 65537 bytes refused above is read whole once the
  // limit is one byte higher.
  EXPECT_EQ(readWholeFile(dir / "BIG.CDC", kMaxReadBytes + 1).bytes.size(), kMaxReadBytes + 1);
}

}  // namespace
}  // namespace zarb
