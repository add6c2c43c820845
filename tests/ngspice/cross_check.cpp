// Cross-check of the programs against ngspice. Every circuit file of the
// examples and of the transcript fixtures, and every netlist of
// tests/data/netlists (imported first: the round trip), is exported with
// zarbnet, solved by ngspice, solved by our program, and the two compared
// within the digits our program prints. Each netlist is also solved by
// ngspice as written, and its node voltages compared with the import's.
//
// Usage: cross_check BUILD_DIR SOURCE_DIR WORK_DIR
// Exit status 0 all agree, 1 a disagreement or failure, 77 ngspice is not
// installed (the test is then skipped, unless ZARB_REQUIRE_NGSPICE=1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

#include "plot/plot_file.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string lowerExt(const fs::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e;
}

struct Tools {
  fs::path build, source, work;
  fs::path program(const std::string& name) const { return build / name; }
};

struct Complex {
  double re = 0.0, im = 0.0;
  double mag() const { return std::hypot(re, im); }
  double phaseDegrees() const { return std::atan2(im, re) * 180.0 / 3.14159265358979323846; }
};

// ngspice's "vd3 = 1.5e+00" (DC) or "vd3 = 1.5e+00,-2.0e-01" (AC) lines, of
// the vectors whose names begin with one of prefixes.
std::map<std::string, Complex> ngspiceValues(const std::string& output,
                                             const std::vector<std::string>& prefixes = {"vd", "id"}) {
  std::map<std::string, Complex> values;
  for (const std::string& line : lines(output)) {
    const std::size_t eq = line.find(" = ");
    const bool named =
        std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return line.rfind(p, 0) == 0; });
    if (eq == std::string::npos || line.size() < 3 || !named) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 3);
    const std::size_t comma = value.find(',');
    char* end = nullptr;
    Complex z;
    z.re = std::strtod(value.c_str(), &end);
    if (end == value.c_str()) continue;
    if (comma != std::string::npos) z.im = std::strtod(value.c_str() + comma + 1, nullptr);
    values[key] = z;
  }
  return values;
}

// A number as our program printed it, with the unit of its last digit.
struct Printed {
  std::string text;
  double value = 0.0;
  double unit = 0.0;
};

std::optional<Printed> printed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  Printed p;
  p.text = text;
  p.value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  const std::size_t e = text.find_first_of("Ee");
  const std::string mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  p.unit = std::pow(10.0, exponent - decimals);
  return p;
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < row.size()) {
    std::size_t bar = row.find('|', at);
    if (bar == std::string::npos) bar = row.size();
    out.push_back(row.substr(at, bar - at));
    at = bar + 1;
  }
  return out;
}

// The table rows of a listing, one vector of cells per row: DC one table
// (volts and amps), AC two (voltage then current, magnitude and phase).
std::vector<std::vector<std::string>> listingRows(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& text : lines(listing)) {
    const std::string line = text.substr(std::min(text.size(), text.find_first_not_of(' ')));
    if (line.rfind("|", 0) != 0 || line.find("DEVICE") != std::string::npos) continue;
    rows.push_back(cells(line));
  }
  return rows;
}

struct Check {
  std::string circuit;
  std::string netlist;  // shown with a disagreement
  int failures = 0;
  int compared = 0;
  int refused = 0;

  void fail(const std::string& what) {
    if (failures == 0) std::printf("---- %s: disagreement\n", circuit.c_str());
    std::printf("  %s\n", what.c_str());
    ++failures;
  }
};

// Within the printed digits: half a unit of the last printed digit, plus a
// little for ngspice's own model error (the op amp and nullor gain of 1e9),
// with a floor of 1e-6 of the largest value of its kind for near-zero values.
void compare(Check& c, const std::string& what, const Printed& ours, double theirs, double floor) {
  ++c.compared;
  const double tolerance = 0.5 * ours.unit * (1.0 + 1e-9) + 1e-6 * std::fabs(theirs) + floor;
  if (!(std::fabs(ours.value - theirs) <= tolerance)) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: ours %s, ngspice %.10g (tolerance %.3g)", what.c_str(), ours.text.c_str(),
                  theirs, tolerance);
    c.fail(text);
  }
}

void comparePhase(Check& c, const std::string& what, const Printed& ours, double theirs) {
  ++c.compared;
  const double diff = std::remainder(ours.value - theirs, 360.0);
  const double tolerance = 0.5 * ours.unit * (1.0 + 1e-9) + 1e-4;
  if (!(std::fabs(diff) <= tolerance)) {
    char text[256];
    std::snprintf(text, sizeof text, "%s phase: ours %s, ngspice %.8g degrees", what.c_str(), ours.text.c_str(), theirs);
    c.fail(text);
  }
}

double largest(const std::map<std::string, Complex>& v, char kind) {
  double m = 0.0;
  for (const auto& [key, z] : v)
    if (key[0] == kind) m = std::max(m, z.mag());
  return m;
}

// Circuits where our program and ngspice differ for a reason that is known
// and kept; the run says so instead of failing.
#define ZARB_LADDER_ZEROS                                                                                   \
  "ngspice's pole-zero analysis reports 23 zeros between 1e11 and 1e26 rad/sec for this all-pole LC ladder " \
  "(its five poles and the whole frequency response agree)"
constexpr const char* kKnownDifferences[][2] = {
    {"examples.BUTTER.CTF", ZARB_LADDER_ZEROS},
    {"transcripts.tf.pole_zero_map.files.BUTTER.CTF", ZARB_LADDER_ZEROS},
};
#undef ZARB_LADDER_ZEROS

const char* knownDifference(const std::string& circuit) {
  for (const auto& [name, why] : kKnownDifferences)
    if (*name != '\0' && circuit == name) return why;
  return nullptr;
}

