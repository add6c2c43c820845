#include "core/circuit/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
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
      {"sub/name", ".CDC", "sub/name.CDC"},      // separators are ordinary characters
      {"VERYLONGNAMEOFMORETHAN14", ".CDC", "VERYLONG.CDC"},
      // The first character always belongs to the base.
      {".", ".CDC", "..CDC"},
      {".HIDDEN", ".CDC", ".HIDDEN.CDC"},
      {"", ".CDC", " .CDC"},
      {"   ", ".CDC", " .CDC"},
  };
  for (const Case& c : cases) EXPECT_EQ(addExtension(c.typed, c.ext), c.completed) << '"' << c.typed << '"';
}

TEST(FileNames, FindFileMatchesWithoutRegardToCaseAndPrefersTheExactName) {
  TempDir dir;
  dir.write("Mixed.cdc");
  dir.write("BOTH.CDC");
  dir.write("both.cdc");
  dir.write("Both.Cdc");
  fs::create_directory(dir / "FOLDER.CDC");

  struct Case {
    const char* name;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"Mixed.cdc", "Mixed.cdc"}, {"MIXED.CDC", "Mixed.cdc"}, {"mixed.CDC", "Mixed.cdc"},
      {"both.cdc", "both.cdc"},   {"BOTH.CDC", "BOTH.CDC"},
      {"bOTH.cdc", "BOTH.CDC"},  // several differ only in case: the first in sorted order
      {"MISSING.CDC", std::nullopt},
      {"FOLDER.CDC", std::nullopt},  // a directory is not a circuit file
      {"folder.cdc", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<fs::path> found = findFile(dir / c.name);
    if (!c.found) {
      EXPECT_FALSE(found) << c.name;
    } else {
      ASSERT_TRUE(found) << c.name;
      EXPECT_EQ(*found, dir / *c.found) << c.name;
    }
  }
  EXPECT_FALSE(findFile(dir / "no-such-folder" / "X.CDC"));
  EXPECT_FALSE(findFile(fs::path()));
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
  for (const char* name : {"zeta.cdc", "Alpha.CDC", "beta.Cdc", "LONGERNAME.CDC", "other.CAC", "notes.CDC.bak",
                           "CDC", ".CDC", "x.tar.CDC", "A.CDC"})
    dir.write(name);
  fs::create_directory(dir / "folder.CDC");

  const std::vector<std::string> expected = {
      "A        CDC", "Alpha    CDC", "beta     Cdc", "LONGERNAME CDC", "x.tar    CDC", "zeta     cdc",
  };
  EXPECT_EQ(listFiles(dir.path(), "CDC"), expected);
  EXPECT_EQ(listFiles(dir.path(), "cac"), std::vector<std::string>{"other    CAC"});
  EXPECT_TRUE(listFiles(dir.path(), "PTR").empty());
  EXPECT_TRUE(listFiles(dir / "missing", "CDC").empty());
}

}  // namespace
}  // namespace zarb
