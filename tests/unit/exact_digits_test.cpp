// The result tables round the exact values, not their doubles: a decimal tie
// goes to the even digit, and a value a hair beside a tie goes its own way,
// wherever the double lies. Each expected field is the exact value, worked
// out by hand, rounded to the table's 4 digits; each circuit's doubles print
// at least one of them otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ac/ac_menu.h"
#include "dc/dc_run.h"
#include "tests/unit/nodal_run.h"
#include "tests/unit/test_circuit.h"

namespace zarb {
namespace {

using test::Dev;

// The fields of one table row, split at the bars and trimmed.
std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t bar = row.find('|'); bar != std::string::npos; start = bar + 1, bar = row.find('|', start)) {
    std::string f = row.substr(start, bar - start);
    const std::size_t first = f.find_first_not_of(' '), last = f.find_last_not_of(' ');
    out.push_back(first == std::string::npos ? "" : f.substr(first, last - first + 1));
  }
  return out;
}

struct Printed {
  int device;
  const char* first;   // DC the volts, AC the magnitude
  const char* second;  // DC the amps, AC the phase
};

struct Case {
  const char* what;
  std::vector<Dev> devices;
  std::vector<Printed> rows;  // DC: the table; AC: the voltage table (V)
  std::vector<Printed> currentRows = {};  // AC: the current table (C)
};

// The rows of a table of devices without companion rows: device k in record
// k - 1 + headings.
void expectRows(const std::vector<std::string>& table, const std::vector<Printed>& rows, std::size_t headings,
                std::size_t firstColumn, const std::string& what) {
  for (const Printed& p : rows) {
    const std::size_t at = static_cast<std::size_t>(p.device) - 1 + headings;
    ASSERT_LT(at, table.size()) << what;
    const std::vector<std::string> f = fields(table[at]);
    ASSERT_GT(f.size(), firstColumn + 1) << what << ": " << table[at];
    EXPECT_EQ(f[firstColumn], p.first) << what << ", device " << p.device << ": " << table[at];
    EXPECT_EQ(f[firstColumn + 1], p.second) << what << ", device " << p.device << ": " << table[at];
  }
}

TEST(ExactDigits, DcTablesRoundTheExactValues) {
  const std::vector<Case> cases{
      // V2 = 7.5625 and V3 = 7.0925, currents 4.4375 mA and 3.4375 mA.
      {"T attenuator",
       {{"VS", 1, 0, 12.0f}, {"RES", 1, 2, 1000.0f}, {"RES", 2, 0, 2200.0f}, {"RES", 2, 3, 470.0f}, {"CS", 3, 0, 0.001f}},
       {{1, "12.00", "-.4438E-02"}, {2, "4.438", "0.4438E-02"}, {3, "7.562", "0.3438E-02"}, {5, "7.092", "0.1000E-02"}}},
      // 9.9995 and 0.0099995: ties whose 9 rounds up, into the next decade.
      {"9.9995 V over 1 kohm", {{"VS", 1, 0, 9.9995f}, {"RES", 1, 0, 1000.0f}}, {{1, "10.00", "-.1000E-01"}}},
      {"0.0099995 V over 1 kohm", {{"VS", 1, 0, 0.0099995f}, {"RES", 1, 0, 1000.0f}}, {{1, "0.1000E-01", "-.1000E-04"}}},
      {"7.0935 V over 1 kohm", {{"VS", 1, 0, 7.0935f}, {"RES", 1, 0, 1000.0f}}, {{1, "7.094", "-.7094E-02"}}},
      // 0.099995 / (1 + 10^-18), just below the tie: the exponent form, though
      // the double lies above the tie.
      {"just below 0.099995",
       {{"VS", 1, 0, 0.099995f}, {"RES", 1, 2, 1.0f}, {"RES", 2, 0, 1e-18f}},
       {{1, "0.1000", "-.9999E-01"}, {2, "0.9999E-01", "0.9999E-01"}, {3, "0.9999E-19", "0.9999E-01"}}},
      // 1.2345 + 2/3 10^-18 across the source, just above the tie at 1.2345
      // of the resistor (whose 4 is even).
      {"just above 1.2345",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 1.2345f}, {"RES", 2, 0, 1e-18f}, {"RES", 2, 0, 2e-18f}},
       {{1, "-1.235", "1.000"}, {2, "1.234", "1.000"}, {3, "0.6667E-18", "0.6667"}}},
      // 1.2345 mA and 1.2345 / 3e38 A more through the source.
      {"just above 1.2345 mA",
       {{"VS", 1, 0, 1.2345f}, {"RES", 1, 0, 1000.0f}, {"RES", 1, 0, 3e38f}},
       {{1, "1.234", "-.1235E-02"}, {2, "1.234", "0.1234E-02"}}},
  };
  for (const Case& c : cases) {
    const DeviceList list = test::makeList(c.devices, false);
    const test::Solved s = test::solve(list, Domain::DC);
    ASSERT_EQ(s.status, SolveStatus::Ok) << c.what;
    expectRows(dcResultTable(list, s.solution, 1, list.deviceCount), c.rows, 3, 5, c.what);
  }
}