// Runs ngspice in batch mode on a netlist; returns its standard output (its
// messages go to a file of their own, so that they cannot split a line).
std::string runNgspice(const Tools& t, const fs::path& netlist, const fs::path& out, int timeoutSeconds = 0) {
  const std::string limit = timeoutSeconds > 0 ? "timeout " + std::to_string(timeoutSeconds) + " " : "";
  shell("cd " + quoted(t.work) + " && " + limit + "ngspice -b " + quoted(netlist) + " >" + quoted(out) + " 2>" +
        quoted(fs::path(out).replace_extension(".stderr")));
  return readText(out);
}

// Runs our program on the circuit with the answers that write its listing.
std::optional<std::string> ourListing(const Tools& t, const fs::path& circuit, bool ac, const fs::path& dir,
                                      std::string& transcript) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string ext = ac ? ".CAC" : ".CDC";
  fs::copy_file(circuit, dir / ("C" + ext));
  // AC: "Y" proceeds after a connectivity warning, and the sub-menu takes
  // the extra ones for an unknown command.
  const std::string answers = ac ? "\nL\nC\nR\nY\nY\nY\nW\nRESULT\nX\nX\n" : "\nL\nC\nR\nW\nRESULT\n\nX\n";
  std::ofstream(dir / "answers") << answers;
  shell("cd " + quoted(dir) + " && " + quoted(t.program(ac ? "zarbac" : "zarbdc")) + " <answers >transcript 2>&1");
  transcript = readText(dir / "transcript");
  if (!fs::exists(dir / "RESULT.LST")) return std::nullopt;
  return readText(dir / "RESULT.LST");
}

void checkNetwork(const Tools& t, const fs::path& circuit, const std::string& name, bool ac, Check& c) {
  const fs::path dir = t.work / name;
  fs::create_directories(t.work);
  const fs::path netlist = t.work / (name + ".cir");
  std::string transcript;
  const std::optional<std::string> listing = ourListing(t, circuit, ac, dir, transcript);
  const fs::path refusal = t.work / (name + ".refusal");
  if (shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " --probe -o " + quoted(netlist) + " 2>" +
            quoted(refusal)) != 0) {
    // zarbnet refuses what our program refuses, in the same words.
    std::string why = readText(refusal);
    why = why.substr(std::min(why.size(), why.find(": device #") + 2));
    why = why.substr(0, why.find('\n'));
    auto lowered = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      return text;
    };
    if (!listing && !why.empty() && lowered(transcript).find(lowered(why)) != std::string::npos) {
      ++c.compared;
      std::printf("---- %s: both refuse it: %s\n", c.circuit.c_str(), why.c_str());
      return;
    }
    c.fail("zarbnet export refused the circuit: " + readText(refusal));
    return;
  }
  const fs::path plain = t.work / (name + ".plain.cir");
  shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " -o " + quoted(plain));
  c.netlist = readText(plain);
  const fs::path out = t.work / (name + ".ngspice");
  const std::string ngspiceText = runNgspice(t, netlist, out);
  const std::map<std::string, Complex> theirs = ngspiceValues(ngspiceText);
  if (!listing && transcript.find("No solution found") != std::string::npos) {
    if (ngspiceText.find("singular matrix") != std::string::npos || theirs.empty()) {
      ++c.compared;
      std::printf("---- %s: neither program solves it (ours: No solution found; ngspice: singular matrix)\n",
                  c.circuit.c_str());
      return;
    }
    // The ideal op amp and the nullor stand for a gain of 1e9 in the netlist.
    // Where the ideal circuit has no solution, ngspice's values grow with that
    // gain: solved once more at 1e12, they are about a thousand times larger.
    const std::string text = readText(netlist);
    if (text.find("1e+09") != std::string::npos) {
      std::string higher = text;
      for (std::size_t at; (at = higher.find("1e+09")) != std::string::npos;) higher.replace(at, 5, "1e+12");
      const fs::path again = t.work / (name + ".gain.cir");
      std::ofstream(again) << higher;
      const std::map<std::string, Complex> grown = ngspiceValues(runNgspice(t, again, t.work / (name + ".gain.ngspice")));
      double before = 0.0, after = 0.0;
      for (const auto& [key, z] : theirs) before = std::max(before, z.mag());
      for (const auto& [key, z] : grown) after = std::max(after, z.mag());
      if (after > 100.0 * before) {
        ++c.compared;
        std::printf("---- %s: no solution in the ideal limit (ours: No solution found; ngspice's values grow with "
                    "the op-amp gain: %.3g at 1e9, %.3g at 1e12)\n",
                    c.circuit.c_str(), before, after);
        return;
      }
    }
  }
  if (!listing) {
    c.fail("our program wrote no listing; its transcript ends:");
    const std::vector<std::string> l = lines(transcript);
    for (std::size_t i = l.size() > 8 ? l.size() - 8 : 0; i < l.size(); ++i) std::printf("    %s\n", l[i].c_str());
    return;
  }
  const std::vector<std::vector<std::string>> rows = listingRows(*listing);
  // Rows our program added (the AC connectivity repair) are not in the netlist.
  std::size_t exported = 0;
  while (theirs.count("vd" + std::to_string(exported + 1))) ++exported;
  const std::size_t perTable = ac ? rows.size() / 2 : rows.size();
  if (exported == 0 || exported > perTable) {
    c.fail("ngspice gave " + std::to_string(exported) + " rows, our listing " + std::to_string(perTable) + " (see " +
           out.string() + ")");
    return;
  }
  const double floorV = 1e-6 * largest(theirs, 'v'), floorI = 1e-6 * largest(theirs, 'i');
  for (std::size_t r = 1; r <= exported; ++r) {
    const std::string key = std::to_string(r);
    if (!theirs.count("vd" + key) || !theirs.count("id" + key)) {
      c.fail("ngspice gave no result for row " + key + " (see " + out.string() + ")");
      return;
    }
    const Complex v = theirs.at("vd" + key), i = theirs.at("id" + key);
    const std::string device = "row " + key + " " + rows[r - 1][1];
    if (!ac) {
      const std::optional<Printed> volts = printed(rows[r - 1].size() > 5 ? rows[r - 1][5] : "");
      const std::optional<Printed> amps = printed(rows[r - 1].size() > 6 ? rows[r - 1][6] : "");
      if (!volts || !amps) {
        c.fail(device + ": unreadable listing row");
        continue;
      }
      compare(c, device + " volts", *volts, v.re, floorV);
      compare(c, device + " amps", *amps, i.re, floorI);
      continue;
    }
    const std::vector<std::string>& vr = rows[r - 1];
    const std::vector<std::string>& ir = rows[perTable + r - 1];
    for (const auto& [row, z, floor, kind] :
         {std::tuple{vr, v, floorV, std::string(" voltage")}, std::tuple{ir, i, floorI, std::string(" current")}}) {
      const std::optional<Printed> mag = printed(row.size() > 6 ? row[6] : "");
      const std::optional<Printed> phase = printed(row.size() > 7 ? row[7] : "");
      if (!mag || !phase) {
        c.fail(device + kind + ": unreadable listing row");
        continue;
      }
      compare(c, device + kind + " magnitude", *mag, z.mag(), floor);
      // A phase means something only where the magnitude stands out of the noise.
      if (z.mag() > 1e3 * floor && z.mag() > 1e-12) comparePhase(c, device + kind, *phase, z.phaseDegrees());
    }
  }
}

