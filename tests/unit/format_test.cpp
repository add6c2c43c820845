/*
 * Checks the two text producers of the console layer, formatRecord and listDirected, character for
 * character against stored reference output. One-letter helpers wrap plain C++ values as items,
 * the tests pass a layout and its items to the formatter, and the returned text (for records also
 * the open flag) is compared with the expected string. Reference rows come from a tab-separated
 * data file and from tables in the code, while one test takes its expectations from snprintf at
 * run time. Two death tests cover bad formats and bad items, which must end the process with a
 * message instead of returning a record. The tests share no mutable data, so they can run in any
 * order.
 */
#include "core/console/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zarb {
namespace {

// The parameter is long long, so an int literal and a 64-bit value become the same kind of item.
// The tables use this for I(-2147483648) and for the smallest long long, which an I20 field still
// has to print in full.
FormatItem I(long long v) { return FormatItem{v}; }
// The float parameter does the rounding and the widening to double loses nothing. R(0.1f)
// therefore carries 0.100000001490..., not the double nearest 0.1, and formatRecord can still
// recognise the value as a 32-bit real. Passing a double literal through R narrows it; use D to
// keep all its bits.
FormatItem R(float v) { return FormatItem{static_cast<double>(v)}; }  // a 32-bit real, as the programs hold them
FormatItem D(double v) { return FormatItem{v}; }
FormatItem S(std::string_view v) { return FormatItem{v}; }
// A real by its decimal digits: sign, digits, exponent (0.digits x 10**exponent)
// and whether more nonzero digits follow.
FormatItem X(std::string_view digits, long exponent, bool inexact = false) {
  // Only what the arguments give is set, so the helper relies on a default DecimalReal being
  // non-negative with no digits. X("-25", -399) becomes negative with digits 2 and 5, that is
  // -0.25 x 10**-399. X("", 0) leaves the digit list empty, which must print as zero.
  DecimalReal v;
  // The empty check has to come first, because front() on an empty string_view is undefined and
  // the zero case passes an empty string. The sign is then removed so that the loop below stores
  // digits alone.
  if (!digits.empty() && digits.front() == '-') {
    v.negative = true;
    digits.remove_prefix(1);
  }
  // Digits are stored as characters, most significant first, with count serving as both write
  // index and final length. Nothing is checked or normalised here: the caller must pass decimal
  // digits without a point, and no more of them than the array holds.
  for (char c : digits) v.digits[static_cast<std::size_t>(v.count++)] = c;
  v.exponent = exponent;
  v.inexact = inexact;
  return FormatItem{v};
}
// Rows write kInf and kNaN straight into an item list without D(), since a FormatItem is built
// from a double implicitly. The sign matters to the expected text: -Infinity needs nine columns,
// so G9.3 prints it in full while F8.2 falls back to -Inf.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every row of the reference table of single fields, exactly.
TEST(FormatRecord, EditDescriptorReferenceCases) {
  // ZARB_TEST_DATA has to be a string literal supplied by the build, because the path is formed by
  // joining adjacent literals at compile time.
  std::ifstream file(ZARB_TEST_DATA "/edit_descriptor_cases.tsv");
  ASSERT_TRUE(file) << "cannot open " << ZARB_TEST_DATA "/edit_descriptor_cases.tsv";
  std::string line;
  std::getline(file, line);  // heading
  // Guards against an empty pass. If the file held just its heading, the loop would check nothing
  // and the test would still succeed without this flag.
  bool anyRow = false;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    // One assertion covers both missing tabs. With no tab at all, tab1 is npos and tab1 + 1 wraps
    // to 0, so the second search scans the whole line and also ends at npos. With a single tab the
    // second search finds nothing either.
    std::size_t tab1 = line.find('\t');
    std::size_t tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << line;
    std::string layout = line.substr(0, tab1);
    // The value stays text until the layout decides its kind. A layout that begins with "(I" sends
    // it through stoll; any other goes through strtof, which rounds the decimal text to a float in
    // one step, with no double in between. The test looks at the first two characters alone, so a
    // row such as "(1X,I3)" would get a real and not an integer.
    std::string value = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string field = line.substr(tab2 + 1);
    // The brackets keep blanks at either end of a field visible in the data file. A field of two
    // blanks and a 7 is stored as [  7], and an empty one as [], which is why a size of 2 is the
    // least accepted. The assertion also protects the substr below, whose length is size() - 2.
    ASSERT_TRUE(field.size() >= 2 && field.front() == '[' && field.back() == ']') << line;
    field = field.substr(1, field.size() - 2);
    // The value is converted to a 32-bit real first (integers for I layouts).
    FormatItem item = layout.rfind("(I", 0) == 0 ? I(std::stoll(value)) : R(std::strtof(value.c_str(), nullptr));
    Record r = formatRecord(layout, {item});
    EXPECT_EQ(r.text, field) << layout << " of " << value;
    // No row of this table may end its layout with a reached backslash, since that would leave the
    // record open.
    EXPECT_FALSE(r.open);
    anyRow = true;
  }
  EXPECT_TRUE(anyRow);
}

// Every format text of the dialogues, tables and listings with representative
// items. The expected records were produced once with gfortran 12 (a backslash
// written as $ there) and pasted here. Widths, where given, are the record
// lengths the tables are laid out for, carriage-control blank included: device
// table 80, DC result table 74, AC phasor table 81.
struct RecordCase {
  // Blanks outside quotes carry no meaning, so the wide gaps in some rows can stay as they are.
  // Two literals may also follow each other without a comma, as in '|'         ' ', where the gap
  // is what keeps them apart. With the quotes touching, '' inside a literal would mean one
  // apostrophe.
  std::string_view format;
  // Items are consumed from left to right, one for each data descriptor, with repeat counts
  // expanded. The row for device 3 of the DC table takes nine: 3 for I2, RES for A3, 1000 for
  // G10.4, then 1, 2 and 0 for 3(I3), 0 for I2, and two reals for the last two G10.4 fields. X
  // descriptors and literals take none.
  std::vector<FormatItem> items;
  // Trailing blanks are part of the expectation. A G field in fixed form leaves four blanks where
  // the exponent would stand, so -1.5 in G9.3 is "-1.50" followed by four blanks. An editor that
  // strips or realigns these strings breaks the test.
  std::string_view expected;
  // True for layouts that end in a backslash, which in the C++ source is written as two. These are
  // the prompts and counters after which the cursor stays on the line.
  bool open;
  std::size_t width;  // 0: not a table record
};

