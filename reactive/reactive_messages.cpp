/*
 * Turns message ids into printed text and keeps the ids one run collects. An id is the index of
 * its row in a constant table, which holds the lines and the abort flag. The report's add, aborted
 * and hasWarnings read that flag, so changing it in a row changes how a run proceeds and not just
 * what it prints. printReport then writes the ids in the order they were added and puts the
 * refusal, which is held outside the list, at its recorded position.
 */
#include "reactive/reactive_messages.h"

#include "core/console/console.h"
#include "core/console/failure_report.h"
#include "core/console/network_run.h"

namespace zarb {
namespace {

constexpr ReactiveMessageText kMessages[] = {
    {ReactiveMessage::InvalidOutputDevice, {"Invalid output device.", ""}, 1, true},
    {ReactiveMessage::ZeroCapacitance,
     {"Warning: a zero capacitance capacitor has ", "been replaced with a open circuit."}, 2, false},
    {ReactiveMessage::ZeroInductance,
     {"Warning: a zero inductance inductor has ", "been replaced with a short circuit."}, 2, false},
    {ReactiveMessage::ZeroResistance,
     {"Warning: a zero resistance resistor has been", "replaced with a short circuit."}, 2, false},
    {ReactiveMessage::ZeroGainVoltageSource,
     {"Warning: a zero gain dependent voltage source ", "has been replaced with a short circuit."}, 2, false},
    {ReactiveMessage::ZeroGainCurrentSource,
     {"Warning: a zero gain dependent current source ", "has been replaced with a open circuit."}, 2, false},
    {ReactiveMessage::ZeroGbp,
     {"Warning: a nonideal op amp with zero GBP ", "has been replaced with a short circuit."}, 2, false},
    {ReactiveMessage::OrderTooLarge, {"The order of the network is too large.", ""}, 1, true},
    {ReactiveMessage::EquivalentNetworkTooLarge, {"The equivalent network is too large.", ""}, 1, true},
    {ReactiveMessage::ModeledNetworkTooLarge, {"Modeled network is too large", ""}, 1, true},
    {ReactiveMessage::TooManyReactiveElements, {"Too many reactive elements", ""}, 1, true},
    {ReactiveMessage::NoratorNodesSame,
     {"This network is not solvable. Both", "nodes of a norator are the same."}, 2, true},
    {ReactiveMessage::NullatorNodesSame,
     {"This network is not solvable. Both", "nodes of a nullator are the same."}, 2, true},
    {ReactiveMessage::NetworkTooLargeForProgram, {"The network is too large for this program.", ""}, 1, true},
    {ReactiveMessage::CouldNotSolveSystem, {"Could not solve system", ""}, 1, true},
    {ReactiveMessage::NoSolutionFound, {"No solution found", ""}, 1, true},
    {ReactiveMessage::NodeCapacityExceeded, {"Program node capcity exceeded ", ""}, 1, true},
    {ReactiveMessage::SeveralSources, {"", ""}, 1, false},  // the line is sourceChoiceLine
};

// The row count is taken from SeveralSources, so that id has to stay the last enumerator: its
// value 17 calls for 18 rows.
static_assert(std::size(kMessages) == static_cast<std::size_t>(ReactiveMessage::SeveralSources) + 1);

constexpr bool tableInOrder() {
  for (std::size_t i = 0; i < std::size(kMessages); ++i)
    if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
  return true;
}
static_assert(tableInOrder(), "the message table is indexed by its id");

}  // namespace

const ReactiveMessageText& messageText(ReactiveMessage id) { return kMessages[static_cast<std::size_t>(id)]; }

// The span points into the constant table, so it stays valid after the call; lineCount keeps the
// empty second string of a one-line message out of it.
std::span<const std::string_view> messageLines(ReactiveMessage id) {
  const ReactiveMessageText& t = messageText(id);
  return {t.lines.data(), t.lineCount};
}

// With capacity 64, the first 63 entries take any message. After that warnings are dropped, and
// slot 63 is filled only by a message that aborts, so that aborted() still finds it. Once 64 are
// held, everything further is dropped.
void ReactiveReport::add(ReactiveMessage id) {
  // The last entry is kept for a final abort, so a run that overflows the
  // list still ends.
  if (count < capacity - 1 || (count == capacity - 1 && messageText(id).aborts)) messages[count++] = id;
}

std::string sourceChoiceLine(const SourceChoice& choice) {
  std::string line = "Warning: device " + std::to_string(choice.input) + " is the input source; ";
  line += choice.zeroedCount == 1 ? "device " : "devices ";
  for (int i = 0; i < choice.zeroedCount; ++i) {
    // The last number is joined by "and", earlier ones by commas: 1, 2 and 5 gets ", " at i = 1
    // and " and " at i = 2, where i + 1 equals the count of 3.
    if (i > 0) line += i + 1 == choice.zeroedCount ? " and " : ", ";
    line += std::to_string(choice.zeroed[static_cast<std::size_t>(i)]);
  }
  line += choice.zeroedCount == 1 ? " is set to zero." : " are set to zero.";
  return line;
}

bool ReactiveReport::hasWarnings() const {
  for (ReactiveMessage m : list())
    if (!messageText(m).aborts) return true;
  return false;
}

bool ReactiveReport::aborted() const {
  // A refusal is not in the message list, so it has to be tested separately.
  if (refusal.status != ModelStatus::Ok) return true;
  for (ReactiveMessage m : list())
    if (messageText(m).aborts) return true;
  return false;
}

void printReport(Console& con, const DeviceList& list, const ReactiveReport& report) {
  const std::span<const ReactiveMessage> messages = report.list();
  // Runs one step past the last message, because a refusal recorded after two messages has
  // refusalAt 2 and is printed at i = 2, just before the break. The status test is needed too,
  // since refusalAt is 0 even when nothing was refused.
  for (std::size_t i = 0; i <= messages.size(); ++i) {
    if (static_cast<int>(i) == report.refusalAt && report.refusal.status != ModelStatus::Ok)
      reportModelFailure(con, list, report.refusal);
    if (i == messages.size()) break;
    // The table row of this id is blank; its text is built from the device numbers in
    // report.sources.
    if (messages[i] == ReactiveMessage::SeveralSources) {
      con.line(sourceChoiceLine(report.sources));
      continue;
    }
    for (std::string_view line : messageLines(messages[i])) con.line(line);
    if (messages[i] == ReactiveMessage::CouldNotSolveSystem || messages[i] == ReactiveMessage::NoSolutionFound)
      reportFailureCause(con, list, FailureKind::NodeVoltages);
  }
}

void waitAfterWarnings(Console& con, const ReactiveReport& report) {
  if (report.hasWarnings()) con.pauseToRead();
}

}  // namespace zarb