// What our programs refuse by design, and what it means: such a circuit is
// reported, not compared.
constexpr const char* kRefusals[][2] = {
    {"Too many reactive elements", "more than 9 states, the transient program's limit"},
    {"The order of the network is too large.", "more than 10 states, the transfer-function program's limit"},
    {"Could not solve system", "a loop of capacitors and voltage sources or a cutset of inductors and current sources"},
    {"Real*4 overflow", "the response grows beyond 1E20 over this time span"},
    {"More than a double pole", "a pole of multiplicity three or more, which the printed terms do not hold"},
};

bool refusedByUs(const std::string& transcript, Check& c) {
  for (const auto& [message, meaning] : kRefusals)
    if (transcript.find(message) != std::string::npos) {
      std::printf("---- %s: not compared: our program refuses it (\"%s\": %s)\n", c.circuit.c_str(), message, meaning);
      ++c.refused;
      return true;
    }
  return false;
}

// Runs our program in a folder of its own on a copy of the circuit, with
// these answers; returns what it printed.
std::string runOurs(const Tools& t, const std::string& program, const fs::path& circuit, const std::string& ext,
                    const fs::path& dir, const std::string& answers) {
  fs::create_directories(dir);
  fs::copy_file(circuit, dir / ("C" + ext), fs::copy_options::overwrite_existing);
  std::ofstream(dir / "answers") << answers;
  shell("cd " + quoted(dir) + " && " + quoted(t.program(program)) + " <answers >transcript 2>&1");
  return readText(dir / "transcript");
}

// "R" and, where the run stops to let its warnings be read (a zero value
// replaced, a source set to zero), the RETURN that goes on.
std::string runCommand(const Tools& t, const std::string& program, const fs::path& circuit, const std::string& ext,
                       const fs::path& dir) {
  const std::string said = runOurs(t, program, circuit, ext, dir, "\nL\nC\nR\n");
  const std::size_t run = said.find("Please stand by");
  return run != std::string::npos && said.find("Hit <RETURN> to continue.", run) != std::string::npos ? "R\n\n"
                                                                                                      : "R\n";
}

std::string exportNetlist(const Tools& t, const fs::path& circuit, const fs::path& netlist, const std::string& options,
                          Check& c) {
  const fs::path plain = fs::path(netlist).replace_extension(".plain.cir");
  shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " -o " + quoted(plain));
  c.netlist = readText(plain);
  if (shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " " + options + " -o " + quoted(netlist)) != 0) {
    c.fail("zarbnet export refused the circuit");
    return {};
  }
  return runNgspice(t, netlist, fs::path(netlist).replace_extension(".ngspice"));
}

// "-5000.        +    j * -5000." lines under a heading, up to the next prompt.
std::vector<std::pair<Printed, Printed>> ourRoots(const std::string& transcript, const std::string& heading,
                                                  bool& found) {
  std::vector<std::pair<Printed, Printed>> roots;
  const std::size_t at = transcript.find(heading);
  found = at != std::string::npos;
  if (!found) return roots;
  for (const std::string& line : lines(transcript.substr(at + heading.size()))) {
    if (line.find("Press <RETURN>") != std::string::npos) break;
    const std::size_t j = line.find("+    j *");
    if (j == std::string::npos) continue;
    std::optional<Printed> re = printed(line.substr(0, j)), im = printed(line.substr(j + 8));
    if (re && im) roots.push_back({*re, *im});
  }
  return roots;
}

// ngspice's roots after "zarb pol" or "zarb zer": "pole(1) = re,im", or
// "all = re,im" for a single one.
std::vector<Complex> ngspiceRoots(const std::string& output, const std::string& marker, bool& found) {
  std::vector<Complex> roots;
  const std::size_t at = output.find(marker);
  found = at != std::string::npos;
  if (!found) return roots;
  for (const std::string& line : lines(output.substr(at + marker.size()))) {
    if (line.find("zarb ") == 0) break;
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos || (line.rfind("pole(", 0) != 0 && line.rfind("zero(", 0) != 0 && line.rfind("all", 0) != 0))
      continue;
    const std::string value = line.substr(eq + 3);
    Complex z;
    z.re = std::strtod(value.c_str(), nullptr);
    const std::size_t comma = value.find(',');
    if (comma != std::string::npos) z.im = std::strtod(value.c_str() + comma + 1, nullptr);
    roots.push_back(z);
  }
  return roots;
}

