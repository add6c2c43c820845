/*
 * Turns the session's circuit into a modelled network and solves it, both stages writing into the
 * NetworkStorage that the session owns. Each stage hands back a status, and the first one that is
 * not Ok is put into words on the console, marks the run as aborted and ends it. After a success
 * the solution stays in that storage, where printedItem can take numbers from it.
 */
#include "core/console/network_run.h"

#include <new>
#include <string>

#include "core/console/failure_report.h"
#include "core/console/session.h"

namespace zarb {
namespace {

// The code loses its trailing blanks: number 3 with code "VS " gives "Device #3 (VS)". A number
// outside the list gives "Device #3" alone, as there is no device to read a code from.
std::string deviceName(const DeviceList& list, int k, std::string_view word = "Device") {
  std::string name = std::string(word) + " #" + std::to_string(k);
  if (k >= 1 && k <= list.deviceCount) {
    std::string_view code = list.device(k).codeText();
    code = code.substr(0, code.find_last_not_of(' ') + 1);
    name += " (" + std::string(code) + ")";
  }
  return name;
}

}  // namespace

std::unique_ptr<AnalysisStorage> allocateNetworkStorage() {
  // With nothrow a failed allocation gives a null pointer, which runSession reports as too little
  // memory.
  return std::unique_ptr<AnalysisStorage>(new (std::nothrow) NetworkStorage());
}

// The cast is unchecked: it holds only for a session whose storage came from
// allocateNetworkStorage.
NetworkStorage& networkStorage(Session& s) { return static_cast<NetworkStorage&>(*s.storage); }

bool buildAndSolve(Session& s, Domain domain, const NetworkLimits& limits) {
  NetworkStorage& st = networkStorage(s);
  ModelOutcome model = buildModelNetwork(s.circuit, domain, limits, st.network);
  if (model.status != ModelStatus::Ok) {
    reportModelFailure(s.console, s.circuit, model);
    // runAnalysis redraws the main menu only while this flag is false, so setting it leaves the
    // message in view.
    s.runAborted = true;
    return false;
  }
  // Reads the network that the modelling has just filled, so it must come after the Ok check.
  SolveStatus solved = solveNodal(st.network, s.circuit, domain, limits, st.nodal, st.solution);
  if (solved != SolveStatus::Ok) {
    reportSolveFailure(s.console, solved);
    if (solved == SolveStatus::NoSolution || solved == SolveStatus::ParallelNorators)
      reportFailureCause(s.console, s.circuit,
                         solved == SolveStatus::NoSolution ? FailureKind::NodeVoltages : FailureKind::NoratorCurrents);
    s.runAborted = true;
    return false;
  }
  return true;
}

FormatItem printedItem(const NodalSolution& solution, int k, PrintedValue value) {
  if (const DecimalReal* digits = exactDigitsOf(solution, k, value)) return *digits;
  return printedNumber(solution, k, value);
}

void reportModelFailure(Console& con, const DeviceList& list, const ModelOutcome& o) {
  // Bare "#7" form, used where the controlling number matches no device and so has no code to
  // show.
  std::string other(1, '#');
  other += std::to_string(o.otherDevice);
  switch (o.status) {
    case ModelStatus::Ok: return;
    case ModelStatus::TooLarge: con.line("Modeled network is too large"); return;
    case ModelStatus::NegativeNode:
      con.line(deviceName(list, o.device) + ": node numbers cannot be negative");
      return;
    case ModelStatus::ControlOutOfRange:
      con.line(deviceName(list, o.device) + ": controlling device " + other + " does not exist");
      return;
    case ModelStatus::ControlDeleted:
      // The number now names the device that took the deleted one's place.
      con.line(deviceName(list, o.device) + ": its controlling device was deleted in the editor");
      con.line("Set it again in the editor: E, M, then C and device number " + std::to_string(o.device));
      return;
    case ModelStatus::ControlNotSuitable:
      con.line(deviceName(list, o.device) + ": " + deviceName(list, o.otherDevice, "device") +
               " cannot be a controlling device");
      return;
    case ModelStatus::InconsistentList: con.line("The devices of the circuit do not fit its slots"); return;
  }
}

void reportSolveFailure(Console& con, SolveStatus status) {
  switch (status) {
    case SolveStatus::Ok: return;
    case SolveStatus::NodeCapacityExceeded: con.line("Program node capacity exceeded"); return;
    case SolveStatus::NoSolution: con.line("No solution found"); return;
    case SolveStatus::ParallelNorators: con.line("Check for parallel norators"); return;
    case SolveStatus::NoratorCapacityExceeded: con.line("Program norator capacity exceeded"); return;
  }
}

}  // namespace zarb
