#include "core/console/free_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {
namespace {

using Status = FreeFormRead::Status;

// The device-entry shape: two nodes and a value. Targets start at sentinel
// values, so a null value or an unreadable read shows as "unchanged".
constexpr std::int16_t kFrom0 = -7;
constexpr std::int16_t kTo0 = -8;
constexpr float kValue0 = -7.5f;

struct NodesValue {
  std::int16_t from = kFrom0;
  std::int16_t to = kTo0;
  float value = kValue0;
};

struct FeedCase {
  std::vector<std::string_view> lines;  // every line but the last must leave the read wanting more
  Status status;
  NodesValue expected;
};

TEST(FreeFormRead, LinesToStatusAndValues) {
  const FeedCase cases[] = {
      {{"1 0 5"}, Status::Done, {1, 0, 5.0f}},
      {{"1,0,5"}, Status::Done, {1, 0, 5.0f}},
      {{"  1 , 0 ,5  "}, Status::Done, {1, 0, 5.0f}},
      {{"1\t0\t5\r"}, Status::Done, {1, 0, 5.0f}},
      // Over several lines, empty lines supplying nothing.
      {{"1", "0", "5"}, Status::Done, {1, 0, 5.0f}},
      {{"", "1 0", "", "5"}, Status::Done, {1, 0, 5.0f}},
      {{"1,", "0,", "5"}, Status::Done, {1, 0, 5.0f}},
      // Values beyond those needed are ignored, readable or not.
      {{"1 0 5 99 abc"}, Status::Done, {1, 0, 5.0f}},
      // Notations of integers and reals.
      {{"+1 -0 +5."}, Status::Done, {1, 0, 5.0f}},
      {{"-32768 32767 -.5"}, Status::Done, {-32768, 32767, -0.5f}},
      {{"00012 3 .5e1"}, Status::Done, {12, 3, 5.0f}},
      {{"1 0 5d0"}, Status::Done, {1, 0, 5.0f}},
      {{"1 0 50E-1"}, Status::Done, {1, 0, 5.0f}},
      {{"1 0 0.5+1"}, Status::Done, {1, 0, 5.0f}},  // a signed exponent without its letter
      {{"1 0 4.7e-6"}, Status::Done, {1, 0, 4.7e-6f}},
      {{"1 0 1e-40"}, Status::Done, {1, 0, 1e-40f}},  // a subnormal is still a value
      // Null values leave their targets as they were; a slash ends the list.
      {{"1,,5"}, Status::Done, {1, kTo0, 5.0f}},
      {{",2,5"}, Status::Done, {kFrom0, 2, 5.0f}},
      {{"1 , , 5"}, Status::Done, {1, kTo0, 5.0f}},
      {{"1,", ",5"}, Status::Done, {1, kTo0, 5.0f}},
      {{"1", ",2,5"}, Status::Done, {1, 2, 5.0f}},  // the comma after a line's last value only separates
      {{"1 2,,"}, Status::Done, {1, 2, kValue0}},
      {{"1 /"}, Status::Done, {1, kTo0, kValue0}},
      {{"1/ 2 3"}, Status::Done, {1, kTo0, kValue0}},
      {{"/"}, Status::Done, {kFrom0, kTo0, kValue0}},
      {{"1", "/"}, Status::Done, {1, kTo0, kValue0}},
      // Repeat counts.
      {{"2*3 5"}, Status::Done, {3, 3, 5.0f}},
      {{"3*7"}, Status::Done, {7, 7, 7.0f}},
      {{"5*1"}, Status::Done, {1, 1, 1.0f}},
      {{"2* 5"}, Status::Done, {kFrom0, kTo0, 5.0f}},
      {{"2*,5"}, Status::Done, {kFrom0, kTo0, 5.0f}},
      {{"1 2*+4"}, Status::Done, {1, 4, 4.0f}},
      // Unreadable: the whole read fails and no target changes.
      {{"1 0 x"}, Status::Unreadable, {}},
      {{"1", "0 x"}, Status::Unreadable, {}},
      {{"a 0 5"}, Status::Unreadable, {}},
      {{"1.5 0 5"}, Status::Unreadable, {}},    // not an integer
      {{"1e2 0 5"}, Status::Unreadable, {}},    // not an integer either
      {{"40000 0 5"}, Status::Unreadable, {}},  // beyond 16 bits
      {{"1 -32769 5"}, Status::Unreadable, {}},
      {{"1 0 1e50"}, Status::Unreadable, {}},   // beyond a 32-bit real
      {{"1 0 -3.5e38"}, Status::Unreadable, {}},
      {{"1 0 1e-50"}, Status::Unreadable, {}},  // below the smallest subnormal
      {{"1 0 inf"}, Status::Unreadable, {}},
      {{"1 0 -Infinity"}, Status::Unreadable, {}},
      {{"1 0 nan"}, Status::Unreadable, {}},
      {{"1 0 NaN(1)"}, Status::Unreadable, {}},
      {{"1 0 5x"}, Status::Unreadable, {}},
      {{"1 0 1e"}, Status::Unreadable, {}},
      {{"1 0 ."}, Status::Unreadable, {}},
      {{"1 0 1.5.3"}, Status::Unreadable, {}},
      {{"1 0 0x10"}, Status::Unreadable, {}},
      {{"1 0 '5'"}, Status::Unreadable, {}},
      {{"1 0 +"}, Status::Unreadable, {}},
      {{"1;0;5"}, Status::Unreadable, {}},  // only blanks and commas separate
      {{"0*5 1 2"}, Status::Unreadable, {}},
      {{"*5 1 2"}, Status::Unreadable, {}},
      {{"+2*5 1"}, Status::Unreadable, {}},
      {{"2**5 1"}, Status::Unreadable, {}},
      // Not enough yet.
      {{""}, Status::NeedMore, {}},
      {{"1 0"}, Status::NeedMore, {}},
      {{"1,0,"}, Status::NeedMore, {}},
  };
  for (const FeedCase& c : cases) {
    NodesValue v;
    const NumberTarget targets[] = {&v.from, &v.to, &v.value};
    FreeFormRead read(targets);
    Status status = Status::NeedMore;
    std::string shown;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      shown += '[';
      shown += c.lines[i];
      shown += ']';
      status = read.feed(c.lines[i]);
      if (i + 1 < c.lines.size()) {
        ASSERT_EQ(status, Status::NeedMore) << shown;
      }
    }
    EXPECT_EQ(status, c.status) << shown;
    EXPECT_EQ(v.from, c.expected.from) << shown;
    EXPECT_EQ(v.to, c.expected.to) << shown;
    EXPECT_EQ(v.value, c.expected.value) << shown;
  }
}