// Each of our roots against the nearest of ngspice's, within the printed
// digits and 1e-6 of the root's size (the precision of ngspice's root search).
void compareRoots(Check& c, const std::string& what, const std::vector<std::pair<Printed, Printed>>& ours,
                  std::vector<Complex> theirs) {
  std::string list;
  for (const Complex& z : theirs) {
    list += ' ';
    list += std::to_string(z.re) + (z.im < 0 ? "" : "+") + std::to_string(z.im) + "j";
  }
  if (ours.size() != theirs.size()) {
    c.fail(what + ": ours " + std::to_string(ours.size()) + ", ngspice " + std::to_string(theirs.size()) + ":" + list);
    return;
  }
  for (const auto& [re, im] : ours) {
    ++c.compared;
    std::size_t best = 0;
    double bestDistance = INFINITY;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      const double d = std::hypot(theirs[i].re - re.value, theirs[i].im - im.value);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    const Complex z = theirs[best];
    const double size = 1e-6 * z.mag();
    const bool near = std::fabs(re.value - z.re) <= 0.5 * re.unit * (1.0 + 1e-9) + size &&
                      std::fabs(im.value - z.im) <= 0.5 * im.unit * (1.0 + 1e-9) + size;
    if (!near) c.fail(what + ": ours " + re.text + " + j " + im.text + ", ngspice's nearest of" + list);
    theirs.erase(theirs.begin() + static_cast<std::ptrdiff_t>(best));
  }
}

std::optional<Printed> after(const std::string& line, const std::string& label) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) return std::nullopt;
  return printed(line.substr(at + label.size()));
}

// TF: poles and zeros, and the gain and phase at three frequencies around them.
void checkTransferFunction(const Tools& t, const fs::path& circuit, const std::string& name, Check& c) {
  const fs::path dir = t.work / name;
  const std::string run = runCommand(t, "zarbtf", circuit, ".CTF", dir);
  const std::string roots = runOurs(t, "zarbtf", circuit, ".CTF", dir, "\nL\nC\n" + run + "P\n\nZ\n\nX\nX\n");
  bool havePoles = false, haveZeros = false;
  const auto poles = ourRoots(roots, "Poles of the system :", havePoles);
  const auto zeros = ourRoots(roots, "Zeros of the system :", haveZeros);
  if (!havePoles) {
    if (refusedByUs(roots, c)) return;
    c.fail("our program printed no poles; it said:");
    for (const std::string& l : lines(roots)) std::printf("    %s\n", l.c_str());
    return;
  }
  // Frequencies below, among and above the poles (1 rad/sec and 1000 without any).
  double low = INFINITY, high = 0.0;
  for (const auto& [re, im] : poles) {
    const double m = std::hypot(re.value, im.value);
    if (m > 0.0) low = std::min(low, m), high = std::max(high, m);
  }
  if (high == 0.0) low = 1.0, high = 1000.0;
  const std::vector<double> omegas = {low / 10.0, std::sqrt(low * high) * 1.1, high * 10.0};
  std::string gains = "\nL\nC\n" + run;
  std::string options = "--probe";
  for (double w : omegas) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", w);
    gains += "G\n" + std::string(text) + "\n";
    options += " --omega " + std::string(text);
  }
  const std::string ours = runOurs(t, "zarbtf", circuit, ".CTF", dir, gains + "X\nX\n");
  const std::string theirs = exportNetlist(t, circuit, t.work / (name + ".cir"), options, c);
  if (theirs.empty()) return;

  bool ngPoles = false, ngZeros = false;
  compareRoots(c, "poles", poles, ngspiceRoots(theirs, "zarb pol", ngPoles));
  const std::vector<Complex> theirZeros = ngspiceRoots(theirs, "zarb zer", ngZeros);
  if (ngZeros && haveZeros) compareRoots(c, "zeros", zeros, theirZeros);

  const std::map<std::string, Complex> phasors = [&] {
    std::map<std::string, Complex> v;
    for (const std::string& line : lines(theirs)) {
      const std::size_t eq = line.find(" = ");
      if (line.size() < 2 || line[0] != 'h' || eq == std::string::npos) continue;
      Complex z;
      const std::string value = line.substr(eq + 3);
      z.re = std::strtod(value.c_str(), nullptr);
      const std::size_t comma = value.find(',');
      if (comma != std::string::npos) z.im = std::strtod(value.c_str() + comma + 1, nullptr);
      v[line.substr(0, eq)] = z;
    }
    return v;
  }();
  std::size_t k = 0;
  std::vector<std::string> out = lines(ours);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::optional<Printed> gain = after(out[i], "rad/sec   =  ");
    if (!gain) continue;
    ++k;
    const std::string key = "h" + std::to_string(k);
    if (!phasors.count(key)) {
      c.fail("ngspice gave no " + key);
      continue;
    }
    const Complex h = phasors.at(key);
    const std::string at = "at " + std::to_string(omegas[k - 1]) + " rad/sec";
    compare(c, "gain in dB " + at, *gain, 20.0 * std::log10(h.mag()), 1e-6);
    std::optional<Printed> phase = i + 1 < out.size() ? after(out[i + 1], "Phase in degrees is") : std::nullopt;
    if (phase) comparePhase(c, at, *phase, h.phaseDegrees());
  }
  if (k != omegas.size()) c.fail("our program printed " + std::to_string(k) + " gains for " + std::to_string(omegas.size()) + " frequencies");
}

std::optional<zarb::TimePlotData> ourTimePlot(const Tools& t, const fs::path& circuit, const fs::path& dir,
                                              int iterationCount, double endTime, std::string& transcript) {
  char answers[160];
  std::snprintf(answers, sizeof answers, "8\n%d\n6\n%.17g\n\nS\nPLOT\nX\nX\n", iterationCount, endTime);
  fs::remove(dir / "PLOT.PTR");
  transcript = runOurs(t, "zarbtr", circuit, ".CTR", dir,
                       "\nL\nC\n" + runCommand(t, "zarbtr", circuit, ".CTR", dir) + answers);
  const std::string bytes = readText(dir / "PLOT.PTR");
  zarb::TimePlotData plot;
  if (bytes.empty() ||
      zarb::decodePlotFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), plot) != zarb::PlotFileStatus::Ok)
    return std::nullopt;
  return plot;
}

