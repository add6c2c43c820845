/*
 * Parses the zarbnet command line and carries out one conversion between a circuit file and a
 * netlist. Export decodes the circuit file into a device list and input function and writes those
 * as text; import parses the text into the same two structures and encodes them. Both take their
 * words from a single-pass argument reader, settle usage questions before opening a file, and
 * build the whole result in memory before writing it. A refusal at any stage therefore leaves the
 * output file alone. Errors go to stderr, so a netlist printed on stdout is not mixed with them.
 */
#include "net/net_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/circuit/circuit_file.h"
#include "core/circuit/disk_file.h"
#include "core/circuit/file_names.h"
#include "core/circuit/program_circuits.h"
#include "core/console/suite_version.h"
#include "net/deck_files.h"
#include "net/netlist_parser.h"
#include "net/netlist_writer.h"
#include "net/spice_number.h"

namespace zarb {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "Usage:\n"
    "  zarbnet export FILE [-o OUT.cir] [--probe] [--omega W]... [--tstop SECONDS]\n"
    "                 [--points N] [--iterations N] [--sweep FROM TO]\n"
    "  zarbnet import NETLIST --program dc|ac|tf|tr -o NAME\n"
    "                 [--omega W | --frequency F] [--input ELEMENT]\n"
    "                 [--output v:ELEMENT|i:ELEMENT]\n"
    "  zarbnet --help | --version\n"
    "\n"
    "export writes the circuit file FILE (.CDC, .CAC, .CTF or .CTR) as a SPICE\n"
    "netlist with the analysis of its program: .op (DC), .ac at the circuit's\n"
    "frequency (AC), .ac sweep and .pz of the selected output (TF), .tran with uic\n"
    "(TR). --probe writes a control block that prints what the program shows: each\n"
    "device's voltage vdK and current idK through a zero-volt source in series (DC,\n"
    "AC); the poles, zeros and the output phasor hK at each --omega (TF); the output\n"
    "at the program's sample times (TR). TR: --tstop, --points and --iterations set\n"
    "the time run (default 1 s, 200, 1); TF: --sweep the range in rad/sec (default\n"
    "0.01 to 1e7).\n"
    "\n"
    "import reads a netlist (R C L V I E G F H K; .param, expressions in {} or '',\n"
    ".subckt and X, .global, .include, .lib; * comments, + continuations,\n"
    "engineering suffixes) and writes a circuit file of the program: NAME is\n"
    "completed as the program completes a typed name (NAME.CDC, ...). Node names\n"
    "become consecutive numbers, ground is 0 or gnd; the mapping is printed. DC:\n"
    "capacitors are open, inductors shorted. AC: --omega W (rad/sec) or\n"
    "--frequency F (Hz) is the frequency (default: the .ac card's first one). TF\n"
    "and TR: --input names which V or I element is the input where none is (a\n"
    "pole-zero deck) or several are; the output is the voltage across (v:) or the\n"
    "current through (i:) an element's device (default: an Eout line, or the .pz\n"
    "card's output nodes). TR: the waveform is read over the .tran span (a pulse\n"
    "is the unit impulse only when over within 1/1000 of it, a PWL holds its last\n"
    "value after its last point); without uic the circuit starts from its DC\n"
    "operating point at t = 0, as SPICE starts it.\n";

int failure(const std::string& message) {
  std::fprintf(stderr, "zarbnet: %s\n", message.c_str());
  return 1;
}

// Status 2 is for what the command line alone shows to be wrong: each use comes before a file is
// opened.
int usageError(const std::string& message) {
  std::fprintf(stderr, "zarbnet: %s (see zarbnet --help)\n", message.c_str());
  return 2;
}

// The arguments after the command word.
class Arguments {
 public:
  // Skips the program name and the command word, so argc must be at least 2; runNetCommand builds
  // this only after matching argv[1].
  Arguments(int argc, char** argv) : args_(argv + 2, argv + argc) {}
  bool empty() const { return at_ >= args_.size(); }
  // The caller must have seen empty() return false, since the index is not checked here.
  std::string next() { return args_[at_++]; }
  // The value of the option just read: the next word whatever it looks like, or none at the end.
  // In "--tstop -1" the -1 is thus taken as the value and refused for its sign, not reported as an
  // unknown option.
  std::optional<std::string> value() {
    if (empty()) return std::nullopt;
    return next();
  }

