#include "tf/tf_run.h"

#include <chrono>
#include <cmath>
#include <string>

#include "core/console/console.h"
#include "core/console/session.h"
#include "plot/plot_commands.h"
#include "core/exact/accurate_roots.h"
#include "reactive/gain_phase.h"
#include "tf/show_roots.h"
#include "tf/elapsed_time.h"
#include "tf/frequency_response.h"
#include "tf/symbolic_view.h"
#include "tf/tf_storage.h"
#include "tf/transfer_display.h"

namespace zarb {
namespace {

constexpr std::string_view kSubMenu[] = {
    "T = Transfer function  [Default]",
    "P = Poles of the transfer function",
    "Z = Zeros of the transfer function",
    "L = Locations of poles and zeros (s-plane map)",
    "F = Frequency response plot (magnitude)",
    "A = Phase response plot (angle)",
    "E = Elapsed solution time",
    "G = Gain (in dB) at a specified frequency",
    "S = Symbolic transfer function (in the element symbols)",
    "X = Exit",
};

void drawSubMenu(Console& con) {
  con.setTextMode();
  con.print("(26X,A)", {"TRANSFER  FUNCTION (sub-menu)"});
  con.emptyLine();
  for (std::string_view line : kSubMenu) con.line(line);
  con.emptyLine();
}

// The readout of a plot evaluates the transfer function of the last run.
double evaluateForPlot(const void* context, double omega, bool gain) {
  return gainPhaseAt(*static_cast<const TransferFunction*>(context), omega,
                     gain ? FrequencyQuantity::Gain : FrequencyQuantity::Phase);
}

// Modelling and the exact polynomials, timed together. False (messages on
// the screen, runAborted set) when a step failed.
bool computeRun(Session& s, TfStorage& st) {
  using Clock = std::chrono::steady_clock;
  st.transfer = TransferFunction{};
  st.roots.clear();
  RunReport report;
  const Clock::time_point start = Clock::now();
  const bool ok = buildReactiveModel(s.circuit, kTransferRules, st.network, report) &&
                  analyseReactive(st.network, s.circuit.output, kTransferRules, st.analysis, report);
  if (ok) st.transfer = st.analysis.tf;
  st.elapsed = splitElapsed(Clock::now() - start);
  printRunReport(s.console, s.circuit, report, *s.profile.runWording);
  if (!ok) {
    s.runAborted = true;
    return false;
  }
  // A zero-valued device has just been replaced in the editor, or a source
  // set to zero.
  waitAfterWarnings(s.console, report);
  return true;
}

// G: the gain in dB and the phase at one frequency. Where N(jw) or D(jw) is
// exactly 0 the gain is minus or plus infinity (undefined where both are) and
// the phase has no value: a line says so instead of a logarithm of zero.
void gainAtFrequency(Console& con, const TransferFunction& tf) {
  double f = 0.0;
  const NumberTarget target[] = {&f};
  for (;;) {
    con.readNumbers(" Frequency : ", target);
    const RangeCheck check = checkFrequency(f, tf);
    if (check == RangeCheck::Legal) break;
    con.line(check == RangeCheck::TooHigh ? "Frequency too high.  Transfer function polynomials would overflow."
                                          : "Frequency too low.  Transfer function polynomials would underflow.");
  }
  const double gain = gainPhaseAt(tf, f, FrequencyQuantity::Gain);
  if (std::isfinite(gain)) {
    con.print("(' Gain in dB at ', G10.4,' rad/sec   =  ',G10.4)", {f, gain});
    con.print("(' Phase in degrees is ', G10.4)", {gainPhaseAt(tf, f, FrequencyQuantity::Phase)});
    return;
  }
  const std::string_view what = std::isnan(gain) ? "undefined (N(jw) = D(jw) = 0)"
                                : gain < 0.0     ? "minus infinity (N(jw) = 0)"
                                                 : "plus infinity (D(jw) = 0)";
  con.print("(' Gain in dB at ', G10.4,' rad/sec   =  ',A)", {f, what});
  con.line("Phase in degrees is undefined at this frequency");
}

// L: the s-plane map of the poles (roots of D) and zeros (roots of N). False
// (a message on the screen) when there is nothing to map, or a root that the
// map cannot place (the line that P or Z prints for it).
bool poleZeroMap(Session& s, const ReactiveAnalysis& a, RootMemo& memo) {
  PoleZeroMap map;
  for (const auto& [polynomial, pole] : {std::pair{&a.den, true}, std::pair{&a.num, false}}) {
    if (exactDegree(*polynomial) <= 0) continue;
    RootList roots;
    if (const RootStatus status = memo.roots(*polynomial, roots); status != RootStatus::Ok) {
      s.console.line(rootStatusLine(status));
      return false;
    }
    const auto count = static_cast<std::size_t>(roots.count);
    addRoots(map, std::span(roots.re.data(), count), std::span(roots.im.data(), count), pole);
  }
  if (map.points.empty()) {
    s.console.line("The transfer function has no poles and no zeros: there is nothing to map.");
    return false;
  }
  showPoleZeroMap(s, map, "poles-zeros");
  return true;
}

void transferMenu(Session& s, TfStorage& st) {
  Console& con = s.console;
  const TransferFunction& tf = st.transfer;
  bool redraw = true;
  for (;;) {
    if (redraw) drawSubMenu(con);
    con.print("(A,\\)", {" Enter command (M to print menu) : "});
    std::string command = con.readText(2);
    upcase(command, 2);
    redraw = true;
    if (command == "G ") {
      gainAtFrequency(con, tf);
      redraw = false;
    } else if (command == "T " || command == "  ") {
      showTransferFunction(con, st.analysis.num, st.analysis.den);
    } else if (command == "P " || command == "Z ") {
      const RootSelection which = command == "P " ? RootSelection::Poles : RootSelection::Zeros;
      redraw = showRoots(con, which == RootSelection::Poles ? st.analysis.den : st.analysis.num, which, st.roots) ==
               RootStatus::Ok;
    } else if (command == "L ") {
      redraw = poleZeroMap(s, st.analysis, st.roots);
    } else if (command == "F " || command == "A ") {
      redraw = frequencyResponse(s, tf, code2(command));
    } else if (command == "E ") {
      showElapsedTime(con, st.elapsed);
    } else if (command == "S ") {
      redraw = showSymbolicTransfer(s, st);
    } else if (command == "X ") {
      return;
    }
  }
}

}  // namespace

void runTransferAnalysis(Session& s) {
  TfStorage& st = tfStorage(s);
  PlotStorage& plots = plotStorage(s);
  plots.transferFunction = GainPhaseSource{};
  if (!computeRun(s, st)) return;
  plots.transferFunction = GainPhaseSource{evaluateForPlot, &st.transfer};
  transferMenu(s, st);
}

}  // namespace zarb