// The exported probe holds ngspice to a step of the end time / 20,000 and to
// reltol 1e-7; its own error is then about 1e-5. The program's samples are
// the closed form, so ngspice is held tighter here: reltol 1e-9 with trtol 1
// and a step of the end time / maxStepDivisor (60,000 brings it within about
// 2e-7 of them). An impulse, exported as a pulse of unit area over the
// export's step, is made kPulseWidth of the end time long: its response is
// then the impulse response delayed by half the width, within the square of
// the width (ngspice stops on shorter pulses: "Timestep too small").
constexpr double kPulseWidth = 1e-6;

// The netlist with its (first) pulse made one of unit area, kPulseWidth of the end time long.
std::string withNarrowPulse(std::string netlist, double endTime) {
  if (std::size_t at = netlist.find("PULSE("); at != std::string::npos) {
    const double width = endTime * kPulseWidth, edge = width * 1e-3;
    char text[200];
    std::snprintf(text, sizeof text, "PULSE(0 %.12g 0 %.12g %.12g %.12g)", 1.0 / width, edge, edge, width - edge);
    const std::size_t end = netlist.find(')', at);
    if (end != std::string::npos) netlist = netlist.substr(0, at) + text + netlist.substr(end + 1);
  }
  return netlist;
}

std::string tightened(std::string netlist, double endTime, double maxStepDivisor) {
  auto replace = [&netlist](std::size_t at, std::size_t end, const std::string& text) {
    if (at != std::string::npos && end != std::string::npos) netlist = netlist.substr(0, at) + text + netlist.substr(end);
  };
  char text[200];
  netlist = withNarrowPulse(netlist, endTime);
  const std::string options = "reltol=1e-7";
  const std::size_t optionsAt = netlist.find(options);
  replace(optionsAt, optionsAt == std::string::npos ? optionsAt : optionsAt + options.size(), "reltol=1e-9 trtol=1");
  if (std::size_t at = netlist.find("\ntran "); at != std::string::npos) {
    const std::size_t uic = netlist.find(" uic", at);
    const std::size_t step = netlist.rfind(' ', uic - 1);
    std::snprintf(text, sizeof text, " %.12g", endTime / maxStepDivisor);
    replace(step, uic, text);
  }
  return netlist;
}

// ngspice's samples after a marker line ("zarb tran"): "index<TAB>value" lines.
std::vector<double> ngspiceSamples(const std::string& output, const std::string& marker = "zarb tran") {
  std::vector<double> samples;
  const std::size_t tranAt = output.find(marker + "\n");
  for (const std::string& line : lines(tranAt == std::string::npos ? output : output.substr(tranAt))) {
    char* end = nullptr;
    const long index = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != '\t' || index != static_cast<long>(samples.size())) continue;
    samples.push_back(std::strtod(end, nullptr));
  }
  return samples;
}

// TR: the complete response's samples (200 points) against ngspice's, within
// 1e-6 of the largest value: the program's samples are the closed form at
// each sample time, so the only budget left beside ngspice's own error is the
// rounding of the samples to single precision.
void checkTransient(const Tools& t, const fs::path& circuit, const std::string& name, Check& c) {
  const fs::path dir = t.work / name;
  std::string transcript;
  // The time span from the circuit's poles (ngspice's): five of the slowest
  // time constants, or three of the slowest periods, but no more than 4000 of
  // the fastest pole's time scale.
  bool havePoles = false;
  const std::vector<Complex> poles =
      ngspiceRoots(exportNetlist(t, circuit, t.work / (name + ".poles.cir"), "--probe --tstop 1", c), "zarb pol", havePoles);
  double endTime = 2.0;
  if (!poles.empty()) {
    double slow = INFINITY, fast = 0.0;
    for (const Complex& p : poles) {
      const double span = std::fabs(p.re) > 0.0 ? 5.0 / std::fabs(p.re) : 3.0 * 2.0 * 3.14159265358979 / std::fabs(p.im);
      if (std::isfinite(span)) slow = std::min(slow, 1.0 / span);
      fast = std::max(fast, p.mag());
    }
    endTime = std::isfinite(slow) ? 1.0 / slow : 2.0;
    if (fast > 0.0) endTime = std::min(endTime, 4000.0 / fast);
  }
  char tstop[64];
  std::snprintf(tstop, sizeof tstop, "%.6g", endTime);
  endTime = std::strtod(tstop, nullptr);
  // The iteration count no longer changes the samples; 1 is the default.
  const std::optional<zarb::TimePlotData> ours = ourTimePlot(t, circuit, dir, 1, endTime, transcript);
  if (!ours) {
    if (refusedByUs(transcript, c)) return;
    c.fail("our program saved no plot; it said:");
    const std::vector<std::string> l = lines(transcript);
    for (std::size_t i = l.size() > 12 ? l.size() - 12 : 0; i < l.size(); ++i) std::printf("    %s\n", l[i].c_str());
    return;
  }
  const int n = ours->pointCount;
  const fs::path netlist = t.work / (name + ".cir");
  exportNetlist(t, circuit, netlist, "--probe --tstop " + std::string(tstop) + " --points 200 --iterations 3", c);
  const std::string exported = readText(netlist);
  // On a few circuits ngspice stalls at the finer step (the constant
  // response of a long ladder); those are held to the export's step, and
  // the comparison says so and allows ngspice's error at that step.
  double relative = 1e-6;
  std::vector<double> samples;
  for (double divisor : {60000.0, 20000.0}) {
    std::ofstream(netlist, std::ios::binary) << tightened(exported, endTime, divisor);
    samples = ngspiceSamples(runNgspice(t, netlist, fs::path(netlist).replace_extension(".tight.ngspice"), 30));
    if (static_cast<int>(samples.size()) == n + 1) break;
    relative = 1e-5;
    std::printf("  %s: ngspice did not finish at the finer step; held to the export's step, within 1e-5\n", name.c_str());
  }
  if (static_cast<int>(samples.size()) != n + 1) {
    c.fail("ngspice gave " + std::to_string(samples.size()) + " samples for " + std::to_string(n + 1));
    return;
  }
  double scale = 0.0;
  for (double y : samples) scale = std::max(scale, std::fabs(y));
  // An impulse lies inside the sample at t = 0 of ngspice's run, and the
  // program's t = 0 is the value just after it. Elsewhere ngspice's pulse
  // response lags by half the pulse's width, and a growing mode carries the
  // error of the pulse's edges along: four times the slope of our samples
  // over that half width is allowed for.
  const bool pulse = c.netlist.find("PULSE(") != std::string::npos;
  const auto at = [&](int k) { return double{ours->plotSamples[static_cast<std::size_t>(std::clamp(k, 0, n))]}; };
  int mismatches = 0;
  for (int k = pulse ? 1 : 0; k <= n; ++k) {
    const double mine = at(k), ng = samples[static_cast<std::size_t>(k)];
    const double slope = std::max(std::fabs(at(k + 1) - mine), std::fabs(mine - at(k - 1))) * n / endTime;
    const double lag = pulse ? 2.0 * endTime * kPulseWidth * slope : 0.0;
    const double tolerance = relative * scale + 6e-8 * std::fabs(ng) + lag;
    ++c.compared;
    if (!(std::fabs(mine - ng) <= tolerance) && ++mismatches <= 5) {
      char text[200];
      std::snprintf(text, sizeof text, "t = %.6g: ours %.8g, ngspice %.8g (tolerance %.3g)", endTime * k / n, mine, ng,
                    tolerance);
      c.fail(text);
    }
  }
  if (mismatches > 5) c.fail(std::to_string(mismatches - 5) + " more samples disagree");
}