TEST(FormatRecord, EveryLayoutOfTheProgramsMatchesTheReference) {
  // Layouts repeat with different values to reach different forms of the same field. G9.3 shows
  // 1000 as 0.100E+04, because fixed form with three digits ends below 1000, while G10.4 still
  // prints it as 1000. with four digits. A negative value in exponent form drops the zero before
  // the point to fit: -0.0025 in G9.3 is -.250E-02, nine characters. Rounding can carry as well,
  // so 99999 in G10.4 becomes 0.1000E+06 and 179.99 becomes 180.0. Negative zero keeps its sign.
  const RecordCase cases[] = {
    {"(' +----------+--------+--------+----------+----------',      '--------+------------------+')",
     {},
     " +----------+--------+--------+----------+------------------+------------------+", false, 80},
    {"(' |  Device  | + Node | - Node | Out node |          ',            '  Device  values           |' )",
     {},
     " |  Device  | + Node | - Node | Out node |            Device  values           |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,'                  |                  |')",
     {I(12), S("NUL"), I(3), I(4)},
     " | #12  NUL |    3   |    4   |          |                  |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,'                  |                  |')",
     {I(1), S("VS "), I(-5), I(30)},
     " | # 1  VS  |   -5   |   30   |          |                  |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |                  |' )",
     {I(2), S("RES"), I(1), I(2), R(1000.0f), S(" ohms ")},
     " | # 2  RES |    1   |    2   |          | 0.100E+04  ohms  |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |                  |' )",
     {I(40), S("CAP"), I(2), I(0), R(4.7e-6f), S("farads")},
     " | #40  CAP |    2   |    0   |          | 0.470E-05 farads |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |                  |' )",
     {I(3), S("RES"), I(1), I(0), R(0.0f), S(" ohms ")},
     " | # 3  RES |    1   |    0   |          |  0.00      ohms  |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |                  |' )",
     {I(9), S("VS "), I(1), I(0), R(-12.5f), S(" volts")},
     " | # 9  VS  |    1   |    0   |          | -12.5      volts |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |   ',I3,             '    |                  |                  |')",
     {I(6), S("IOA"), I(1), I(2), I(3)},
     " | # 6  IOA |    1   |    2   |     3    |                  |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'         ' ', G9.3, 1X, A6, ' | Cont device = ', I3, '|'  )",
     {I(3), S("VVS"), I(2), I(0), R(10.0f), S("  v/v "), I(1)},
     " | # 3  VVS |    2   |    0   |          |  10.0       v/v  | Cont device =   1|", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'         ' ', G9.3, 1X, A6, ' | Cont device = ', I3, '|'  )",
     {I(15), S("CCS"), I(4), I(5), R(-0.0025f), S("  a/a "), I(40)},
     " | #15  CCS |    4   |    5   |          | -.250E-02   a/a  | Cont device =  40|", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'         ' ', G9.3, 1X, A6, ' | Cont device = ', I3, '|'  )",
     {I(7), S("VCS"), I(4), I(0), R(1.0e5f), S("  a/v "), I(-3)},
     " | # 7  VCS |    4   |    0   |          | 0.100E+06   a/v  | Cont device =  -3|", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |  v(0) = ', G9.3, '|')",
     {I(5), S("CAP"), I(2), I(0), R(1.0e-6f), S("farads"), R(-1.5f)},
     " | # 5  CAP |    2   |    0   |          | 0.100E-05 farads |  v(0) = -1.50    |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'       ,' ',G9.3,1X, A6,' |  i(0) = ', G9.3, '|')",
     {I(8), S("IND"), I(3), I(0), R(0.01f), S("henrys"), R(0.25f)},
     " | # 8  IND |    3   |    0   |          | 0.100E-01 henrys |  i(0) = 0.250    |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,' ',G9.3,1X,A6,' | ', G9.3,1X,A7,'|' )",
     {I(1), S("VS "), I(1), I(0), R(10.0f), S(" volts"), R(-90.0f), S("degrees")},
     " | # 1  VS  |    1   |    0   |          |  10.0      volts | -90.0     degrees|", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |          |'        ,' ',G9.3,1X,A6,' | ', G9.3,1X,A7,'|' )",
     {I(10), S("ML "), I(1), I(0), R(1.0e-3f), S("henrys"), R(5.0e-4f), S("henrys ")},
     " | #10  ML  |    1   |    0   |          | 0.100E-02 henrys | 0.500E-03 henrys |", false, 80},
    {"(' | ', 8X, ' |  ',I3,'   |  ',I3,'   |          |'                ,' ',G9.3,1X, A6,' |                  |' )",
     {I(3), I(0), R(2.0f), S(" turns")},
     " |          |    3   |    0   |          |  2.00      turns |                  |", false, 80},
    {"(' | #', I2, 2X, A3, ' |  ',I3,'   |  ',I3,'   |   ',I3,            '    | GBP = ', G9.3, '  | DCgain= ', G9.3, '|')",
     {I(7), S("NOA"), I(1), I(2), I(3), R(6.28e6f), R(1.0e5f)},
     " | # 7  NOA |    1   |    2   |     3    | GBP = 0.628E+07  | DCgain= 0.100E+06|", false, 80},
    {"('      +----------+------------+------------+----+'          ,'------------+-----------+')",
     {},
     "      +----------+------------+------------+----+------------+-----------+", false, 74},
    {"('      |  DEVICE  |   VALUE    |    NODES   | CD |'          ,'   VOLTS    |    AMPS   |')",
     {},
     "      |  DEVICE  |   VALUE    |    NODES   | CD |   VOLTS    |    AMPS   |", false, 74},
    {"( 6X,'| #', I2, 2X, A3, ' | ', G10.4, ' | ', 3(I3),'  | ',      I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(3), S("RES"), R(1000.0f), I(1), I(2), I(0), I(0), R(5.0f), R(0.005f)},
     "      | # 3  RES |  1000.     |   1  2  0  |  0 |  5.000     | 0.5000E-02|", false, 74},
    {"( 6X,'| #', I2, 2X, A3, ' | ', G10.4, ' | ', 3(I3),'  | ',      I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(7), S("IOA"), R(0.0f), I(1), I(2), I(3), I(0), R(-12.5f), R(-1.25e-3f)},
     "      | # 7  IOA |  0.000     |   1  2  3  |  0 | -12.50     | -.1250E-02|", false, 74},
    {"( 6X,'| #', I2, 2X, A3, ' | ', G10.4, ' | ', 3(I3),'  | ',      I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(12), S("VVS"), R(10.0f), I(4), I(0), I(0), I(11), R(-0.0f), R(3.33333e-7f)},
     "      | #12  VVS |  10.00     |   4  0  0  | 11 | -0.000     | 0.3333E-06|", false, 74},
    {"( 6X,'| #', I2, 2X, A3, ' | ', G10.4, ' | ', 3(I3),'  | ',      I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(40), S("CS "), R(2.0e-3f), I(30), I(29), I(0), I(0), R(99999.0f), R(2.0e-3f)},
     "      | #40  CS  | 0.2000E-02 |  30 29  0  |  0 | 0.1000E+06 | 0.2000E-02|", false, 74},
    {"('      NODES : From node, To node, Output node ',                  '( for op amps )')",
     {},
     "      NODES : From node, To node, Output node ( for op amps )", false, 0},
    {"('      CD    : Controlling device number ( for controlled'         ,' sources )')",
     {},
     "      CD    : Controlling device number ( for controlled sources )", false, 0},
    {"('      VALUE : In ohms, amps, volts, volts/amps, amps/'             ,'volts or unitless')",
     {},
     "      VALUE : In ohms, amps, volts, volts/amps, amps/volts or unitless", false, 0},
    {"(15X,'VOLTAGE (volts) = MAG * C O S ( FREQ * t  +  PHASE )')",
     {},
     "               VOLTAGE (volts) = MAG * C O S ( FREQ * t  +  PHASE )", false, 0},
    {"(15X,'CURRENT (amps) = MAG * C O S ( FREQ * t  +  PHASE ) ')",
     {},
     "               CURRENT (amps) = MAG * C O S ( FREQ * t  +  PHASE ) ", false, 0},
    {"(' +----------+------------+------------+-----------'         ,'+----+------------+-----------+')",
     {},
     " +----------+------------+------------+-----------+----+------------+-----------+", false, 81},
    {"(' |  DEVICE  |          VALUE          |   NODES   '         ,'| CD |     MAG    |   PHASE   |')",
     {},
     " |  DEVICE  |          VALUE          |   NODES   | CD |     MAG    |   PHASE   |", false, 81},
    {"(' | #', I2, 2X, A3, ' | ', G10.4, ' |            |',           3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(4), S("RES"), R(50.0f), I(1), I(2), I(0), I(0), R(0.7071068f), R(-45.0f)},
     " | # 4  RES |  50.00     |            |  1  2  0  |  0 | 0.7071     | -45.00    |", false, 81},
    {"(' | #', I2, 2X, A3, ' | ', G10.4, ' |            |',           3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(1), S("VS "), R(10.0f), I(1), I(0), I(0), I(0), R(10.0f), R(0.0f)},
     " | # 1  VS  |  10.00     |            |  1  0  0  |  0 |  10.00     |  0.000    |", false, 81},
    {"(' | #', I2, 2X, A3, ' | ', G10.4, ' |            |',           3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(2), S("XFM"), R(100.0f), I(2), I(0), I(0), I(0), R(1.234e-2f), R(179.99f)},
     " | # 2  XFM |  100.0     |            |  2  0  0  |  0 | 0.1234E-01 |  180.0    |", false, 81},
    {"(' | #', I2, 2X, A3, ' | ', G10.4, ' | ', G10.4, ' |',          3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {I(8), S("ML "), R(1.0e-3f), R(5.0e-4f), I(1), I(0), I(0), I(0), R(1.234e-2f), R(89.99f)},
     " | # 8  ML  | 0.1000E-02 | 0.5000E-03 |  1  0  0  |  0 | 0.1234E-01 |  89.99    |", false, 81},
    {"(' | ', 8X, ' | ', G10.4, ' |            |',                    3(I3),'  | ', I2,' | ', G10.4, ' | ', G10.4, '|' )",
     {R(2.0f), I(3), I(0), I(0), I(0), R(0.5f), R(-180.0f)},
     " |          |  2.000     |            |  3  0  0  |  0 | 0.5000     | -180.0    |", false, 81},
    {"('      UNITS : PHASE in degrees,  FREQ =  ',G10.4,                 ' rad/sec')",
     {R(60.0f)},
     "      UNITS : PHASE in degrees,  FREQ =   60.00     rad/sec", false, 0},
    {"('      UNITS : PHASE in degrees,  FREQ =  ',G10.4,                 ' rad/sec')",
     {R(1.0e6f)},
     "      UNITS : PHASE in degrees,  FREQ =  0.1000E+07 rad/sec", false, 0},
    {"('      NODES : From node, To node, Output node ',                   '(for op amps)')",
     {},
     "      NODES : From node, To node, Output node (for op amps)", false, 0},
    {"('      CD    : Controlling device number (for controlled'          ,' sources)')",
     {},
     "      CD    : Controlling device number (for controlled sources)", false, 0},
    {"('      VALUE : In ohms, farads, henrys, amps, volts,'              ' volts/amps, or amps/volts')",
     {},
     "      VALUE : In ohms, farads, henrys, amps, volts, volts/amps, or amps/volts", false, 0},
    {"(' Currently there are ', I2,' devices in the'               ,' editor maximum of 40 allowed')",
     {I(5)},
     " Currently there are  5 devices in the editor maximum of 40 allowed", false, 0},
    {"(A,I2,A,I2,A)",
     {S(" Currently there are "), I(12), S(" devices in the editor maximum of "), I(50), S(" allowed")},
     " Currently there are 12 devices in the editor maximum of 50 allowed", false, 0},
    {"(1X,A,I2,A)",
     {S("Currently there are "), I(0), S(" devices in the editor, maximum of 40 allowed")},
     " Currently there are  0 devices in the editor, maximum of 40 allowed", false, 0},
    {"(A,A,G10.4)",
     {S(" Steady state frequency (rad/sec) "), S("of all sources is : "), R(60.0f)},
     " Steady state frequency (rad/sec) of all sources is :  60.00    ", false, 0},
    {"(A,I2)",
     {S(" OUTPUT : Current through device # "), I(3)},
     " OUTPUT : Current through device #  3", false, 0},
    {"(A,A,I2)",
     {S(" Controlling device number cannot"), S(" exceed "), I(50)},
     " Controlling device number cannot exceed 50", false, 0},
    {"(A,A,I2,A)",
     {S(" P = Print a new page"), S(" (total number of devices = "), I(25), S(" )")},
     " P = Print a new page (total number of devices = 25 )", false, 0},
    {"(A,I3,A,\\)",
     {S(" Device "), I(7), S(" : ")},
     " Device   7 : ", true, 0},
    {"(A,A,A,\\)",
     {S(" Old version "), S("CIRCUIT1.CDC  "), S(" will be replaced. Are you sure (Y/N) ? ")},
     " Old version CIRCUIT1.CDC   will be replaced. Are you sure (Y/N) ? ", true, 0},
    {"(A,\\)",
     {S(" Enter file name (ext will be .LST) : ")},
     " Enter file name (ext will be .LST) : ", true, 0},
    {"(A,A,\\)",
     {S("      P to change page, "), S("<RETURN> to continue ")},
     "      P to change page, <RETURN> to continue ", true, 0},
    {"(5X,A,A,\\)",
     {S(" P to change page, W to"), S(" write to a data file, < RETURN > to continue")},
     "      P to change page, W to write to a data file, < RETURN > to continue", true, 0},
    {"(A)",
     {S(" Enter command (M to print menu) : ")},
     " Enter command (M to print menu) : ", false, 0},
    {"(A,A)",
     {S(" If new output device is not visible,"), S(" type P to print new page.")},
     " If new output device is not visible, type P to print new page.", false, 0},
    {"(1X,I2,A)",
     {I(7), S(" Devices saved")},
     "  7 Devices saved", false, 0},
    {"(15X,A)",
     {S("E D I T O R")},
     "               E D I T O R", false, 0},
    {"(25X,A)",
     {S("S E L E C T   N E W   O U T P U T")},
     "                         S E L E C T   N E W   O U T P U T", false, 0},
    {"(26X,A)",
     {S("TRANSIENT ANALYSIS (sub-menu)")},
     "                          TRANSIENT ANALYSIS (sub-menu)", false, 0},
    {"(29X,A)",
     {S("E D I T O R")},
     "                             E D I T O R", false, 0},
    {"(32X,A)",
     {S("VALID DEVICES")},
     "                                VALID DEVICES", false, 0},
    {"(A,20X,A)",
     {S(" VS  = Voltage source"), S("CS  = Current source")},
     " VS  = Voltage source                    CS  = Current source", false, 0},
    {"(A,26X,A)",
     {S(" RES = Resistor"), S("IOA = Ideal op amp")},
     " RES = Resistor                          IOA = Ideal op amp", false, 0},
    {"(A,25X,A)",
     {S(" CAP = Capacitor"), S("IND = Inductor")},
     " CAP = Capacitor                         IND = Inductor", false, 0},
    {"(A,22X,A)",
     {S(" OCR = Open circuit"), S("SCR = Short circuit")},
     " OCR = Open circuit                      SCR = Short circuit", false, 0},
    {"(A,17X,A)",
     {S(" XFM = Ideal Transformer"), S("ML  = Coupled Coils")},
     " XFM = Ideal Transformer                 ML  = Coupled Coils", false, 0},
    {"(A,1X,A)",
     {S(" VVS = Voltage controlled voltage source"), S("VCS = Voltage controlled current source")},
     " VVS = Voltage controlled voltage source VCS = Voltage controlled current source", false, 0},
    {"(A10,A15,A9,I2)",
     {S(" OUTPUT : "), S("Current  thru  "), S("Device # "), I(4)},
     " OUTPUT : Current  thru  Device #  4", false, 0},
    {"(A10,A15,A9,I2)",
     {S(" OUTPUT : "), S("Voltage across "), S("Device # "), I(12)},
     " OUTPUT : Voltage across Device # 12", false, 0},
    {"(10X,A,G10.4)",
     {S("Magnitude  =  "), R(5.0f)},
     "          Magnitude  =   5.000    ", false, 0},
    {"(10X,A,G10.4)",
     {S("Frequency in rad/sec    =  "), R(376.99112f)},
     "          Frequency in rad/sec    =   377.0    ", false, 0},
    {"(1X, 'Number of points plotted : ', I3)",
     {I(100)},
     " Number of points plotted : 100", false, 0},
    {"(1X,'Number of points to be plotted = ', I3)",
     {I(200)},
     " Number of points to be plotted = 200", false, 0},
    {"(1X,'Iteration count number = ', I2)",
     {I(1)},
     " Iteration count number =  1", false, 0},
    {"(' N(', I2, ')  =  ', G11.5)",
     {I(0), R(1.5f)},
     " N( 0)  =   1.5000    ", false, 0},
    {"(' N(', I2, ')  =  ', G11.5, 10X, 'D(', I2, ') = ', G11.5)",
     {I(1), R(2.5e-3f), I(1), R(1.0f)},
     " N( 1)  =  0.25000E-02          D( 1) =  1.0000    ", false, 0},
    {"(' N(', I2, ')  =  ', G11.5, 10X, 'D(', I2, ') = ', G11.5)",
     {I(10), R(-123456.7f), I(10), R(0.0f)},
     " N(10)  =  -.12346E+06          D(10) =  0.0000    ", false, 0},
    {"(' Gain in dB at ', G10.4,' rad/sec   =  ',G10.4)",
     {D(1000.0), D(-3.0102999566398)},
     " Gain in dB at  1000.     rad/sec   =  -3.010    ", false, 0},
    {"(' Phase in degrees is ', G10.4)",
     {D(-45.000000000001)},
     " Phase in degrees is -45.00    ", false, 0},
    {"(1X, G10.4, '    +    j * ', G10.4)",
     {D(-0.5), D(0.86602540378444)},
     " -.5000        +    j * 0.8660    ", false, 0},
    {"(1X, G10.4, '    +    j * ', G10.4)",
     {D(-1.0e6), D(-0.0)},
     " -.1000E+07    +    j * -0.000    ", false, 0},
    {"(1X, '--> ', G9.3 )",
     {R(2.5f)},
     " -->  2.50    ", false, 0},
    {"(1X, '--> ', G9.3, ' * t ' )",
     {R(-0.5f)},
     " --> -.500     * t ", false, 0},
    {"(1X, '--> ', G9.3, ' * EXP ( ', G9.3, ' * t ) ' )",
     {R(1.0f), R(-1000.0f)},
     " -->  1.00     * EXP ( -.100E+04 * t ) ", false, 0},
    {"(1X, '--> ', G9.3, ' * t * EXP ( ', G9.3, ' * t )' )",
     {R(4.0e-3f), R(-2.0e4f)},
     " --> 0.400E-02 * t * EXP ( -.200E+05 * t )", false, 0},
    {"(1X, '--> ', G9.3, ' times an impulse function' )",
     {R(1.0e-6f)},
     " --> 0.100E-05 times an impulse function", false, 0},
    {"(5X, '<-- Number of points completed out ', I3\\)",
     {I(101)},
     "     <-- Number of points completed out 101", true, 0},
    {"(1X,I3\\)",
     {I(42)},
     "  42", true, 0},
    {"(1X,I3,\\)",
     {I(7)},
     "   7", true, 0},
    {"(1P,E10.4E2)",
     {R(1000.0f)},
     "1.0000E+03", false, 0},
    {"(1P,E10.4E2,\\)",
     {R(3.1622777f)},
     "3.1623E+00", true, 0},
    {"(1P,E9.2,\\)",
     {R(-20.0f)},
     "-2.00E+01", true, 0},
    {"(1P,E9.2\\)",
     {R(1.0e-3f)},
     " 1.00E-03", true, 0},
    {"(1P,E9.2E2,\\)",
     {R(-0.5f)},
     "-5.00E-01", true, 0},
    {"(1P,E6.0E2)",
     {R(10.0f)},
     "1.E+01", false, 0},
    {"(E8.2\\)",
     {R(2.5e-3f)},
     "0.25E-02", true, 0},
    {"(E9.3\\)",
     {R(-1.0f)},
     "-.100E+01", true, 0},
    {"(I2)",
     {I(7)},
     " 7", false, 0},
    {"(A1)",
     {S("Yes")},
     "Y", false, 0},
    {"(A14)",
     {S("CIRCUIT")},
     "       CIRCUIT", false, 0},
  };
  // Expectations here do not stop the loop, so one run reports every row that differs, each
  // labelled with its format.
  for (const RecordCase& c : cases) {
    Record r = formatRecord(c.format, std::span<const FormatItem>(c.items));
    EXPECT_EQ(r.text, c.expected) << c.format;
    EXPECT_EQ(r.open, c.open) << c.format;
    // An independent check on the pasted text. If a row were copied with a blank too many and the
    // formatter happened to agree, the comparison above would pass but the length would not.
    // Lengths are byte counts, which equal columns here because the table rows are plain ASCII.
    if (c.width != 0) {
      EXPECT_EQ(r.text.size(), c.width) << c.format;
    }
  }
}