// A prompt repeated after an unreadable answer, or asked again later, reuses
// the same read: each Done or Unreadable starts afresh.
TEST(FreeFormRead, StartsAfreshAfterEachAnswer) {
  NodesValue v;
  const NumberTarget targets[] = {&v.from, &v.to, &v.value};
  FreeFormRead read(targets);
  EXPECT_EQ(read.feed("3"), Status::NeedMore);
  EXPECT_EQ(read.feed("x"), Status::Unreadable);
  EXPECT_EQ(v.from, kFrom0);
  EXPECT_EQ(read.feed("1 2"), Status::NeedMore);  // "3" from before is forgotten
  EXPECT_EQ(read.feed("9"), Status::Done);
  EXPECT_EQ(v.from, 1);
  EXPECT_EQ(v.to, 2);
  EXPECT_EQ(v.value, 9.0f);
  EXPECT_EQ(read.feed(",,4"), Status::Done);
  EXPECT_EQ(v.from, 1);
  EXPECT_EQ(v.to, 2);
  EXPECT_EQ(v.value, 4.0f);
}

// What a Done read leaves of its last line, for a device line that answers
// several prompts at once ("XFM 1 0 1 2 0 5").
TEST(FreeFormRead, TellsWhereTheUnusedRestOfTheLastLineBegins) {
  struct Case {
    std::vector<std::string_view> lines;
    std::string_view rest;
  };
  const Case cases[] = {
      {{"1 0 5"}, ""},
      {{"1 0 5 2 0 7"}, "2 0 7"},
      {{"1,0,5,2,0,7"}, "2,0,7"},
      {{"1 0 5 ,,7"}, ",7"},  // only the comma that ends the last value goes
      {{"1 0 5  , 2"}, " 2"},
      {{"1 0 5 /"}, "/"},
      {{"1 0 / 2 0 7"}, ""},  // a slash ends the whole answer
      {{"1", "0 5 9"}, "9"},
      {{"1 0 5   "}, ""},
  };
  for (const Case& c : cases) {
    NodesValue v;
    const NumberTarget targets[] = {&v.from, &v.to, &v.value};
    FreeFormRead read(targets);
    Status status = Status::NeedMore;
    for (std::string_view line : c.lines) status = read.feed(line);
    ASSERT_EQ(status, Status::Done) << c.lines.back();
    EXPECT_EQ(c.lines.back().substr(read.unread()), c.rest) << c.lines.back();
  }
}

