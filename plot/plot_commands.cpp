/*
 * Links the plotting library to a console session: it finds the session's plot storage, builds the
 * display from the command-line options, and runs the save, load and replot dialogues. Every
 * drawing command goes through plotStorage and plotDisplay, which share one PlotDisplay per
 * storage, and names the subject before it draws. The dialogues are templates over the two record
 * types, with thin overloads as their public entry points. Plot storage must already be allocated
 * in the session, or the first command aborts the program.
 */
#include "plot/plot_commands.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/circuit/disk_file.h"
#include "core/console/circuit_dialog.h"
#include "core/console/console.h"
#include "core/console/export_files.h"
#include "core/console/session.h"
#include "plot/plot_file.h"

namespace zarb {
namespace {

// Paired by index with kPresenterChoices, so both arrays must keep the same order and length.
constexpr std::string_view kPresenterNames[] = {"auto", "braille", "sixel", "window"};
constexpr PresenterChoice kPresenterChoices[] = {PresenterChoice::Automatic, PresenterChoice::Braille,
                                                 PresenterChoice::Sixel, PresenterChoice::Window};

bool validPresenter(std::string_view name) {
  for (std::string_view n : kPresenterNames)
    if (n == name) return true;
  return false;
}

constexpr ProgramOption kOptions[] = {
    {"--plot", "KIND", "where plots show: auto (the default), braille, sixel or window", validPresenter},
    {"--png", "DIR", "also write every plot shown as a PNG file in folder DIR", nullptr},
    {"--svg", "DIR", "also write every plot shown as an SVG file in folder DIR", nullptr},
    {"--csv", "DIR", "also write the data of every plot shown as CSV files in DIR", nullptr},
};

// A kind is matched by its position: "sixel" is at index 2 and so gives PresenterChoice::Sixel. An
// option that was not given leaves the default in PlotOptions.
PlotOptions optionsOf(const Session& s) {
  PlotOptions o;
  if (std::optional<std::string> kind = s.option("--plot"))
    for (std::size_t i = 0; i < std::size(kPresenterNames); ++i)
      if (kPresenterNames[i] == *kind) o.presenter = kPresenterChoices[i];
  if (std::optional<std::string> dir = s.option("--png")) o.pngDirectory = *dir;
  if (std::optional<std::string> dir = s.option("--svg")) o.svgDirectory = *dir;
  if (std::optional<std::string> dir = s.option("--csv")) o.csvDirectory = *dir;
  return o;
}

// Overloads on the record type let the dialogue templates pick the extension without a runtime
// test.
constexpr std::string_view extensionOf(const FrequencyPlotData&) { return kFrequencyPlotExtension; }
constexpr std::string_view extensionOf(const TimePlotData&) { return kTimePlotExtension; }

// Any answer but S or s goes straight to text mode. Otherwise the loop repeats only while the user
// declines to replace an existing file; one write attempt ends it, whether or not it succeeds.
template <typename Data>
void saveDialog(Session& s, const Data& data) {
  Console& con = s.console;
  con.prompt(" \"S\" to save, <RETURN> to continue : ");
  const std::string answer = con.readText(1);
  if (answer == "S" || answer == "s") {
    for (;;) {
      std::string typed;
      const std::string name = askFileName(con, " Enter file name : ", extensionOf(data), &typed);
      std::string target = name;
      if (std::optional<std::string> existing = existingFile(name)) {
        askReplace(con, " Old file ", name);
        std::string sure = con.readText(1);
        upcase(sure, 1);
        // Anything but Y, an empty answer included, asks for another file name and leaves the old
        // file alone.
        if (sure != "Y") continue;
        // The write goes to the file that existingFile found, while messages keep the completed
        // name.
        target = *existing;
      }
      FileWriteResult written = writeFileAtomic(target, encodePlotFile(data));
      if (!written.ok()) {
        // Kept on the screen until the user has seen it.
        con.line("Cannot save " + name + ": " + written.reason);
        con.pauseToRead();
      } else {
        noteNameWritten(con, typed, extensionOf(data), target, true);
      }
      break;
    }
  }
  con.setTextMode();
}

// name: the completed name typed.
template <typename Data>
int loadDialog(Session& s, Data& data, std::string* loadedName = nullptr) {
  Console& con = s.console;
  const std::string name = askFileName(con, " Enter file name : ", extensionOf(data));
  // Set before the file is looked for, so the caller has the name even when the load fails.
  if (loadedName) *loadedName = name;
  std::optional<std::string> existing = existingFile(name);
  if (!existing) {
    con.line("File not found");
    return 1;
  }
  FileReadResult file = readWholeFile(*existing);
  if (!file.ok()) {
    con.line("Cannot load " + name + ": " + file.reason);
    return 1;
  }
  // Only a complete, valid file replaces the plot record.
  if (PlotFileStatus status = decodePlotFile(file.bytes, data); status != PlotFileStatus::Ok) {
    con.line("Cannot load " + name + ": " + std::string(describe(status)));
    return 1;
  }
  return 0;
}

// Loads into the record and draws it, the points setting unchanged. A load
// that fails leaves the main menu prompting again, its message in view.
template <typename Data, typename Draw>
void plotSaved(Session& s, Data& data, Draw draw) {
  // Drawing may change the session's points setting, so it is kept here and put back after the
  // draw.
  const int pointsSetting = s.pointsPlotted;
  std::string name;
  if (loadDialog(s, data, &name) != 0) {
    s.runAborted = true;
    return;
  }
  // Its CSV files are named after the plot file.
  plotDisplay(s).setSubject(exportStem(name));
  draw(s);
  s.pointsPlotted = pointsSetting;
}

}  // namespace

// When memory runs out the result is a null pointer, not an exception, so the caller must test it.
std::unique_ptr<AnalysisStorage> allocatePlotStorage() {
  return std::unique_ptr<AnalysisStorage>(new (std::nothrow) PlotStorage());
}

PlotStorage& plotStorage(Session& s) {
  // The cast gives null both when nothing is allocated and when the session holds another kind of
  // storage.
  auto* storage = dynamic_cast<PlotStorage*>(s.plotTables.get());
  if (!storage) {
    std::fputs("plot storage missing: the profile must allocate it with allocatePlotStorage\n", stderr);
    std::abort();
  }
  return *storage;
}

PlotDisplay& plotDisplay(Session& s) {
  PlotStorage& ps = plotStorage(s);
  // The options are read only here, so changing them after the display is made has no effect on
  // it.
  if (!ps.display) ps.display = std::make_unique<PlotDisplay>(s.console, optionsOf(s));
  return *ps.display;
}

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const ProgramOption> plotProgramOptions() { return kOptions; }

void drawFrequencyPlot(Session& s) {
  PlotStorage& ps = plotStorage(s);
  // The display outlives each plot, so without this the subject of the previous one, perhaps a
  // loaded file, would remain.
  plotDisplay(s).setSubject(exportStem(s.circuitName));
  // The three arguments select the overload that draws on a display, so this is not a recursive
  // call.
  drawFrequencyPlot(plotDisplay(s), ps.frequencyPlot, ps.transferFunction);
}

void drawTimePlot(Session& s) {
  PlotStorage& ps = plotStorage(s);
  plotDisplay(s).setSubject(exportStem(s.circuitName));
  drawTimePlot(plotDisplay(s), ps.timePlot, ps.timeLabels);
}

void showPoleZeroMap(Session& s, const PoleZeroMap& map, std::string_view csvName) {
  plotDisplay(s).setSubject(exportStem(s.circuitName));
  showPoleZeroMap(plotDisplay(s), map, csvName);
}

void savePlotFile(Session& s, const FrequencyPlotData& data) { saveDialog(s, data); }
void savePlotFile(Session& s, const TimePlotData& data) { saveDialog(s, data); }

int loadPlotFile(Session& s, FrequencyPlotData& data) { return loadDialog(s, data); }
int loadPlotFile(Session& s, TimePlotData& data) { return loadDialog(s, data); }

// A loaded plot's readout reads its own samples, whatever circuit was analysed last.
void plotSavedFrequencyData(Session& s) {
  // The lambda fetches the storage again from the session it is given, so it needs no captures;
  // the record it draws is the one just loaded.
  plotSaved(s, plotStorage(s).frequencyPlot, [](Session& session) {
    PlotStorage& ps = plotStorage(session);
    drawFrequencyPlot(plotDisplay(session), ps.frequencyPlot, sampleSource(ps.frequencyPlot));
  });
}

void plotSavedTimeData(Session& s) {
  plotSaved(s, plotStorage(s).timePlot, [](Session& session) {
    PlotStorage& ps = plotStorage(session);
    drawTimePlot(plotDisplay(session), ps.timePlot, ps.timeLabels);
  });
}

}  // namespace zarb