// The notation and its corner cases: quoting, items running out, pending
// blanks, groups, Iw.m, case, scale factors, blanks inside descriptors, ties,
// narrow fields, range boundaries of G, three-digit exponents, infinities and
// NaN. Expected records produced once with gfortran 12.
struct FeatureCase {
  // These rows carry no open flag or width, so a case that has to check whether the line stays
  // open belongs in RecordCase or in the backslash test. The struct is used by the decimal-digit
  // test too.
  std::string_view format;
  // May hold fewer items than the format has descriptors. Output then runs on through literals and
  // stops at the first descriptor that finds no item: with 60 alone, 'Gain', G10.4, ' rad', G10.4
  // still prints " rad", and with no items it prints just " Gain". A colon stops earlier, so
  // "(1X,I2,:,' tail')" leaves the tail out. More items than descriptors are an error, covered by
  // the death test.
  std::vector<FormatItem> items;
  // Blanks from X are held back until something is written after them. "(A,I2,5X)" therefore
  // yields "[ 1" without five trailing blanks, and "(2X)" alone yields an empty record. Blanks
  // that belong to a literal or to a numeric field are always kept.
  std::string_view expected;
};

// Overflow is shown by filling the field with stars, never by widening it: 10 in I1 gives one
// star, -100 in I3 gives three. Before giving up, a real drops its optional zero, so -0.5 fits
// F4.2 as -.50 and 0.5 fits F3.2 as .50. Texts behave differently: A2 keeps the first two
// characters of "abc", while A6 pads on the left.
TEST(FormatRecord, NotationAndCornerCasesMatchTheReference) {
  // A scale factor holds until the next one replaces it, and it acts differently by descriptor.
  // Under 1P, F multiplies the printed value, so 1.5 in F8.2 is 15.00; E moves the point and
  // lowers the exponent, so the value is unchanged; G ignores it in fixed form and follows E
  // otherwise. Ties go to the even digit after scaling: with -2PF8.0, 150 becomes 1.5 and prints
  // 2., and 250 becomes 2.5 and also prints 2. In the same way 0.125 in F8.2 is 0.12 and 0.375 is
  // 0.38.
  const FeatureCase cases[] = {
    {"(1X,'it''s',I2)", {I(7)}, " it's 7"},
    {"(1X,'ab'  'cd',I2)", {I(7)}, " abcd 7"},
    {"(1X,\"say \"\"hi\"\"\",A)", {S("!")}, " say \"hi\"!"},
    {"(1X,'Gain', G10.4, ' rad', G10.4)", {R(60.0f)}, " Gain 60.00     rad"},
    {"(1X,'Gain', G10.4, ' rad', G10.4)", {}, " Gain"},
    {"(A,I2,5X)", {S("["), I(1)}, "[ 1"},
    {"(A,5X,A)", {S("x")}, "x"},
    {"(1X,I2,' tail')", {I(1)}, "  1 tail"},
    {"(1X,I2,:,' tail')", {I(1)}, "  1"},
    {"(1X,3(I3),I3)", {I(1), I(2), I(3), I(4)}, "   1  2  3  4"},
    {"(1X,3I3)", {I(1), I(2), I(3)}, "   1  2  3"},
    {"(1X,2(I2,1X,A2),A)", {I(1), S("ab"), I(2), S("c"), S("end")}, "  1 ab 2  cend"},
    {"(1X,2(2(I1),'-'))", {I(1), I(2), I(3), I(4)}, " 12-34-"},
    {"(1X,2(2(I1),'-'))", {I(1), I(2), I(3)}, " 12-3"},
    {"(1X,I5.3,I3.0,I3.0)", {I(7), I(0), I(5)}, "   007     5"},
    {"(1X,I4,I20)", {I(-2147483648), I(std::numeric_limits<long long>::min())}, " ****-9223372036854775808"},
    {"(1X,I1,I2,I3)", {I(10), I(-5), I(-100)}, " *-5***"},
    {"(1X,A2,'|',A6,'|',A,'|')", {S("abc"), S("abc"), S("")}, " ab|   abc||"},
    {"(1x,i3,f6.2,e10.3,g10.3,a)", {I(5), R(1.5f), R(1.5f), R(1.5f), S("z")}, "   5  1.50 0.150E+01  1.50    z"},
    {"(1PE10.3,E10.3)", {R(1.5f), R(1.5f)}, " 1.500E+00 1.500E+00"},
    {"(1P,E10.3,0P,E10.3,G10.3,-1P,E10.3)", {R(1.5f), R(1.5f), R(1.5e9f), R(1.5f)}, " 1.500E+00 0.150E+01 0.150E+10 0.015E+02"},
    {"(1P,F8.2,G10.3,G10.3)", {R(1.5f), R(1.5f), R(1.5e5f)}, "   15.00  1.50     1.500E+05"},
    {"(2P,E10.3,F8.1)", {R(1.5f), R(-1.5f)}, " 15.00E-01  -150.0"},
    // A negative scale factor on F: the rounding place can lie above the units.
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(1234.5f), R(1234.5f), R(1234.5f)}, "    123.4     12.  1.23"},
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(51.0f), R(51.0f), R(51.0f)}, "      5.1      1.  0.05"},
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(49.0f), R(49.0f), R(49.0f)}, "      4.9      0.  0.05"},
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(0.5f), R(0.5f), R(0.5f)}, "      0.0      0.  0.00"},
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(150.0f), R(150.0f), R(150.0f)}, "     15.0      2.  0.15"},
    {"(-1PF9.1,-2PF8.0,-3PF6.2)", {R(250.0f), R(250.0f), R(250.0f)}, "     25.0      2.  0.25"},
    {"(1X, I 3 , F 8 . 2 , 2 X , E 9 . 2 E 1 )", {I(5), R(2.5f), R(2.5e-3f)}, "   5    2.50    0.25E-2"},
    {"(2X)", {}, ""},
    {"()", {}, ""},
    {"('')", {}, ""},
    {"(F8.2,F4.2,F3.2,F2.0,F1.0,F4.1,F3.1)", {R(0.125f), R(-0.5f), R(0.5f), R(0.4f), R(0.0f), R(-0.04f), R(-0.04f)}, "    0.12-.50.500.*-0.0-.0"},
    {"(F8.0,F8.0,F8.2,F8.2,E9.2)", {R(2.5f), R(0.5f), R(0.125f), R(0.375f), R(0.125f)}, "      2.      0.    0.12    0.38 0.12E+00"},
    {"(F12.3,F6.1,F6.1)", {R(1.0e8f), R(99999.9f), R(-9999.99f)}, "************************"},
    {"(G6.3,G5.3,G8.3,G7.3,G8.3,G7.3)", {R(1.5f), R(1.5f), R(-1.5f), R(-1.5f), R(-0.15f), R(1.5e10f)}, "*****************************************"},
    {"(G9.3,G10.4,G11.5,G9.3)", {R(0.9995f), R(9.9995f), R(99.9995f), R(999.5f)}, " 1.00     10.00     100.00    0.100E+04"},
    {"(G12.3E3,G12.3E3,G9.3E1)", {R(1.0f), R(1.0e-20f), R(1.0e10f)}, "   1.00       0.100E-019*********"},
    {"(E9.3,E10.4E2,G9.3,E9.3E3)", {D(1.0e100), D(1.0e100), D(1.0e-300), D(1.0e-100)}, "0.100+101**********0.100-299.100E-099"},
    {"(E11.3,E9.3,G26.17)", {D(-1.0e-100), D(1.0e-99), D(0.1)}, " -0.100E-990.100E-98   0.10000000000000001    "},
    {"(G10.4,G10.4,G10.4,G9.3)", {kInf, -kInf, kNaN, -kInf}, "  Infinity -Infinity       NaN-Infinity"},
    {"(F8.2,E8.2,F4.2,F3.2,F3.2,F2.2,F2.2)", {-kInf, -kInf, -kInf, -kInf, kInf, kInf, kNaN}, "    -Inf    -Inf-Inf***Inf****"},
    {"(1P,E10.4E2,E10.4E2,E6.0E2)", {kInf, -kInf, kNaN}, "  Infinity -Infinity   NaN"},
  };
  // The format and the items are passed on unchanged, and the comparison includes leading blanks
  // and the exact number of stars.
  for (const FeatureCase& c : cases)
    EXPECT_EQ(formatRecord(c.format, std::span<const FormatItem>(c.items)).text, c.expected) << c.format;
}

