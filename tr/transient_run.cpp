/*
 * Runs the transient sub-menu of a session: it builds the network model and its exact analysis
 * once, then answers commands from them until X. The analysis must succeed before a command is
 * read, since the commands draw their expansions from it. Results pass between commands through
 * the session: its storage holds the analysis, the expansions and the plot record, and the session
 * itself the number of points and the iteration count. Each command that can fail reports whether
 * the menu may be redrawn, so that a message stays in view.
 */
#include "tr/transient_run.h"

#include <cstdint>
#include <string>
#include <new>
#include <string_view>

#include "core/console/format.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "tr/response_terms.h"
#include "tr/time_response.h"

namespace zarb {
namespace {

constexpr std::string_view kMenuLines[] = {
    "1 = Zero input response (time function)",
    "2 = Zero input response (plotted vs time)",
    "3 = Zero state response (time function)",
    "4 = Zero state response (plotted vs time)",
    "5 = Complete response (time function)",
    "6 = Complete response (plotted vs time)",
    "7 = Change number of points plotted",
    "8 = Change iteration count number",
    "9 = Poles of the complete response (s-plane map)",
    "X = Exit",
};

constexpr std::string_view kIterationLines[] = {
    "1 <==> fastest, use for narrow time range",
    "2 <==> slower, use for wider time range",
    "3 <==> VERY slow, use only for wide ranges",
    "3 is generally the most accurate",
};

// Commands 1 to 6: the response of each pair of commands.
constexpr ResponseKind kResponses[] = {ResponseKind::ZeroInput, ResponseKind::ZeroState, ResponseKind::Complete};

void showMenu(Session& s) {
  Console& con = s.console;
  con.setTextMode();
  con.print("(26X,A)", {"TRANSIENT ANALYSIS (sub-menu)"});
  con.emptyLine();
  con.print("(1X,'Number of points to be plotted = ', I3)", {static_cast<long long>(s.pointsPlotted)});
  con.print("(1X,'Iteration count number = ', I2)", {static_cast<long long>(s.iterationCount)});
  con.emptyLine();
  for (std::string_view line : kMenuLines) con.line(line);
  con.emptyLine();
}

// False when the response has no expansion: its message stays in view.
bool plotResponse(Session& s, ResponseKind kind) {
  // A reference, not a copy: timeResponse assigns a complete plot into this same record, so the
  // lines below see the new samples.
  TimePlotData& plot = plotStorage(s).timePlot;
  const Sampled status = timeResponse(s, kind);
  if (status == Sampled::NoExpansion) return false;
  // The overflow message has already been answered with RETURN, so the menu may cover it.
  if (status == Sampled::Overflow) return true;
  // Set only after a successful sampling; until then the record still holds the previous plot with
  // its own code.
  plot.responseCode = {static_cast<char>(kind), ' '};
  drawTimePlot(s);
  savePlotFile(s, plot);
  return true;
}

// 9: the s-plane map of the poles of the complete response Y(s). A pole of
// the expansion whose leading coefficients are exactly 0 (a mode the input
// and the initial state do not excite) is a pole of lower order of Y(s), or
// none. False (the message on the screen) when there is nothing to map.
bool poleMap(Session& s) {
  ResponseExpansion e;
  const ResponseStatus status = runExpansion(s, ResponseKind::Complete, e);
  if (status != ResponseStatus::Ok) {
    s.console.line(responseFailureText(status));
    return false;
  }
  PoleZeroMap map;
  map.title = "Poles of the complete response";
  for (int k = 1; k <= e.poles.count;) {
    const int r = multiplicity(e.poles, k);
    // Residues run from the highest power of t down, so each leading zero lowers the order by one.
    // With r = 2 and residues 0 and 3 the term is 3 e^(p t): index k is zero, index k + 1 is not,
    // and order ends at 1.
    int order = r;
    while (order > 0 && e.residues[static_cast<std::size_t>(k + r - order)].re == 0.0 &&
           e.residues[static_cast<std::size_t>(k + r - order)].im == 0.0)
      --order;
    const ComplexValue p = e.poles.pole[static_cast<std::size_t>(k)];
    if (order > 0) map.points.push_back({p.re, p.im, order, true});
    // Steps over one run only, unlike responseAt, so the conjugate run of a pair is visited too
    // and gets its own point.
    k += r;
  }
  if (map.points.empty()) {
    s.console.line("The complete response has no poles: there is nothing to map.");
    return false;
  }
  showPoleZeroMap(s, map, "poles");
  return true;
}

}  // namespace

std::string consistentStateLine(const std::vector<ConsistentState>& states) {
  std::string line = "Initial values set at t = 0+ (charge, flux conserved):";
  for (const ConsistentState& c : states) {
    std::string value = formatRecord("(G10.4)", {c.value}).text;
    // G10.4 fills ten columns, 0.5 giving "0.5000" and four blanks; both ends are trimmed so that
    // the entries stand one blank apart.
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    line += (c.current ? " i" : " v") + std::to_string(c.device) + " = " + value;
  }
  return line;
}

std::unique_ptr<AnalysisStorage> allocateTransientStorage() {
  // When memory runs out this gives an empty pointer instead of an exception, so the caller has to
  // test it.
  return std::unique_ptr<AnalysisStorage>(new (std::nothrow) TransientStorage());
}

// The cast is unchecked: the session's storage must exist and be a TransientStorage.
TransientStorage& transientStorage(Session& s) { return static_cast<TransientStorage&>(*s.storage); }

bool buildTransientRun(Session& s) {
  TransientStorage& st = transientStorage(s);
  // Stored expansions belong to the network about to be replaced; kept, they would answer for the
  // wrong circuit.
  st.expansions.clear();
  RunReport report;
  // The analysis runs only on a model that was built; both steps write to one report, which is
  // printed on success and failure alike.
  const bool built = buildReactiveModel(s.circuit, kTransientRules, st.network, report) &&
                     analyseReactive(st.network, s.circuit.output, kTransientRules, st.analysis, report);
  printRunReport(s.console, s.circuit, report, *s.profile.runWording);
  if (!built) {
    s.runAborted = true;
    return false;
  }
  waitAfterWarnings(s.console, report);  // a source set to zero
  if (!st.analysis.consistent.empty()) {
    s.console.line(consistentStateLine(st.analysis.consistent));
    s.console.pauseToRead();
  }
  return true;
}

void transientMenu(Session& s) {
  Console& con = s.console;
  TimePlotData& plot = plotStorage(s).timePlot;
  // timeResponse starts from a copy of this record, so the code set once here carries over into
  // every new plot.
  if (s.circuit.output.outputKind == 1) plot.quantityCode = code2("V ");
  if (s.circuit.output.outputKind == 2) plot.quantityCode = code2("C ");
  s.runAborted = false;
  if (!buildTransientRun(s)) return;

  bool redraw = true;
  for (;;) {
    if (redraw) showMenu(s);
    // A kept message holds the menu back for one prompt only. M has no case of its own: like any
    // unknown key it falls to the default and the menu is printed again.
    redraw = true;
    con.prompt(" Enter command (M to print menu) : ");
    const char command = upcaseChar(con.readText(1)[0]);
    switch (command) {
      case '1':
      case '3':
      case '5':
        // Odd digits map to the response by halving: '5' - '1' = 4, and 4 / 2 = 2 picks Complete.
        // Even digits count from '2' in the same way.
        redraw = responseTerms(s, kResponses[(command - '1') / 2]) == TermsShown::Shown;
        break;
      case '2':
      case '4':
      case '6': redraw = plotResponse(s, kResponses[(command - '2') / 2]); break;
      case '7': s.pointsPlotted = con.readIntegerInRange(" Number (between 50 and 200) ? ", 50, 200); break;
      case '8':
        for (std::string_view line : kIterationLines) con.line(line);
        s.iterationCount = con.readIntegerInRange(" Enter 1, 2, or 3 : ", 1, 3);
        break;
      case '9': redraw = poleMap(s); break;
      case 'X': return;
      default: break;
    }
  }
}

}  // namespace zarb
