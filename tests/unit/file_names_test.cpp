#include "core/circuit/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(FileNames, AddExtensionKeepsTheBaseAndReplacesAnyTypedExtension) {
  struct Case {
    const char* typed;
    const char* ext;
    const char* completed;
  };
  const Case cases[] = {
      {"CIRCUIT", ".CDC", "CIRCUIT.CDC"},
      {"VERYLONGNAME", ".CDC", "VERYLONG.CDC"},
      {"TEST.DAT", ".CDC", "TEST.CDC"},
      {"A:TEST", ".CDC", "A:TEST.CDC"},
      {"B:LONGNAME12", ".CDC", "B:LONGNAME.CDC"},
      {"X", ".CDC", "X.CDC"},
      // Beyond the table: case is kept, a blank ends the base, padding is dropped.
      {"filter", ".CAC", "filter.CAC"},
      {"step resp", ".PTR", "step.PTR"},
      {"EXACTLY8      ", ".LST", "EXACTLY8.LST"},
      {"ABCDEFGH.X", ".CTF", "ABCDEFGH.CTF"},
      {"A:", ".CDC", "A:.CDC"},
      {"AB:CDEFGHIJK", ".CDC", "AB:CDEFG.CDC"},  // a colon later on is no drive
      {"sub/name", ".CDC", "sub/name.CDC"},      // the dialogues refuse such names (isPlainFileName)
      {"VERYLONGNAMEOFMORETHAN14", ".CDC", "VERYLONG.CDC"},
      // The first character always belongs to the base.
      {".", ".CDC", "..CDC"},
      {".HIDDEN", ".CDC", ".HIDDEN.CDC"},
      {"", ".CDC", " .CDC"},
      {"   ", ".CDC", " .CDC"},
      // Characters, not bytes: a cut never splits a UTF-8 sequence.
      {"abcdefg\u00e9", ".CDC", "abcdefg\u00e9.CDC"},
      {"abcdefgh\u00e9", ".CDC", "abcdefgh.CDC"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ".CDC",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9.CDC"},
      {"\u20ac\U0001F600x", ".LST", "\u20ac\U0001F600x.LST"},
      {"A:\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ".CDC",
       "A:\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9.CDC"},
      // The 14 characters read hold more bytes than 14.
      {"abc \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ".CDC", "abc.CDC"},
      // A byte that starts no valid sequence is one character.
      {"\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9", ".CDC", "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9.CDC"},
      {"abcdefg\xC3", ".CDC", "abcdefg\xC3.CDC"},
  };
  for (const Case& c : cases) EXPECT_EQ(addExtension(c.typed, c.ext), c.completed) << '"' << c.typed << '"';
}

TEST(FileNames, ANameHoldingASlashOrAControlCharacterIsNoPlainFileName) {
  struct Case {
    std::string typed;
    bool plain;
  };
  const Case cases[] = {
      {"DIVIDER", true},
      {"abcdefg\u00e9", true},
      {"A:TEST", true},
      {"..", true},
      {"/", false},
      {"/tmp/x/abs", false},
      {"sub/name", false},
      {std::string("x\0y", 3), false},
      {std::string("README\0", 7), false},
      {"tab\tname", false},
      {"esc\x1B[2J", false},
      {"del\x7F", false},
      {"line\r", false},
      {"csi\u009B2J", false},
      {"raw\x9B" "2J", false},  // the 8-bit CSI as one byte, not UTF-8
      {"raw\x80", false},
      {"raw\x9F", false},
      {"latin\xE9", true},  // no UTF-8, but no control either
      {"nbsp\u00A0", true},
      // Only the 14 characters read count.
      {"ABCDEFGHIJKLMN/", true},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPlainFileName(c.typed), c.plain) << escapedText(c.typed);
}

TEST(FileNames, EscapedTextShowsOnlyPrintableAscii) {
  EXPECT_EQ(escapedText("RES"), "RES");
  EXPECT_EQ(escapedText(std::string("\x1B[2J\0\x7F", 6)), "\\x1B[2J\\x00\\x7F");
  EXPECT_EQ(escapedText("a\\b"), "a\\x5Cb");  // so an escape in the file cannot pass for one of ours
  EXPECT_EQ(escapedText("\u00e9"), "\\xC3\\xA9");
}

struct FindCase {
  const char* name;
  std::optional<std::string> found;
};

void expectFound(std::optional<fs::path> (*find)(const fs::path&), const TempDir& dir,
                 std::initializer_list<FindCase> cases) {
  for (const FindCase& c : cases) {
    std::optional<fs::path> found = find(dir / c.name);
    if (!c.found) {
      EXPECT_FALSE(found) << c.name;
    } else {
      ASSERT_TRUE(found) << c.name;
      EXPECT_EQ(*found, dir / *c.found) << c.name;
    }
  }
}

TEST(FileNames, FindFileMatchesWithoutRegardToCaseAndPrefersTheExactName) {
  TempDir dir;
  dir.write("Mixed.cdc");
  dir.write("BOTH.CDC");
  dir.write("both.cdc");
  dir.write("Both.Cdc");
  fs::create_directory(dir / "FOLDER.CDC");

  expectFound(findFile, dir,
              {
                  {"Mixed.cdc", "Mixed.cdc"}, {"MIXED.CDC", "Mixed.cdc"}, {"mixed.CDC", "Mixed.cdc"},
                  {"both.cdc", "both.cdc"},   {"BOTH.CDC", "BOTH.CDC"},
                  {"bOTH.cdc", "BOTH.CDC"},  // several differ only in case: the first in sorted order
                  {"MISSING.CDC", std::nullopt},
                  {"FOLDER.CDC", std::nullopt},  // a directory is not a circuit file
                  {"folder.cdc", std::nullopt},
              });
  EXPECT_FALSE(findFile(dir / "no-such-folder" / "X.CDC"));
  EXPECT_FALSE(findFile(fs::path()));
}

TEST(FileNames, FindEntrySeesAnythingASaveWouldMeet) {
  TempDir dir;
  dir.write("Plain.CDC");
  fs::create_directory(dir / "FOLDER.CDC");
  fs::create_symlink("/dev/null", dir / "NULL.CDC");
  fs::create_symlink("missing-target", dir / "Dangling.CDC");

  expectFound(findEntry, dir,
              {
                  {"Plain.CDC", "Plain.CDC"}, {"PLAIN.CDC", "Plain.CDC"}, {"folder.cdc", "FOLDER.CDC"},
                  {"NULL.CDC", "NULL.CDC"},   {"null.cdc", "NULL.CDC"},   {"DANGLING.CDC", "Dangling.CDC"},
                  {"MISSING.CDC", std::nullopt},
              });
  // A load still looks for regular files only.
  EXPECT_FALSE(findFile(dir / "NULL.CDC"));
  EXPECT_FALSE(findFile(dir / "folder.cdc"));
}

TEST(FileNames, FindFileResolvesABareNameInTheCurrentDirectory) {
  TempDir dir;
  dir.write("Circuit.CDC");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  std::optional<fs::path> found = findFile("CIRCUIT.CDC");
  std::optional<fs::path> exact = findFile("Circuit.CDC");
  fs::current_path(previous);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, fs::path("Circuit.CDC"));  // stays relative, as typed
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, fs::path("Circuit.CDC"));
}