// Values beyond the range of a double, given by their decimal digits, print
// by the rules of the field: a three-digit exponent takes the place of the
// letter, a longer one needs an Ee descriptor. Expected records from
// gfortran's 128-bit reals.
TEST(FormatRecord, DecimalItemsBeyondTheDoubleRange) {
  // With digits "1" and exponent 401 the value is 0.1 x 10**401, so E12.4 prints 0.1000+401 and
  // 1PE9.2, which shifts the point by one, prints 1.00+400. The shift can also lengthen the
  // exponent: 0.1 x 10**-99 fits E-99 in G10.4 but becomes 1.00-100 under 1P. Four exponent digits
  // need E4, as in 0.1235E+1001; the other fields fill with stars. In the rounding row, 99985 is a
  // tie and gives 0.9998, the same digits marked inexact give 0.9999, and 99995 carries over to
  // 0.1000+102.
  const FeatureCase cases[] = {
    {"(G10.4,G11.5,G9.3,E12.4,1PE9.2)", {X("1", 401), X("1", 401), X("1", 401), X("1", 401), X("1", 401)},
     "0.1000+4010.10000+4010.100+401  0.1000+401 1.00+400"},
    {"(F8.2,G12.4E4,E10.3E3)", {X("1", 401), X("1", 401), X("1", 401)}, "********0.1000E+04010.100E+401"},
    {"(G10.4,G11.5,G9.3,E12.4,1PE9.2)", {X("-25", -399), X("-25", -399), X("-25", -399), X("-25", -399), X("-25", -399)},
     "-.2500-399-.25000-399-.250-399 -0.2500-399-2.50-400"},
    {"(F8.2,G12.4E4,E10.3E3)", {X("-25", -399), X("-25", -399), X("-25", -399)}, "   -0.00-.2500E-0399-.250E-399"},
    {"(G10.4,G9.3,E12.4,G12.4E4,1PE9.2)", {X("123456789", 1001), X("123456789", 1001), X("123456789", 1001),
                                           X("123456789", 1001), X("123456789", 1001)},
     "*******************************0.1235E+1001*********"},
    {"(G10.4,G11.5,F8.2,E10.3E3,1PE9.2)", {X("1", -99), X("1", -99), X("1", -99), X("1", -99), X("1", -99)},
     "0.1000E-990.10000E-99    0.000.100E-099 1.00-100"},
    // Rounding on the exact digits: a tie to the even digit, the digits
    // beyond those held breaking it.
    {"(G10.4,G10.4,G10.4,G10.4)", {X("99995", 101), X("99985", 101), X("99985", 101, true), X("9999", -400, true)},
     "0.1000+1020.9998+1010.9999+1010.9999-400"},
    // Inside the range the same digits print as the double would.
    {"(G10.4,G9.3,F8.2,E9.2,G9.3)", {X("125", 0), X("-5", 1), X("125", 2), X("1", -5), X("", 0)},
     "0.1250    -5.00       12.50 0.10E-05 0.00    "},
  };
  for (const FeatureCase& c : cases)
    EXPECT_EQ(formatRecord(c.format, std::span<const FormatItem>(c.items)).text, c.expected) << c.format;
}