struct Circuit {
  fs::path file;
  std::string name;
  // An imported netlist: the netlist, its program, what its import printed
  // and the options it was imported with.
  fs::path netlist;
  std::string program;
  std::string importLog;
  std::vector<std::string> importOptions;
};

std::string firstWordFolded(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return word;
}

// A netlist's circuit: its cards without their analyses, outputs and .end
// (a .control block included), so that a control block of ours can follow.
// inputSource, when given, is the element that the import took as the input
// for its own choice (--input): it gets an AC magnitude of 1, as the
// program's input has.
std::string circuitCards(const std::string& netlist, const std::string& inputSource = "") {
  static const std::vector<std::string> analyses = {".op", ".ac", ".tran", ".pz", ".print", ".plot", ".options",
                                                    ".option", ".probe", ".save", ".end"};
  std::string out;
  bool control = false, title = true;
  for (const std::string& line : lines(netlist)) {
    const std::string word = title ? "" : firstWordFolded(line);
    title = false;
    if (word == ".control") control = true;
    const bool skip = control || std::find(analyses.begin(), analyses.end(), word) != analyses.end();
    if (word == ".endc") control = false;
    if (skip) continue;
    std::string folded = inputSource;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    out += line + (!folded.empty() && word == folded ? " ac 1" : "") + "\n";
  }
  return out;
}

// The nodes a netlist's import numbered: "node NAME -> K" lines, ground left out.
std::vector<std::pair<std::string, int>> importedNodes(const std::string& log) {
  std::vector<std::pair<std::string, int>> nodes;
  for (const std::string& line : lines(log)) {
    const std::size_t arrow = line.rfind(" -> ");
    if (line.rfind("node ", 0) != 0 || arrow == std::string::npos) continue;
    const int k = std::atoi(line.c_str() + arrow + 4);
    if (k > 0) nodes.push_back({line.substr(5, arrow - 5), k});
  }
  return nodes;
}

// The one value after "KEYWORD" on a card of a netlist (".tran 10u 5m": 5m
// is word 2), as a SPICE number; 0 when there is none.
double cardValue(const std::string& netlist, const std::string& keyword, std::size_t word) {
  for (const std::string& line : lines(netlist)) {
    if (firstWordFolded(line) != keyword) continue;
    std::istringstream in(line);
    std::string w;
    for (std::size_t i = 0; i <= word && in >> w; ++i) {
    }
    static const std::vector<std::pair<std::string, double>> scales = {
        {"meg", 1e6}, {"k", 1e3}, {"m", 1e-3}, {"u", 1e-6}, {"n", 1e-9}, {"p", 1e-12}};
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    for (const auto& [suffix, factor] : scales)
      if (std::string(end).rfind(suffix, 0) == 0) {
        v *= factor;
        break;
      }
    return v;
  }
  return 0.0;
}

// Whether a card of the netlist that begins with keyword holds word (folded).
bool cardHolds(const std::string& netlist, const std::string& keyword, const std::string& word) {
  for (const std::string& line : lines(netlist)) {
    if (firstWordFolded(line) != keyword) continue;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
      std::transform(w.begin(), w.end(), w.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      if (w == word) return true;
    }
  }
  return false;
}