TEST(FileNames, ListFilesShowsOneExtensionSortedInTheOldLayout) {
  TempDir dir;
  for (const char* name : {"zeta.cdc", "Alpha.CDC", "beta.Cdc", "other.CAC", "notes.CDC.bak", "CDC", ".CDC", "A.CDC",
                           "B:LONGNAME.CDC", "abcdefg\u00e9.CDC", "csi\x9B" "2J.CDC", "e\u0301t\u00e9.CDC",
                           "\u96fb\u8def.CDC"})
    dir.write(name);
  fs::create_directory(dir / "folder.CDC");

  // Names are padded by the columns they take: a combining accent takes
  // none, a wide letter two, so the extensions line up.
  const std::vector<std::string> expected = {
      "\u96fb\u8def     CDC", "A        CDC",        "abcdefg\u00e9 CDC", "Alpha    CDC",
      "B:LONGNAME CDC",      "beta     Cdc",        "e\u0301t\u00e9      CDC", "zeta     cdc",
  };
  EXPECT_EQ(listFiles(dir.path(), "CDC"), expected);
  EXPECT_EQ(listFiles(dir.path(), "cac"), std::vector<std::string>{"other    CAC"});
  EXPECT_TRUE(listFiles(dir.path(), "PTR").empty());
  EXPECT_TRUE(listFiles(dir / "missing", "CDC").empty());
}

// Every name listed can be loaded by typing it, and no other is listed.
TEST(FileNames, ListFilesShowsOnlyWhatATypedNameReaches) {
  TempDir dir;
  for (const char* name : {"LONGERNAME.CDC", "abcdefghi.CDC", "x.tar.CDC", "a b.CDC", " lead.CDC", "tab\tx.CDC",
                           "A:LONGNAME12.CDC", "OK.CDC", "BOTH.CDC", "Both.Cdc", "both.cdc", "one.cdc"})
    dir.write(name);
  // "Both" or "both" typed finds BOTH.CDC: the other two cases are never reached.
  const std::vector<std::string> expected = {"BOTH     CDC", "OK       CDC", "one      cdc"};
  EXPECT_EQ(listFiles(dir.path(), "CDC"), expected);
  for (const std::string& line : expected) {
    const std::string base = line.substr(0, line.find(' '));
    std::optional<fs::path> found = findFile(dir / addExtension(base, ".CDC"));
    ASSERT_TRUE(found) << base;
    EXPECT_EQ(found->filename().string().substr(0, base.size()), base);
  }
}

}  // namespace
}  // namespace zarb