// The open flag depends on how far output got, not on whether the format contains a backslash. The
// two true cases supply all their items, and the second shows that no comma is needed before the
// backslash.
TEST(FormatRecord, BackslashKeepsTheLineOpenOnlyWhenReached) {
  EXPECT_TRUE(formatRecord("(A,\\)", {S(" Enter : ")}).open);
  EXPECT_TRUE(formatRecord("(E9.3\\)", {R(1.0f)}).open);
  EXPECT_FALSE(formatRecord("(A)", {S(" Enter : ")}).open);
  // Output stops at the A that has no item, before the backslash.
  Record stopped = formatRecord("(A,I3,A,\\)", {S(" Device "), I(7)});
  // I3 pads the 7 to three columns, so two blanks follow the one that ends " Device ". The text
  // written before the stop is kept.
  EXPECT_EQ(stopped.text, " Device   7");
  EXPECT_FALSE(stopped.open);
}

// G decides between fixed and exponent form in the precision of the value: a
// double that holds a 32-bit real is decided as one (the programs' reals), so
// 0.9995f, the float just below 0.9995, reaches the next range as it does in
// a 32-bit real's output; a true double is decided in double precision.
TEST(FormatRecord, GeneralRangeIsDecidedInThePrecisionOfTheValue) {
  // For three digits the border lies at 0.9995, half a unit of the third decimal below 1. At or
  // above it the value takes the next range with two decimals and prints 1.00. Judged as a double,
  // 0.9995f is about 0.99949998 and would fall below the border.
  EXPECT_EQ(formatRecord("(G9.3)", {R(0.9995f)}).text, " 1.00    ");
  EXPECT_EQ(formatRecord("(G9.3)", {D(0.9995)}).text, " 1.00    ");
  // This literal lies just under the border in double precision and does not survive a trip
  // through float, so it is judged as a double. It stays in the lower range and rounds to 0.999
  // with three decimals.
  EXPECT_EQ(formatRecord("(G9.3)", {D(0.99949999999999994)}).text, "0.999    ");
}