// The netlist as written against its import: ngspice solves both, the
// netlist itself and the circuit file exported again, and each node the
// import numbered has the same voltage in both: DC at the operating point,
// AC at the import's frequency, TF at four frequencies of the input's unit
// AC magnitude, TR at 200 times over the netlist's .tran span. The export
// holds 32-bit reals, the netlist doubles: within 1e-6 of the largest node
// voltage (1e-5 for the transient). The netlist's transient starts as its
// .tran card says (from the operating point without uic); the export's from
// the initial values the import wrote. A pulse the import read as the unit
// impulse is compared against a unit pulse of kPulseWidth of the span in the
// export: the netlist's response lags by half its pulse's length, and four
// times the slope over that half length is allowed for.
void checkNetlistAsWritten(const Tools& t, const Circuit& circuit, Check& c) {
  const std::string impulse = "is the input: a unit impulse (its pulse of area 1 lasts ";
  const std::size_t impulseAt = circuit.importLog.find(impulse);
  const double pulseLasts =
      impulseAt == std::string::npos ? 0.0 : std::strtod(circuit.importLog.c_str() + impulseAt + impulse.size(), nullptr);
  const std::string rise = " (the PWL gets there in ";
  const std::size_t riseAt = circuit.importLog.find(rise);
  const double riseLasts =
      riseAt == std::string::npos ? 0.0 : std::strtod(circuit.importLog.c_str() + riseAt + rise.size(), nullptr);
  // How long the netlist's input takes to become the import's: its response lags by half that.
  const double lasts = std::max(pulseLasts, riseLasts);
  const std::vector<std::pair<std::string, int>> nodes = importedNodes(circuit.importLog);
  const std::string stem = circuit.netlist.stem().string();
  const fs::path plain = t.work / (stem + ".asimported.cir");
  const std::string written = readText(circuit.netlist);
  const bool transient = circuit.program == "tr";
  // The netlist's own span, else the second that the export writes by default.
  const double tranSpan = transient ? cardValue(written, ".tran", 2) : 0.0;
  const double span = tranSpan > 0.0 ? tranSpan : 1.0;
  char text[160];
  // The export over the same span: a ramp is written as a PWL to its end.
  std::snprintf(text, sizeof text, " --tstop %.17g", span);
  shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit.file) + " -o " + quoted(plain) +
        (transient ? text : ""));
  const std::string exported = readText(plain);
  std::string input;
  for (std::size_t i = 0; i + 1 < circuit.importOptions.size(); ++i)
    if (circuit.importOptions[i] == "--input") input = circuit.importOptions[i + 1];

  std::vector<std::string> analyses;
  if (circuit.program == "dc") analyses.push_back("op");
  if (circuit.program == "ac") {
    const double hz = cardValue(exported, ".ac", 3);
    std::snprintf(text, sizeof text, "ac lin 1 %.17g %.17g", hz, hz);
    analyses.push_back(text);
  }
  if (circuit.program == "tf")
    for (double hz : {30.0, 1000.0, 3000.0, 100000.0}) {
      std::snprintf(text, sizeof text, "ac lin 1 %.17g %.17g", hz, hz);
      analyses.push_back(text);
    }
  // Without a .tran card the import starts from the ic= values, as uic does.
  const bool uic = tranSpan == 0.0 || cardHolds(written, ".tran", "uic");
  if (transient) {
    std::snprintf(text, sizeof text, "tran %.17g %.17g 0 %.17g", span / 200, span, span / 2000);
    analyses.push_back(text);
  }
  // One control block for both, naming the nodes by the netlist's names or the import's numbers.
  auto control = [&](bool byName) {
    std::string block = transient ? ".options reltol=1e-7 abstol=1e-15 vntol=1e-12\n" : "";
    block += ".control\nset numdgt=12\n";
    for (std::size_t a = 0; a < analyses.size(); ++a) {
      block += analyses[a] + (transient && (uic || !byName) ? " uic" : "") + "\n" + (transient ? "linearize\n" : "");
      for (const auto& [name, k] : nodes) {
        const std::string vector = "za" + std::to_string(a) + "n" + std::to_string(k);
        block += "let " + vector + " = v(" + (byName ? name : std::to_string(k)) + ")\n";
        if (transient) block += "echo zarb " + vector + "\n";
        block += "print " + vector + "\n";
      }
    }
    return block + ".endc\n.end\n";
  };
  const fs::path asWritten = t.work / (stem + ".aswritten.cir"), again = t.work / (stem + ".asimported.probe.cir");
  std::ofstream(asWritten) << circuitCards(written, input) << control(true);
  const std::string exportedCards = circuitCards(exported);
  std::ofstream(again) << (pulseLasts > 0.0 ? withNarrowPulse(exportedCards, span) : exportedCards) << control(false);
  const std::string ours = runNgspice(t, again, fs::path(again).replace_extension(".ngspice"));
  const std::string theirs = runNgspice(t, asWritten, fs::path(asWritten).replace_extension(".ngspice"));

  for (std::size_t a = 0; a < analyses.size(); ++a) {
    std::vector<std::vector<double>> re(2), im(2);  // [netlist, import][node, or node and sample]
    std::vector<std::size_t> counts(2, 0);
    for (int side = 0; side < 2; ++side) {
      const std::string& output = side == 0 ? theirs : ours;
      const std::map<std::string, Complex> values = ngspiceValues(output, {"za"});
      for (const auto& [name, k] : nodes) {
        const std::string vector = "za" + std::to_string(a) + "n" + std::to_string(k);
        if (transient) {
          const std::vector<double> samples = ngspiceSamples(output, "zarb " + vector);
          re[side].insert(re[side].end(), samples.begin(), samples.end());
          im[side].resize(re[side].size(), 0.0);
          counts[side] += samples.size() == 201 ? 1 : 0;
        } else if (values.count(vector)) {
          re[side].push_back(values.at(vector).re);
          im[side].push_back(values.at(vector).im);
          ++counts[side];
        }
      }
    }
    if (counts[0] != nodes.size() || counts[1] != nodes.size() || re[0].size() != re[1].size()) {
      c.fail("the netlist as written (" + asWritten.string() + ") and as imported (" + again.string() +
             "): ngspice gave " + std::to_string(counts[0]) + " and " + std::to_string(counts[1]) + " of " +
             std::to_string(nodes.size()) + " node voltages for '" + analyses[a] + "'");
      return;
    }
    double scale = 0.0;
    for (std::size_t i = 0; i < re[0].size(); ++i) scale = std::max(scale, std::hypot(re[0][i], im[0][i]));
    const std::size_t perNode = re[0].size() / nodes.size();
    for (std::size_t i = 0; i < re[0].size(); ++i) {
      double lag = 0.0;
      if (lasts > 0.0) {
        const std::size_t k = i % perNode;
        if (k == 0) continue;  // inside the pulse
        const double before = std::fabs(re[0][i] - re[0][i - 1]);
        const double after = k + 1 < perNode ? std::fabs(re[0][i + 1] - re[0][i]) : before;
        lag = 2.0 * lasts * std::max(before, after) / (span / 200);
      }
      const double tolerance = (transient ? 1e-5 : 1e-6) * scale + 1e-15 + lag;
      ++c.compared;
      const double d = std::hypot(re[0][i] - re[1][i], im[0][i] - im[1][i]);
      if (d <= tolerance) continue;
      char line[400];
      std::snprintf(line, sizeof line, "'%s', node %s%s: the netlist as written %.10g%+.10gj, as imported %.10g%+.10gj",
                    analyses[a].c_str(), nodes[i / perNode].first.c_str(),
                    transient ? (" sample " + std::to_string(i % perNode)).c_str() : "", re[0][i], im[0][i], re[1][i],
                    im[1][i]);
      c.fail(line);
      return;
    }
  }
  std::printf("---- %s: the netlist as written agrees with its import at %zu nodes\n", circuit.name.c_str(),
              nodes.size());
}