 private:
  std::vector<std::string> args_;
  std::size_t at_ = 0;
};

// A missing word and an unreadable number both come back empty, so callers need one test for the
// two.
std::optional<double> number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parseSpiceNumber(*text);
}

// Options and the file name may come in any order. A repeated -o or --tstop replaces the earlier
// one, while each --omega adds a frequency to the list.
int exportCommand(Arguments args) {
  std::optional<std::string> file, out;
  NetlistOptions options;
  while (!args.empty()) {
    const std::string a = args.next();
    if (a == "-o") {
      out = args.value();
      if (!out) return usageError("-o needs a file name");
    } else if (a == "--probe") {
      options.probe = true;
    } else if (a == "--tstop") {
      std::optional<double> t = number(args.value());
      if (!t || *t <= 0.0) return usageError("--tstop needs a time above 0");
      options.endTime = *t;
    } else if (a == "--points" || a == "--iterations") {
      std::optional<double> n = number(args.value());
      const bool points = a == "--points";
      const double low = points ? 50 : 1, high = points ? 200 : 3;
      if (!n || *n != static_cast<int>(*n) || *n < low || *n > high)
        return usageError(a + " needs a whole number from " + spiceValue(low) + " to " + spiceValue(high));
      (points ? options.points : options.iterationCount) = static_cast<int>(*n);
    } else if (a == "--omega") {
      std::optional<double> w = number(args.value());
      if (!w || *w <= 0.0) return usageError("--omega needs a frequency above 0 (rad/sec)");
      options.probeOmegas.push_back(*w);
    } else if (a == "--sweep") {
      // Declarators of one declaration are initialised in order, so FROM is taken before TO. As
      // two arguments of one function call, their order would be unspecified.
      std::optional<double> from = number(args.value()), to = number(args.value());
      if (!from || !to || *from <= 0.0 || *to <= *from) return usageError("--sweep needs two frequencies 0 < FROM < TO");
      options.sweepFrom = *from;
      options.sweepTo = *to;
    } else if (!a.empty() && a[0] == '-') {
      return usageError("unknown option " + a);
    } else if (file) {
      return usageError("one circuit file at a time");
    } else {
      file = a;
    }
  }
  if (!file) return usageError("export needs a circuit file");
  // The program is settled from the file's name, before any reading; its contents are then decoded
  // as that program's format and refused if they do not match.
  const ProgramCircuit* kind = programOfCircuitFile(*file);
  if (!kind) return failure(*file + ": not a circuit file (.CDC, .CAC, .CTF or .CTR)");
  FileReadResult read = readWholeFile(*file);
  if (!read.ok()) return failure(*file + ": " + read.reason);
  DeviceList list = emptyCircuit(kind->program);
  InputFunction input;
  CircuitFileStatus status = decodeCircuit(kind->program, read.bytes, list, input);
  if (status != CircuitFileStatus::Ok) return failure(*file + ": " + std::string(describe(status)));
  // Only the last path component becomes the title, so the netlist does not show the folder it was
  // exported from.
  options.title = fs::path(*file).filename().string();
  NetlistText netlist = writeNetlist(kind->program, list, input, options);
  if (!netlist.ok) return failure(*file + ": " + netlist.error);
  if (!out) {
    std::fputs(netlist.text.c_str(), stdout);
    // fputs may do no more than fill the buffer; the flush brings out a write error, such as a
    // full disk, while the exit status can still report it.
    return std::fflush(stdout) == 0 ? 0 : failure("cannot write the netlist");
  }
  std::error_code same;
  // Compares the files themselves, not their names, so another spelling or a link to the input is
  // caught too. An output that does not exist yet gives false and perhaps an error in same, which
  // is the ordinary case and is ignored.
  if (fs::equivalent(*file, *out, same)) return failure("cannot write " + *out + ": it is the circuit file read");
  FileWriteResult written = writeFileAtomic(*out, netlist.text);
  if (!written.ok()) return failure("cannot write " + *out + ": " + written.reason);
  return 0;
}