// Fw.d and 1PEw.d of doubles against the C library's %f and %E, which round
// the exact binary value the same way: random values of every magnitude, the
// decimal ties that a binary real can hold, and the ends of the range.
TEST(FormatRecord, FixedAndExponentDigitsMatchTheCLibrary) {
  // The fixed values come first: exact ties such as 0.125 and 2.5, powers of ten around the limit
  // of exact representation, the smallest denormal, the smallest normal and the largest double,
  // and fractions with no finite binary form.
  std::vector<double> values = {0.125, 0.375, 2.5, 3.5, 0.5, 1e22, 1e23, 9.5367431640625e-07, 5e-324,
                                2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 2.0 / 3.0, 1e15 + 0.5};
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
  // each run and platform, so a failing value can be reproduced.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 4000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The shift leaves 53 bits, as many as a double's significand holds, so both the conversion
    // and the division by 2**53 are exact.
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    // The remainder runs from 0 to 60, giving exponents from -30 to 30. Magnitudes therefore stay
    // below 1e30, inside the limit that the F comparison sets below.
    const int exponent = static_cast<int>((state >> 3) % 61) - 30;
    values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
  }
  for (double v : values) {
    for (int d : {0, 1, 3, 7, 12, 17}) {
      char layout[32];
      char expected[1024];
      // Below 1e40 a value needs at most 40 digits, a point, 17 decimals and a sign, which always
      // fits F200. The largest double has 309 digits before the point: F would fill with stars
      // where %f simply grows past its width, so the two could not agree.
      if (std::fabs(v) < 1e40) {
        std::snprintf(layout, sizeof layout, "(F200.%d)", d);
        // The # flag makes C keep the decimal point when d is 0, as F does: 2.5 prints as "2." in
        // both. The field widths match as well, so the padding is compared along with the digits.
        std::snprintf(expected, sizeof expected, "%#200.*f", d, v);
        ASSERT_EQ(formatRecord(layout, {D(v)}).text, expected) << layout << " of " << v;
      }
      // %E puts one digit before the point, which is what the scale factor 1P asks of E. Forty
      // columns leave room for a sign, 18 digits, the point and a four-character exponent.
      std::snprintf(expected, sizeof expected, "%#40.*E", d, v);
      const std::string_view e(expected);
      // Counts the characters from the letter to the end: E+05 is four, E-324 is five. The
      // continue skips the exponent comparison alone, as the F comparison for this d has already
      // run.
      if (e.size() - e.find('E') != 4) continue;  // a three-digit exponent drops the letter here
      std::snprintf(layout, sizeof layout, "(1PE40.%d)", d);
      // An assertion, not an expectation: with thousands of values and six precisions, one defect
      // could otherwise flood the log. The first mismatch ends the test and names the layout and
      // the value.
      ASSERT_EQ(formatRecord(layout, {D(v)}).text, expected) << layout << " of " << v;
    }
  }
}