TEST(FreeFormRead, SixtyFourBitRealsKeepTheirPrecisionAndRange) {
  double frequency = -1.0;
  const NumberTarget targets[] = {&frequency};
  FreeFormRead read(targets);
  EXPECT_EQ(read.feed("0.1"), Status::Done);
  EXPECT_EQ(frequency, 0.1);  // not rounded through a 32-bit real
  EXPECT_EQ(read.feed("1e50"), Status::Done);
  EXPECT_EQ(frequency, 1e50);
  EXPECT_EQ(read.feed("1D300"), Status::Done);
  EXPECT_EQ(frequency, 1e300);
  EXPECT_EQ(read.feed("1e400"), Status::Unreadable);
  EXPECT_EQ(read.feed("inf"), Status::Unreadable);
  EXPECT_EQ(frequency, 1e300);
}

TEST(FreeFormRead, NoTargetsIsDoneAtOnce) {
  FreeFormRead read(std::span<const NumberTarget>{});
  EXPECT_EQ(read.feed(""), Status::Done);
}

TEST(FreeFormReadDeathTest, MoreTargetsThanItsCapacityAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::array<float, kMaxFreeFormTargets + 1> values{};
  std::array<NumberTarget, kMaxFreeFormTargets + 1> targets{};
  for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = &values[i];
  EXPECT_DEATH(FreeFormRead{targets}, "at most");
}

TEST(ParseValue, IntegerTokens) {
  struct Case {
    std::string_view token;
    std::optional<long long> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<long long>::max()},
      {"-9223372036854775808", std::numeric_limits<long long>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"1.", std::nullopt},
      {"1e2", std::nullopt},
      {"+-1", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInteger(c.token), c.value) << "[" << c.token << "]";
}