std::vector<Circuit> circuitsToCheck(const Tools& t) {
  std::vector<Circuit> out;
  auto add = [&](const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const std::string ext = lowerExt(f);
      if (ext == ".cdc" || ext == ".cac" || ext == ".ctf" || ext == ".ctr") out.push_back({f, prefix + f.filename().string(), {}, {}, {}, {}});
    }
  };
  add(t.source / "examples", "examples.");
  std::vector<fs::path> fixtures;
  for (const auto& program : fs::directory_iterator(t.source / "tests" / "transcripts"))
    if (program.is_directory())
      for (const auto& e : fs::directory_iterator(program.path()))
        if (e.is_directory()) fixtures.push_back(e.path());
  std::sort(fixtures.begin(), fixtures.end());
  for (const fs::path& d : fixtures)
    add(d, "transcripts." + d.parent_path().filename().string() + "." + d.filename().string() + ".");
  return out;
}

// The netlists of tests/data/netlists, named PROGRAM_NAME.cir, imported into
// circuit files of their program (with the options of PROGRAM_NAME.args, if
// there is one).
std::vector<Circuit> importedNetlists(const Tools& t, int& failures) {
  std::vector<Circuit> out;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(t.source / "tests" / "data" / "netlists", ec))
    if (lowerExt(e.path()) == ".cir") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const fs::path dir = t.work / "imported";
  fs::create_directories(dir);
  // The files the netlists include, beside the netlists that ngspice solves as written.
  fs::copy(t.source / "tests" / "data" / "netlists" / "lib", t.work / "lib", fs::copy_options::recursive, ec);
  for (const fs::path& f : files) {
    const std::string stem = f.stem().string();
    const std::string program = stem.substr(0, stem.find('_'));
    const fs::path target = dir / stem.substr(0, std::min<std::size_t>(stem.size(), 8));
    const fs::path log = t.work / (stem + ".import");
    std::vector<std::string> options;
    {
      std::istringstream in(readText(fs::path(f).replace_extension(".args")));
      for (std::string word; in >> word;) options.push_back(word);
    }
    std::string optionText;
    for (const std::string& o : options) optionText += " " + o;
    if (shell(quoted(t.program("zarbnet")) + " import " + quoted(f) + " --program " + program + optionText + " -o " +
              quoted(target) + " >" + quoted(log) + " 2>&1") != 0) {
      std::printf("---- %s: zarbnet import refused it:\n%s", f.filename().string().c_str(), readText(log).c_str());
      ++failures;
      continue;
    }
    std::string ext = program == "dc" ? ".CDC" : program == "ac" ? ".CAC" : program == "tf" ? ".CTF" : ".CTR";
    fs::path written = target;
    written += ext;
    out.push_back({written, "netlists." + stem, f, program, readText(log), options});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cross_check BUILD_DIR SOURCE_DIR WORK_DIR\n");
    return 2;
  }
  const Tools t{fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[3])};
  if (shell("command -v ngspice >/dev/null 2>&1") != 0) {
    const char* require = std::getenv("ZARB_REQUIRE_NGSPICE");
    if (require && std::string(require) == "1") {
      std::printf("ngspice is not installed, and ZARB_REQUIRE_NGSPICE=1 asks for the cross-check\n");
      return 1;
    }
    std::printf("ngspice is not installed: the cross-check against ngspice is skipped\n");
    return 77;
  }
  fs::remove_all(t.work);
  fs::create_directories(t.work);
  int failures = 0, circuits = 0, compared = 0, refused = 0, known = 0;
  std::vector<Circuit> all = circuitsToCheck(t);
  for (Circuit& c : importedNetlists(t, failures)) all.push_back(c);
  for (const Circuit& circuit : all) {
    Check c;
    c.circuit = circuit.name;
    const std::string ext = lowerExt(circuit.file);
    if (ext == ".cdc" || ext == ".cac") {
      checkNetwork(t, circuit.file, circuit.name, ext == ".cac", c);
    } else if (ext == ".ctf") {
      checkTransferFunction(t, circuit.file, circuit.name, c);
    } else {
      checkTransient(t, circuit.file, circuit.name, c);
    }
    if (!circuit.netlist.empty()) checkNetlistAsWritten(t, circuit, c);
    if (c.failures > 0 && knownDifference(c.circuit)) {
      std::printf("  a known difference: %s\n", knownDifference(c.circuit));
      ++known;
    } else if (c.failures > 0) {
      std::printf("  the circuit, as exported:\n");
      for (const std::string& line : lines(c.netlist)) std::printf("    %s\n", line.c_str());
      ++failures;
    }
    ++circuits;
    compared += c.compared;
    refused += c.refused;
  }
  std::printf("%d circuits, %d values compared with ngspice, %d circuits disagree, %d known differences, %d refused "
              "by our program\n",
              circuits, compared, failures, known, refused);
  return failures == 0 ? 0 : 1;
}