// Programming errors: a clear message on stderr, then abort.
TEST(FormatRecordDeathTest, MalformedFormatsAndWrongItemsAbortWithAMessage) {
  // In this style GoogleTest starts the test program afresh for each death check instead of only
  // forking, which is slower but does not depend on what other threads are doing. The other death
  // test sets the flag for itself too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string_view format;
    std::vector<FormatItem> items;
    // A regular expression searched for anywhere in the child's stderr, so a fragment of the
    // message is enough. Parentheses and the point in ".d" are escaped because they would
    // otherwise act as operators.
    const char* message;
  };
  // The first rows break the notation, the later ones pass items that do not suit it. For E the
  // scale factor k must satisfy -d < k < d + 2, so E9.0 fails with k = 0 and 3P,E9.1 fails since 3
  // is not below 3, while 1P,E6.0 is valid. Item numbers in messages count from 1. Kinds are not
  // converted: an integer given to F8.2 aborts. A second item for "(I3)" also aborts, so the
  // format is not started again for leftover items.
  const Case cases[] = {
      {"I3", {I(1)}, "missing '\\('"},
      {"(I3", {I(1)}, "missing '\\)'"},
      {"(I3))", {I(1)}, "text after"},
      {"(' open)", {}, "unterminated"},
      {"(I)", {I(1)}, "number expected"},
      {"(I0)", {I(1)}, "width 0"},
      {"(F8)", {R(1.0f)}, "without \\.d"},
      {"(Q8.2)", {R(1.0f)}, "unknown edit descriptor"},
      {"(A,/,A)", {S("a"), S("b")}, "slash"},
      {"(A,\\,A)", {S("a"), S("b")}, "backslash"},
      {"(2(A\\))", {S("a")}, "backslash"},
      {"(,A)", {S("a")}, "misplaced comma"},
      {"(A,,A)", {S("a"), S("b")}, "misplaced comma"},
      {"(A,)", {S("a")}, "comma before"},
      {"(1X,())", {}, "empty group"},
      {"(E9.0)", {R(1.0f)}, "scale factor out of range"},
      {"(3P,E9.1)", {R(1.0f)}, "scale factor out of range"},
      {"(G9.0)", {R(1.0f)}, "Gw.0"},
      {"(I5.6)", {I(1)}, "m greater than w"},
      {"(256X)", {}, "too large"},
      {"(2'ab')", {}, "unknown edit descriptor"},
      {"(-2X)", {}, "sign"},
      {"(I3)", {R(1.0f)}, "item 1 is not an integer"},
      {"(A,F8.2)", {S("x"), I(1)}, "item 2 is not a real"},
      {"(A)", {I(1)}, "item 1 is not a text"},
      {"(I3)", {I(1), I(2)}, "more items than the format takes"},
      {"('no items')", {I(1)}, "more items than the format takes"},
  };
  // The call runs in a child process, so an abort in one row leaves the loop free to go on to the
  // next. A row fails if the call returns normally or if the message does not match.
  for (const Case& c : cases)
    EXPECT_DEATH(formatRecord(c.format, std::span<const FormatItem>(c.items)), c.message) << c.format;
}

