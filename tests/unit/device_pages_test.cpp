// Pages of the device table and of the AC result pages: ten devices, fewer
// when transformer or coupled-coil rows would not fit the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/editor.h"
#include "tests/unit/test_circuit.h"

namespace zarb {
namespace {

// A list from a pattern: 'R' a resistor, 'X' a transformer, 'M' coupled coils.
DeviceList listOf(const std::string& pattern, bool ac = true) {
  std::vector<test::Dev> devs;
  for (char c : pattern) {
    if (c == 'R') devs.push_back({"RES", 1, 0, 1.0f});
    if (c == 'X') devs.insert(devs.end(), {{"XFM", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}});
    if (c == 'M') devs.insert(devs.end(), {{"ML", 1, 0, 1.0f}, {"+", 2, 0, 1.0f}});
  }
  return test::makeList(devs, ac);
}

TEST(DevicePages, PagesHoldTenDevicesOrTwelveRows) {
  struct Case {
    const char* pattern;
    std::vector<int> firsts;  // the page starts that P steps through, from 1
    int lastFirst;            // where the entry dialogue's table starts
  };
  const Case cases[] = {
      {"R", {1}, 1},
      {"RRRRRRRRRR", {1}, 1},
      {"RRRRRRRRRRR", {1, 11}, 2},
      {"RRRRRRRRRRRRRRRRRRRRRRRRR", {1, 11, 21}, 16},
      // Five transformers among the first ten devices: 15 rows do not fit.
      {"RXRXRXRXRXRR", {1, 9}, 5},
      {"XXXXXX", {1}, 1},  // twelve rows
      {"XXXXXXX", {1, 7}, 2},
      {"RRRRRRRRRRRX", {1, 11}, 3},  // the transformer would be the thirteenth row
      {"MRRRRRRRRR", {1}, 1},  // eleven rows
      {"XXXXXXXXXXXXXXXXXXXXXXXXX", {1, 7, 13, 19, 25}, 20},
  };
  for (const Case& c : cases) {
    const DeviceList list = listOf(c.pattern);
    std::vector<int> firsts;
    int first = 1;
    do {
      firsts.push_back(first);
      first = nextPageOf(list, first);
    } while (first != 1 && firsts.size() < 60);
    EXPECT_EQ(firsts, c.firsts) << c.pattern;
    EXPECT_EQ(severalPages(list), c.firsts.size() > 1) << c.pattern;
    EXPECT_EQ(lastPageFirst(list), c.lastFirst) << c.pattern;
    EXPECT_EQ(pageLast(list, lastPageFirst(list)), list.deviceCount) << c.pattern;
  }
}

// Without companion slots the pages are the old ones: ten devices each.
TEST(DevicePages, OneSlotProgramsKeepTenDevicesAPage) {
  for (int count : {1, 9, 10, 11, 20, 25, 40}) {
    DeviceList list = listOf(std::string(static_cast<std::size_t>(count), 'R'), false);
    for (int first = 1; first <= count; first += 10) {
      EXPECT_EQ(pageLast(list, first), std::min(first + 9, count));
      EXPECT_EQ(nextPageOf(list, first), nextPage(first, count));
    }
    EXPECT_EQ(lastPageFirst(list), std::max(1, count - 9));
  }
}

}  // namespace
}  // namespace zarb
