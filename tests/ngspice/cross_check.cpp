// Cross-check of the programs against ngspice. Every circuit file of the
// examples and of the transcript fixtures, and every netlist of
// tests/data/netlists (imported first: the round trip), is exported with
// zarbnet, solved by ngspice, solved by our program, and the two compared
// within the digits our program prints.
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
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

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

// ngspice's "vd3 = 1.5e+00" (DC) or "vd3 = 1.5e+00,-2.0e-01" (AC) lines.
std::map<std::string, Complex> ngspiceValues(const std::string& output) {
  std::map<std::string, Complex> values;
  for (const std::string& line : lines(output)) {
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos || line.size() < 3 || (line.rfind("vd", 0) != 0 && line.rfind("id", 0) != 0)) continue;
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
  if (shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " --probe -o " + quoted(netlist)) != 0) {
    c.fail("zarbnet export refused the circuit");
    return;
  }
  const fs::path plain = t.work / (name + ".plain.cir");
  shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " -o " + quoted(plain));
  c.netlist = readText(plain);
  const fs::path out = t.work / (name + ".ngspice");
  shell("cd " + quoted(t.work) + " && ngspice -b " + quoted(netlist) + " >" + quoted(out) + " 2>&1");
  const std::map<std::string, Complex> theirs = ngspiceValues(readText(out));
  std::string transcript;
  const std::optional<std::string> listing = ourListing(t, circuit, ac, dir, transcript);
  const std::string ngspiceText = readText(out);
  if (!listing && transcript.find("No solution found") != std::string::npos &&
      (ngspiceText.find("singular matrix") != std::string::npos || theirs.empty())) {
    ++c.compared;
    std::printf("---- %s: neither program solves it (ours: No solution found; ngspice: singular matrix)\n",
                c.circuit.c_str());
    return;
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

// TF and TR: the netlist must run in ngspice without errors.
void checkRuns(const Tools& t, const fs::path& circuit, const std::string& name, Check& c) {
  const fs::path netlist = t.work / (name + ".cir");
  if (shell(quoted(t.program("zarbnet")) + " export " + quoted(circuit) + " -o " + quoted(netlist)) != 0) {
    c.fail("zarbnet export refused the circuit");
    return;
  }
  c.netlist = readText(netlist);
  const fs::path out = t.work / (name + ".ngspice");
  shell("cd " + quoted(t.work) + " && ngspice -b " + quoted(netlist) + " >" + quoted(out) + " 2>&1");
  ++c.compared;
  for (const std::string& line : lines(readText(out)))
    if (line.find("rror") != std::string::npos) c.fail("ngspice: " + line);
}

struct Circuit {
  fs::path file;
  std::string name;
};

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
      if (ext == ".cdc" || ext == ".cac" || ext == ".ctf" || ext == ".ctr") out.push_back({f, prefix + f.filename().string()});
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
// circuit files of their program.
std::vector<Circuit> importedNetlists(const Tools& t, int& failures) {
  std::vector<Circuit> out;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(t.source / "tests" / "data" / "netlists", ec))
    if (lowerExt(e.path()) == ".cir") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const fs::path dir = t.work / "imported";
  fs::create_directories(dir);
  for (const fs::path& f : files) {
    const std::string stem = f.stem().string();
    const std::string program = stem.substr(0, stem.find('_'));
    const fs::path target = dir / stem.substr(0, std::min<std::size_t>(stem.size(), 8));
    const fs::path log = t.work / (stem + ".import");
    if (shell(quoted(t.program("zarbnet")) + " import " + quoted(f) + " --program " + program + " -o " +
              quoted(target) + " >" + quoted(log) + " 2>&1") != 0) {
      std::printf("---- %s: zarbnet import refused it:\n%s", f.filename().string().c_str(), readText(log).c_str());
      ++failures;
      continue;
    }
    std::string ext = program == "dc" ? ".CDC" : program == "ac" ? ".CAC" : program == "tf" ? ".CTF" : ".CTR";
    fs::path written = target;
    written += ext;
    out.push_back({written, "netlists." + stem});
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
  int failures = 0, circuits = 0, compared = 0;
  std::vector<Circuit> all = circuitsToCheck(t);
  for (Circuit& c : importedNetlists(t, failures)) all.push_back(c);
  for (const Circuit& circuit : all) {
    Check c;
    c.circuit = circuit.name;
    const std::string ext = lowerExt(circuit.file);
    if (ext == ".cdc" || ext == ".cac") {
      checkNetwork(t, circuit.file, circuit.name, ext == ".cac", c);
    } else {
      checkRuns(t, circuit.file, circuit.name, c);
    }
    if (c.failures > 0) {
      std::printf("  the circuit, as exported:\n");
      for (const std::string& line : lines(c.netlist)) std::printf("    %s\n", line.c_str());
      ++failures;
    }
    ++circuits;
    compared += c.compared;
  }
  std::printf("%d circuits, %d values compared with ngspice, %d circuits disagree\n", circuits, compared, failures);
  return failures == 0 ? 0 : 1;
}