// List-directed output (the layout of a bare PRINT *), produced once with
// gfortran 12 for 16-bit and 32-bit integers, 32-bit reals and texts.
ListItem H16(std::int16_t v) { return ListItem{v}; }
// The C++ type picks the column width. A 32-bit integer takes 12 columns and a 16-bit one 7,
// leading blanks included, so I32(5) and H16(5) print differently although the values are equal.
ListItem I32(std::int32_t v) { return ListItem{v}; }
// Passes the float itself, where R widens to double. A 32-bit real takes 17 columns: in fixed form
// the last four stay blank, in exponent form they hold the exponent.
ListItem F32(float v) { return ListItem{v}; }
ListItem T(std::string_view v) { return ListItem{v}; }
// Float versions are needed because the type of a ListItem selects its layout. Infinity and NaN
// are set to the right of the same 17 columns as other reals.
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

// There is no format here: the order and the types of the items alone determine the line.
struct ListCase {
  std::vector<ListItem> items;
  std::string_view expected;
};

TEST(ListDirected, LayoutOfEachKindMatchesTheReference) {
  // Texts that follow each other are joined without a gap, but a text after a number gets one
  // separating blank, so "x", 5, "y" ends in "5 y". Reals show nine significant digits, and 0.1f
  // thus appears as 0.100000001. Fixed form runs from 0.1 up to below 1e9: 999999936 prints in
  // full, 1e9 as 1.00000000E+09 and 0.09999 as 9.99900028E-02. An empty list gives an empty line
  // without the usual leading blank. The smallest 32-bit integer is written as a subtraction
  // because 2147483648 does not fit an int.
  const ListCase cases[] = {
    {{T("abc"), T("def")}, " abcdef"},
    {{T("x"), H16(5), T("y")}, " x      5 y"},
    {{H16(5), H16(-5), H16(32767), H16(-32768)}, "      5     -5  32767 -32768"},
    {{I32(-123), I32(2147483647), I32(-2147483647 - 1)}, "        -123  2147483647 -2147483648"},
    {{T("v"), F32(1.0f), T("w")}, " v   1.00000000     w"},
    {{F32(1.0f), F32(-1.0f), F32(0.1f), F32(1.0e10f), F32(1.0e-10f), F32(123456.7f), F32(0.0f), F32(-0.0f)}, "   1.00000000      -1.00000000      0.100000001       1.00000000E+10   1.00000001E-10   123456.703       0.00000000      -0.00000000    "},
    {{F32(1.0e38f), F32(3.14159265f), F32(1.0e-38f), F32(9999999.0f), F32(99999999.0f), F32(0.09999f)}, "   9.99999968E+37   3.14159274       9.99999935E-39   9999999.00       100000000.       9.99900028E-02"},
    {{F32(1.0e9f), F32(999999936.0f), F32(0.099999994f), F32(0.5f), F32(-1.5e-40f), F32(3.4028235e38f)}, "   1.00000000E+09   999999936.       9.99999940E-02  0.500000000      -1.50000593E-40   3.40282347E+38"},
    {{T("a"), F32(1.5f), I32(2)}, " a   1.50000000               2"},
    {{kInfF, -kInfF, kNaNF, T("x")}, "         Infinity        -Infinity              NaN x"},
    {{}, ""},
    {{H16(1), H16(2), H16(3), H16(45)}, "      1      2      3     45"},
  };
  // The vector is wrapped as a span of ListItem; the next test calls the same function name with
  // FormatItem values.
  for (const ListCase& c : cases) EXPECT_EQ(listDirected(std::span<const ListItem>(c.items)), c.expected);
}

TEST(ListDirected, FormatItemsPrintAsThirtyTwoBitValues) {
  EXPECT_EQ(listDirected({S("x"), I(5), R(1.0f)}), " x           5   1.00000000    ");
  // The line adds its own leading blank in front of the one in the text, hence two blanks at the
  // start.
  EXPECT_EQ(listDirected({S(" Hit <RETURN> to continue.")}), "  Hit <RETURN> to continue.");
}

// Values that have no 32-bit form are refused, not wrapped or rounded. The suffix DeathTest in the
// suite name makes GoogleTest run it ahead of the ordinary suites.
TEST(ListDirectedDeathTest, ValuesBeyondThirtyTwoBitsAbort) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2**40 is 1099511627776, well past the 32-bit maximum of 2147483647.
  EXPECT_DEATH(listDirected({I(1LL << 40)}), "integer beyond 32 bits");
  // The double nearest 0.1 differs from the float nearest 0.1, so narrowing would change it.
  // R(0.1f) would be accepted, because its double came from a float.
  EXPECT_DEATH(listDirected({D(0.1)}), "not a 32-bit value");
}

}  // namespace
}  // namespace zarb
