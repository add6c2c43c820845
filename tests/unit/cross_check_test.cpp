// Device voltages and currents of DC and AC circuits against an independent
// solver. Each tests/data/cross_check/NAME.cir holds a circuit both as our
// slot list ("* zarb" lines) and as an ngspice netlist; NAME.out is what
// ngspice printed for it (see generate.py there): vdK and idK for every slot K.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/network/complex.h"
#include "core/devices/model_network.h"
#include "core/network/nodal.h"
#include "tests/unit/cross_check_files.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;

struct Reference {
  std::string name;
  Domain domain = Domain::DC;
  DeviceList list;
  std::map<int, ComplexValue> volts, amps;  // by slot
};

Reference readCircuit(const fs::path& cir) {
  Reference ref;
  ref.name = cir.stem().string();
  ref.list.capacity = 40;
  std::ifstream in(cir);
  std::string line;
  int s = 0;
  while (std::getline(in, line)) {
    std::istringstream words;
    const std::string what = test::zarbLine(line, words);
    if (what == "ac") {
      ref.domain = Domain::AC;
      ref.list.capacity = 50;
      ref.list.pairedSlots = true;
    } else if (what == "frequency") {
      words >> ref.list.frequency;
    } else if (what == "slot") {
      Device& d = ref.list.slot(++s);
      d = test::readDevice(words);
      if (!d.hasCode("   ")) ++ref.list.deviceCount;
    }
  }
  ref.list.slotCount = static_cast<std::int16_t>(s);
  if (ref.domain == Domain::DC) ref.list.slotCount = ref.list.deviceCount;

  // Result lines: "vd3 = 1.5e+00" (DC) or "id3 = 1.5e+00,-2.0e-01" (AC).
  std::ifstream out(fs::path(cir).replace_extension(".out"));
  while (std::getline(out, line)) {
    const bool volts = line.rfind("vd", 0) == 0;
    if (!volts && line.rfind("id", 0) != 0) continue;
    std::istringstream words(line.substr(2));
    int slot;
    std::string equals, value;
    if (!(words >> slot >> equals >> value) || equals != "=") continue;
    const std::size_t comma = value.find(',');
    ComplexValue z{std::stod(value.substr(0, comma)), comma == std::string::npos ? 0.0 : std::stod(value.substr(comma + 1))};
    (volts ? ref.volts : ref.amps)[slot] = z;
  }
  return ref;
}

std::vector<Reference> readAll() {
  std::vector<Reference> refs;
  for (const fs::path& f : test::crossCheckCircuits("cross_check")) refs.push_back(readCircuit(f));
  return refs;
}

double largest(const std::map<int, ComplexValue>& values) {
  double m = 0.0;
  for (const auto& [slot, z] : values) m = std::max(m, std::hypot(z.re, z.im));
  return m;
}

// The reference prints 13 digits: relative 1e-6, with a floor of 1e-6 of the
// circuit's largest voltage (current) for values that are nearly zero against
// the rest (the device values are held as floats, the netlists as typed); AC
// also compares the phase of every value that is not.
void expectClose(ComplexValue ours, ComplexValue theirs, double scale, bool ac, const std::string& what) {
  const double floor = 1e-6 * scale;
  if (!ac) {
    EXPECT_NEAR(ours.re, theirs.re, 1e-6 * std::fabs(theirs.re) + floor) << what;
    return;
  }
  const double mag = magnitude(theirs.re, theirs.im);
  EXPECT_NEAR(magnitude(ours.re, ours.im), mag, 1e-6 * mag + floor) << what << " magnitude";
  if (mag > 1e-6 * scale) {
    double diff = phaseDegrees(ours.re, ours.im) - phaseDegrees(theirs.re, theirs.im);
    diff = std::remainder(diff, 360.0);
    EXPECT_NEAR(diff, 0.0, 1e-4) << what << " phase";
  }
}

TEST(CrossCheck, DeviceVoltagesAndCurrentsAgreeWithAnIndependentSolver) {
  const std::vector<Reference> refs = readAll();
  int dc = 0, ac = 0;
  for (const Reference& ref : refs) {
    SCOPED_TRACE(ref.name);
    (ref.domain == Domain::DC ? dc : ac) += 1;
    const NetworkLimits& limits = ref.domain == Domain::DC ? kDcNetworkLimits : kAcNetworkLimits;
    ModelNetwork net;
    NodalSystem sys;
    NodalSolution sol;
    ASSERT_EQ(buildModelNetwork(ref.list, ref.domain, limits, net).status, ModelStatus::Ok);
    ASSERT_EQ(solveNodal(net, ref.list, ref.domain, limits, sys, sol), SolveStatus::Ok);
    ASSERT_EQ(static_cast<int>(ref.volts.size()), ref.list.slotCount);
    ASSERT_EQ(static_cast<int>(ref.amps.size()), ref.list.slotCount);
    const double scaleV = largest(ref.volts), scaleI = largest(ref.amps);
    for (int s = 1; s <= ref.list.slotCount; ++s) {
      const std::string slot = "slot " + std::to_string(s) + " " + std::string(ref.list.slot(s).codeText());
      expectClose(sol.branchVoltage[static_cast<std::size_t>(s)], ref.volts.at(s), scaleV,
                  ref.domain == Domain::AC, slot + " voltage");
      expectClose(sol.branchCurrent[static_cast<std::size_t>(s)], ref.amps.at(s), scaleI,
                  ref.domain == Domain::AC, slot + " current");
    }
  }
  EXPECT_GE(dc, 6);
  EXPECT_GE(ac, 6);
}

}  // namespace
}  // namespace zarb