TEST(ParseValue, RealTokens) {
  struct Case {
    std::string_view token;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1", 1.0},
      {"-1.", -1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.e3", 5000.0},
      {"1E+05", 1e5},
      {"1d5", 1e5},
      {"1D-5", 1e-5},
      {"1.0+5", 1e5},
      {"1.0-5", 1e-5},
      {"1+5", 1e5},
      {"0.1", 0.1},
      {"-0", -0.0},
      {"0e999999999999", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1e309", std::nullopt},
      {"1e-400", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {".e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.e", std::nullopt},
      {"1e5.0", std::nullopt},
      {"1E5D", std::nullopt},
      {"1q5", std::nullopt},
      {"inf", std::nullopt},
      {"infinity", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> v = parseReal(c.token);
    EXPECT_EQ(v, c.value) << "[" << c.token << "]";
    if (v && c.value) {
      EXPECT_EQ(std::signbit(*v), std::signbit(*c.value)) << "[" << c.token << "]";
    }
  }
}

TEST(ParseValue, FloatsAreRoundedOnceFromTheDecimalText) {
  // Just above the midpoint between 1 and the next float: rounding through a
  // double would land on the midpoint and then go to even, down to 1.
  EXPECT_EQ(parseFloat("1.0000000596046447753906251"), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(parseFloat("1.000000059604644775390625"), 1.0f);  // the midpoint itself: to even
  EXPECT_EQ(parseFloat("0.1"), 0.1f);
  EXPECT_EQ(parseFloat("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(parseFloat("3.4028236e38"), std::nullopt);
  EXPECT_EQ(parseFloat("1e-45"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(parseFloat("1e-46"), std::nullopt);
}

// Typed values: unit prefixes, units, the resistor code. Each value is the
// decimal text with the prefix's power of ten, rounded once.
TEST(ParseValue, PrefixedTokens) {
  struct Case {
    std::string_view token;
    std::optional<double> value;
  };
  const Case cases[] = {
      // Every prefix, case-sensitive: M is mega, m milli.
      {"1f", 1e-15}, {"1p", 1e-12}, {"1n", 1e-9}, {"1u", 1e-6}, {"1\xC2\xB5", 1e-6}, {"1\xCE\xBC", 1e-6},
      {"1m", 1e-3}, {"1k", 1e3}, {"1M", 1e6}, {"1G", 1e9}, {"1T", 1e12},
      {"1meg", 1e6}, {"1Meg", 1e6}, {"1MEG", 1e6}, {"2.2k", 2.2e3}, {"-4.7u", -4.7e-6}, {".5k", 500.0},
      {"1.5e3k", 1.5e6}, {"1.5-3k", 1.5}, {"1d-3M", 1e3},
      // Units after the prefix, or alone; F is farad, f femto.
      {"2.2kohm", 2.2e3}, {"2.2kohms", 2.2e3}, {"1MOhm", 1e6}, {"1megohm", 1e6}, {"1mohm", 1e-3},
      {"10uF", 10e-6}, {"10fF", 10e-15}, {"10F", 10.0}, {"1mH", 1e-3}, {"5V", 5.0}, {"2mA", 2e-3},
      {"20ms", 20e-3}, {"1k\xCE\xA9", 1e3}, {"3\xE2\x84\xA6", 3.0},
      // The resistor code: the prefix stands for the point.
      {"4k7", 4.7e3}, {"2M2", 2.2e6}, {"1u5", 1.5e-6}, {"-4k7", -4.7e3}, {"4k7ohm", 4.7e3}, {"1meg5", 1.5e6},
      // Still unreadable.
      {"k", std::nullopt}, {"1K", std::nullopt}, {"1x", std::nullopt}, {"1kk", std::nullopt},
      {"1Hz", std::nullopt}, {"1ohmk", std::nullopt}, {"4k7k", std::nullopt}, {"4.2k7", std::nullopt},
      {"1e", std::nullopt}, {"1e999k", std::nullopt}, {"1e-330n", std::nullopt}, {"1e9999999999k", std::nullopt},
      {"infk", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePrefixedReal(c.token), c.value) << "[" << c.token << "]";
  // The plain reading refuses them all: files keep their notation.
  EXPECT_EQ(parseReal("2k"), std::nullopt);
  EXPECT_EQ(parseFloat("10uF"), std::nullopt);
  // Rounded once from the decimal text, as a plain value would be.
  EXPECT_EQ(parsePrefixedFloat("100n"), parseFloat("100e-9"));
  EXPECT_EQ(parsePrefixedFloat("4k7"), 4700.0f);
}

TEST(FreeFormRead, PrefixesOnlyWhereTypedAndOnlyForReals) {
  struct Case {
    std::string_view line;
    ValueNotation notation;
    Status status;
  };
  const Case cases[] = {
      {"2 0 2k", ValueNotation::Prefixed, Status::Done},
      {"2*1 2k", ValueNotation::Prefixed, Status::Done},
      {"2 0 2k", ValueNotation::Plain, Status::Unreadable},
      {"2k 0 5", ValueNotation::Prefixed, Status::Unreadable},  // no prefixes for nodes
  };
  for (const Case& c : cases) {
    std::int16_t from = 0, to = 0;
    float value = 0.0f;
    const NumberTarget targets[] = {&from, &to, &value};
    FreeFormRead read(targets, c.notation);
    EXPECT_EQ(read.feed(c.line), c.status) << c.line;
    if (c.status == Status::Done) {
      EXPECT_EQ(value, 2000.0f) << c.line;
    }
  }
}

TEST(ExpectationLine, NamesTheNumbersThePromptAsksFor) {
  struct Case {
    std::string_view prompt;
    std::size_t count;
    std::string_view reply;  // a failed reply, or empty
    std::string_view line;
  };
  const Case cases[] = {
      {" From node, To node, Resistance (in ohms): ", 3, "",
       "Expected 3 numbers: From node, To node, Resistance"},
      {" From node, To node, Value (volts), Phase (degrees) : ", 4, "",
       "Expected 4 numbers: From node, To node, Value, Phase"},
      {" From node, To node, Value (in farads), v(0) (in volts) : ", 4, "",
       "Expected 4 numbers: From node, To node, Value, v(0)"},
      {" Primary Coil: Dotted node, other node, turns : ", 3, "",
       "Expected 3 numbers: Primary Coil: Dotted node, other node, turns"},
      {" Frequency : ", 1, "", "Expected 1 number: Frequency"},
      {" Number of device to be changed ( 0 to abort ) : ", 1, "", "Expected 1 number: Number of device to be changed"},
      // A prompt that does not name each number is named whole.
      {" Enter frequency range (low, high) : ", 2, "", "Expected 2 numbers: Enter frequency range"},
      // A real where a whole number is wanted says so when it fits.
      {" From node, To node, Resistance (in ohms): ", 3, "2.5 0 1k",
       "Expected 3 numbers: From node, To node, Resistance; From node is a whole number"},
      {" From node, To node, Resistance (in ohms): ", 3, "2 x 1k", "Expected 3 numbers: From node, To node, Resistance"},
      {" From node, To Node, Gain, # of controlling device : ", 4, "1 0 2 1.5",
       "Expected 4 numbers: From node, To Node, Gain, # of controlling device"},  // no room for more
  };
  for (const Case& c : cases) {
    std::int16_t a = 0, b = 0, d = 0;
    float v = 0.0f;
    const NumberTarget targets[] = {&a, &b, &v, &d};
    FreeFormRead read(std::span<const NumberTarget>(targets, c.count == 4 ? 4 : 3), ValueNotation::Prefixed);
    const bool failed = !c.reply.empty() && read.feed(c.reply) == Status::Unreadable;
    EXPECT_EQ(expectationLine(c.prompt, c.count, failed ? &read : nullptr), c.line) << c.prompt;
  }
}

// A number that a 32-bit (or, for a 64-bit target, a 64-bit) real cannot
// hold is told from a typing mistake, however far beyond the range it is.
TEST(FreeFormRead, ValuesBeyondTheRangeAreToldFromMistakes) {
  struct Case {
    std::string_view line;
    bool beyondSingle;
    bool beyondDouble;
  };
  const Case cases[] = {
      {"1 0 1e39 1", true, false},   {"1 0 -1e39 1", true, false}, {"1 0 1e-50 1", true, false},
      {"1 0 1e30T 1", true, false},  {"1 0 1e400 1", true, false}, {"1 0 1e-400 1", true, false},
      {"1 0 1e99999 1", true, false}, {"1 0 1 1e400", false, true}, {"1 0 1 -1e-400", false, true},
      {"1 0 1 1e306k", false, true}, {"1 0 1x 1", false, false},   {"1 0 k 1", false, false},
      {"1.5 0 1 1", false, false},   {"1 0 1 1e40x", false, false}, {"1 0 inf 1", false, false},
  };
  for (const Case& c : cases) {
    std::int16_t from = 0, to = 0;
    float value = 0.0f;
    double omega = 0.0;
    const NumberTarget targets[] = {&from, &to, &value, &omega};
    FreeFormRead read(targets, ValueNotation::Prefixed);
    ASSERT_EQ(read.feed(c.line), Status::Unreadable) << c.line;
    EXPECT_EQ(read.beyondSingleRange(), c.beyondSingle) << c.line;
    EXPECT_EQ(read.beyondDoubleRange(), c.beyondDouble) << c.line;
  }
}

// (Iw) reads only its columns; blanks are ignored there.
TEST(ColumnRead, IntegerColumns) {
  struct Case {
    std::string_view line;
    int width;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"", 2, 0},          {"  ", 2, 0},         {" 5", 2, 5},          {"5 ", 2, 5},
      {"12345", 2, 12},    {"-1", 2, -1},        {"+5", 2, 5},          {"99", 2, 99},
      {"-99", 2, -9},      {"7abc", 1, 7},       {"1 2", 3, 12},        {"- 1", 3, -1},
      {"a1", 2, std::nullopt}, {"x", 2, std::nullopt}, {"1-", 2, std::nullopt}, {"1.", 2, std::nullopt},
      {"-", 2, std::nullopt},  {" +", 2, std::nullopt}, {"\t5", 2, std::nullopt}, {"1,", 2, std::nullopt},
      {"99999999999", 11, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readIntegerColumns(c.line, c.width), c.value) << "[" << c.line << "] I" << c.width;
}

TEST(ColumnRead, TextColumns) {
  struct Case {
    std::string_view line;
    int width;
    std::string_view text;
  };
  const Case cases[] = {
      {"CIRCUIT", 14, "CIRCUIT       "},
      {"A:VERYLONGNAME.CDC", 14, "A:VERYLONGNAME"},
      {"", 1, " "},
      {"Yes", 1, "Y"},
      {"", 3, "   "},
      {"ab", 2, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(readTextColumns(c.line, c.width), c.text) << "[" << c.line << "] A" << c.width;
}

}  // namespace
}  // namespace zarb