// --omega W or --frequency F: the AC program's angular frequency, which
// its file holds as a 32-bit real; the reason when it is none.
struct Frequency {
  std::optional<double> omega;
  std::string problem;
};
// Converts to rad/sec and checks the result against the file's range: --frequency 50 gives 2 * pi
// * 50, about 314.16, while --omega 50 stays 50.
Frequency angularFrequency(const std::string& option, const std::optional<std::string>& text) {
  const bool hertz = option == "--frequency";
  const std::string unit = hertz ? "Hz" : "rad/sec";
  const std::optional<double> v = number(text);
  // The parser gives no value for text that is no number and also for a number too large for it;
  // this separates the two so that the message fits. A huge negative number is left to the "above
  // 0" refusal.
  const bool tooLarge = !v && text && isSpiceNumberTooLarge(*text) && text->front() != '-';
  // Written as !(v > 0) so that a NaN would be refused along with zero and negatives.
  if (!tooLarge && (!v || !(*v > 0.0))) return {std::nullopt, option + " needs a frequency above 0 (" + unit + ")"};
  // A number too large to parse is carried on as infinity, so that the upper limit below refuses
  // it with its own message.
  const double omega = tooLarge ? HUGE_VAL : hertz ? 2.0 * std::numbers::pi * *v : *v;
  // A value can fail to fit at either end of the 32-bit range; being below 1 tells that it is the
  // small end.
  if (!fitsCircuitFile(omega) && omega < 1.0)
    return {std::nullopt, option + " " + *text + ": the frequency is too small; the circuit file's 32-bit reals would hold 0"};
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Also catches a product that overflowed to infinity. For example, 1e39 parses as a double but
  // exceeds the largest float, about 3.4e38.
  if (!(omega <= kLargest))
    return {std::nullopt, option + " " + *text + ": the frequency is too large; the circuit file holds at most " +
                              spiceValue(std::numeric_limits<float>::max()) + " rad/sec" +
                              (hertz ? " (" + spiceValue(static_cast<float>(kLargest / (2.0 * std::numbers::pi))) + " Hz)" : "")};
  return {omega, ""};
}