TEST(ExactDigits, AcTablesRoundTheExactMagnitudesAndPhases) {
  const std::vector<Case> cases{
      // |7.0935 + 10^-9 i| lies just above the tie; the resistor's 7.0935 is one.
      {"7.0935 ohms and 1 nH",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 7.0935f}, {"IND", 2, 0, 1e-9f}},
       {{1, "7.094", "-180.0"}, {2, "7.094", "0.000"}, {3, "0.1000E-08", "90.00"}}},
      // |4.2555 + 5.674 i| = 7.0925 exactly (3, 4, 5 times 1.4185): a tie.
      {"3-4-5 times 1.4185",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 4.2555f}, {"IND", 2, 0, 5.674f}},
       {{1, "7.092", "-126.9"}, {2, "4.256", "0.000"}, {3, "5.674", "90.00"}}},
      {"7.0935 V over 1 kohm", {{"VS", 1, 0, 7.0935f}, {"RES", 1, 0, 1000.0f}}, {{1, "7.094", "0.000"}},
       {{1, "0.7094E-02", "180.0"}, {2, "0.7094E-02", "0.000"}}},
      // A phase of 12.345 degrees, a tie whose 4 is even.
      {"12.345 degrees", {{"VS", 1, 0, 1.0f, 12.345f}, {"RES", 1, 0, 1.0f}}, {{1, "1.000", "12.34"}, {2, "1.000", "12.34"}},
       {{1, "1.000", "-167.7"}, {2, "1.000", "12.34"}}},
      // 1 + i (0.2188581 + 3.701435e-8 + 6.689224e-15): tan 12.345 degrees to
      // 21 digits, cut, so the angle is 6.4e-21 degrees below the tie (mpmath);
      // with the last digit one more it is 4.8e-20 above it.
      {"an angle just below 12.345 degrees",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 1.0f}, {"IND", 2, 3, 0.2188581f}, {"IND", 3, 4, 3.701435e-8f},
        {"IND", 4, 0, 6.689224e-15f}, {"OCR", 1, 0}},
       {{6, "1.024", "12.34"}}},
      {"an angle just above 12.345 degrees",
       {{"CS", 0, 1, 1.0f}, {"RES", 1, 2, 1.0f}, {"IND", 2, 3, 0.2188581f}, {"IND", 3, 4, 3.701435e-8f},
        {"IND", 4, 0, 6.689225e-15f}, {"OCR", 1, 0}},
       {{6, "1.024", "12.35"}}},
  };
  for (const Case& c : cases) {
    const DeviceList list = test::makeList(c.devices, true, 1.0f);
    const test::Solved s = test::solve(list, Domain::AC);
    ASSERT_EQ(s.status, SolveStatus::Ok) << c.what;
    expectRows(phasorTable(list, s.solution, 'V', 1, list.deviceCount), c.rows, 4, 6, c.what);
    expectRows(phasorTable(list, s.solution, 'C', 1, list.deviceCount), c.currentRows, 4, 6, c.what);
  }
}

}  // namespace
}  // namespace zarb