// Which options are allowed depends on the program, and --program may come last, so the loop only
// collects and the combinations are checked after it.
int importCommand(Arguments args) {
  std::optional<std::string> netlistFile, out, programWord, frequencyOption;
  ImportChoices choices;
  while (!args.empty()) {
    const std::string a = args.next();
    if (a == "-o") {
      out = args.value();
      if (!out) return usageError("-o needs a name");
    } else if (a == "--program") {
      programWord = args.value();
      if (!programWord) return usageError("--program needs dc, ac, tf or tr");
    } else if (a == "--output") {
      std::optional<std::string> v = args.value();
      // Three characters is the least that leaves a name after the prefix: "v:" alone is refused.
      if (!v || v->size() < 3 || (*v)[1] != ':' || ((*v)[0] != 'v' && (*v)[0] != 'i'))
        return usageError("--output needs v:ELEMENT or i:ELEMENT");
      // "i:L2" becomes the name L2 with the current flag true; "v:L2" has the flag false.
      choices.output = OutputChoice{v->substr(2), (*v)[0] == 'i'};
    } else if (a == "--input") {
      choices.input = args.value();
      if (!choices.input || choices.input->empty()) return usageError("--input needs the name of a V or I element");
    } else if (a == "--omega" || a == "--frequency") {
      // --omega and --frequency share one slot, so a second frequency is refused whichever way it
      // is spelled. The slot keeps the option's name for the later message about the wrong
      // program.
      if (frequencyOption) return usageError(a + ": the frequency is given already (" + *frequencyOption + ")");
      frequencyOption = a;
      const Frequency f = angularFrequency(a, args.value());
      if (!f.omega) return usageError(f.problem);
      choices.omega = f.omega;
    } else if (!a.empty() && a[0] == '-') {
      return usageError("unknown option " + a);
    } else if (netlistFile) {
      return usageError("one netlist at a time");
    } else {
      netlistFile = a;
    }
  }
  if (!netlistFile) return usageError("import needs a netlist");
  if (!programWord) return usageError("import needs --program dc|ac|tf|tr");
  if (!out) return usageError("import needs -o NAME");
  const ProgramCircuit* kind = programNamed(*programWord);
  if (!kind) return usageError("--program must be dc, ac, tf or tr, not " + *programWord);
  const bool reactive = kind->program == Program::TF || kind->program == Program::TR;
  if (choices.output && !reactive) return usageError("--output is for the tf and tr programs");
  if (choices.input && !reactive) return usageError("--input is for the tf and tr programs");
  if (frequencyOption && kind->program != Program::AC) return usageError(*frequencyOption + " is for the ac program");

  // The name the program itself would complete, so that typing NAME there loads it.
  const fs::path typed(*out);
  // A name ending in a separator, such as "out/", has an empty last component and so names no
  // file.
  if (typed.filename().empty()) return usageError("-o needs a file name");
  if (typed.filename().string().front() == ' ' || !isPlainFileName(typed.filename().string()))
    return usageError("-o " + escapedText(typed.filename().string()) +
                      ": the programs cannot type a name that starts with a blank or holds a control character");
  // Only the last component is completed; the folder is put back unchanged. With --program dc,
  // "work/amp" becomes work/amp.CDC.
  const fs::path target = typed.parent_path() / addExtension(typed.filename().string(), kind->extension);

  FileReadResult read = readWholeFile(*netlistFile);
  if (!read.ok()) return failure(*netlistFile + ": " + read.reason);
  const std::string text(read.bytes.begin(), read.bytes.end());
  DeviceList list = emptyCircuit(kind->program);
  InputFunction input;
  const ImportLimits limits{kind->limits.deviceLimit, kind->limits.nodeLimit};
  // The netlist's own record gives the folder its includes are found from and the identity that
  // lets a loop back to it be recognised. No confining folder is passed, so a netlist here may
  // include by absolute name or from a parent folder.
  const NetlistSource source{netlistFileOf(*netlistFile), diskIncludes()};
  NetlistImport imported = parseNetlist(text, kind->program, limits, choices, list, input, source);
  if (!imported.ok) {
    // The line is in the netlist, or in the file it includes that the refusal names.
    const std::string file = imported.file.empty() ? *netlistFile : imported.file;
    const std::string where = imported.line > 0 ? " line " + std::to_string(imported.line) : "";
    return failure(escapedText(file) + where + ": " + escapedText(imported.reason) + "; nothing written");
  }
  // Encoding goes to memory first: a circuit that the file format cannot hold is refused here,
  // before the target is touched.
  RecordBytes bytes;
  CircuitFileStatus status = encodeCircuit(kind->program, list, input, bytes);
  if (status != CircuitFileStatus::Ok) return failure(*netlistFile + ": " + std::string(describe(status)) + "; nothing written");
  FileWriteResult written = writeFileAtomic(target, bytes);
  if (!written.ok()) return failure("cannot write " + target.string() + ": " + written.reason);
  // The notes quote the netlist: its bytes reach the terminal escaped.
  for (const std::string& n : imported.notes) std::printf("%s\n", escapedText(n).c_str());
  std::printf("%d devices written to %s\n", int{list.deviceCount}, target.string().c_str());
  return 0;
}

}  // namespace

std::string_view netUsage() { return kUsage; }

// With no argument the command is the empty string, which falls through to the "a command is
// needed" message. Help and version return at once, and words after them are not looked at.
int runNetCommand(int argc, char** argv) {
  const std::string_view command = argc >= 2 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    // Written by length, because a string_view does not promise a terminating zero.
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  if (command == "--version") {
    std::puts(suiteVersionLine("zarbnet").c_str());
    return 0;
  }
  if (command == "export") return exportCommand(Arguments(argc, argv));
  if (command == "import") return importCommand(Arguments(argc, argv));
  if (command.empty()) return usageError("a command is needed: export or import");
  return usageError("unknown command " + std::string(command));
}

}  // namespace zarb
