// The save and load dialogues of the plot records and the main menu's
// command that plots a saved file, on a session of each plotting program.
#include "plot/plot_commands.h"

#include <gtest/gtest.h>

#include "core/console/session.h"
#include "plot/plot_file.h"
#include "programs/profiles.h"
#include "tests/unit/plot_test_support.h"
#include "tests/unit/test_temp_dir.h"

namespace zarb {
namespace {

using test::MemoryConsole;
using test::RecordingPresenter;

class PlotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  // A session of the program whose console reads input; its plots go to a
  // recording presenter.
  struct Run {
    Run(const Profile& profile, const std::string& input) : mc(input), session(profile, mc.console()) {
      session.plotTables = allocatePlotStorage();
      plotStorage(session).display =
          std::make_unique<PlotDisplay>(mc.console(), std::make_unique<RecordingPresenter>(log, ""));
    }
    RecordingPresenter::Log log;
    MemoryConsole mc;
    Session session;
  };

  std::vector<std::uint8_t> fileBytes(const std::string& name) {
    std::string text = dir_.read(name);
    return {text.begin(), text.end()};
  }

  test::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(PlotCommands, SaveDialogue) {
  const FrequencyPlotData data = test::gainPlotRecord();
  const RecordBytes bytes = encodePlotFile(data);
  struct Case {
    const char* input;
    const char* saved;  // the file that must exist afterwards, or ""
    const char* output;
  };
  const Case cases[] = {
      {"\n", "", "\"S\" to save, <RETURN> to continue : \n\f\n"},
      {"x\n", "", "\"S\" to save, <RETURN> to continue : \n\f\n"},
      {"s\nbode.dat\n", "bode.PTF",
       "\"S\" to save, <RETURN> to continue : \nEnter file name : \n"
       "Saved as bode.PTF (names end at a blank or point, 8 characters at most)\n\f\n"},
      {"S\n\nGAIN\n", "GAIN.PTF",
       "\"S\" to save, <RETURN> to continue : \nEnter file name : \nEnter file name : \n\f\n"},
  };
  for (const Case& c : cases) {
    Run run(tfProfile(), c.input);
    savePlotFile(run.session, data);
    EXPECT_EQ(run.mc.output(), c.output) << c.input;
    if (*c.saved) {
      EXPECT_EQ(fileBytes(c.saved), bytes) << c.input;
    }
  }
}

TEST_F(PlotCommands, SaveAsksBeforeReplacing) {
  dir_.write("OLD.PTR", "old");
  const TimePlotData data = test::negativeTimeRecord();
  {
    // N asks for a name again; the old file stays.
    Run run(trProfile(), "S\nold\nn\nnew\n");
    savePlotFile(run.session, data);
    EXPECT_EQ(run.mc.output(),
              "\"S\" to save, <RETURN> to continue : \nEnter file name : \n"
              "Old file old.PTR        will be replaced. Are you sure (Y/N) ? \nEnter file name : \n\f\n");
    EXPECT_EQ(dir_.read("OLD.PTR"), "old");
    EXPECT_EQ(fileBytes("new.PTR"), encodePlotFile(data));
  }
  {
    // y replaces the file found, whatever the case of its name.
    Run run(trProfile(), "s\nold\ny\n");
    savePlotFile(run.session, data);
    EXPECT_EQ(fileBytes("OLD.PTR"), encodePlotFile(data));
    EXPECT_FALSE(std::filesystem::exists("old.PTR") && !std::filesystem::equivalent("old.PTR", "OLD.PTR"));
  }
}

TEST_F(PlotCommands, LoadDialogue) {
  FrequencyPlotData good = test::gainPlotRecord();
  good.pointCount = 40;
  const RecordBytes goodBytes = encodePlotFile(good);
  dir_.write("GOOD.PTF", std::string(goodBytes.begin(), goodBytes.end()));
  dir_.write("SHORT.PTF", std::string(goodBytes.begin(), goodBytes.end() - 7) + "\x82");
  struct Case {
    const char* input;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"good\n", 0, "Enter file name : \n"},
      {"GOOD.XYZ\n", 0, "Enter file name : \n"},  // the program's extension is applied
      {"missing\n", 1, "Enter file name : \nFile not found\n"},
      {"short\n", 1, "Enter file name : \nCannot load short.PTF: the file holds fewer samples than its point count\n"},
  };
  for (const Case& c : cases) {
    Run run(tfProfile(), c.input);
    FrequencyPlotData record;
    record.pointCount = 77;
    EXPECT_EQ(loadPlotFile(run.session, record), c.status) << c.input;
    EXPECT_EQ(run.mc.output(), c.message) << c.input;
    EXPECT_EQ(record.pointCount, c.status == 0 ? 40 : 77) << c.input;
  }
}

TEST_F(PlotCommands, PlotSavedTimeDataKeepsThePointsSetting) {
  TimePlotData fifty = test::negativeTimeRecord();  // 50 intervals
  const RecordBytes bytes = encodePlotFile(fifty);
  dir_.write("FIFTY.PTR", std::string(bytes.begin(), bytes.end()));
  Run run(trProfile(), "fifty\n");
  run.session.pointsPlotted = 200;
  plotSavedTimeData(run.session);
  EXPECT_EQ(run.session.pointsPlotted, 200);
  EXPECT_FALSE(run.session.runAborted);
  EXPECT_EQ(plotStorage(run.session).timePlot.pointCount, 50);
  ASSERT_EQ(run.log.shown.size(), 1u);
  EXPECT_EQ(run.log.leaves, 1);
  EXPECT_NE(run.log.shown[0][0].find("Complete   response"), std::string::npos);

  // A missing file: the menu prompts again with the message in view.
  Run missing(trProfile(), "nothing\n");
  plotSavedTimeData(missing.session);
  EXPECT_TRUE(missing.session.runAborted);
  EXPECT_TRUE(missing.log.shown.empty());
}

// A loaded plot's readout reads the plot's own samples (and says so), never
// a transfer function in memory from another circuit, nor needs one.
TEST_F(PlotCommands, PlotSavedFrequencyDataReadsItsOwnSamples) {
  const FrequencyPlotData record = test::gainPlotRecord();
  const RecordBytes bytes = encodePlotFile(record);
  dir_.write("BODE.PTF", std::string(bytes.begin(), bytes.end()));
  for (bool analysed : {false, true}) {
    Run run(tfProfile(), "bode\nN\n");
    plotStorage(run.session).display =
        std::make_unique<PlotDisplay>(run.mc.console(), std::make_unique<RecordingPresenter>(run.log, "xU\n"));
    if (analysed)
      plotStorage(run.session).transferFunction = GainPhaseSource{[](const void*, double, bool) { return 99.0; }, nullptr};
    run.session.pointsPlotted = 150;
    plotSavedFrequencyData(run.session);
    EXPECT_EQ(run.session.pointsPlotted, 150);
    ASSERT_EQ(run.log.shown.size(), 3u);  // the plot, the readout, U
    const auto& readout = run.log.shown[1];
    EXPECT_EQ(run.log.shown[0][23].substr(0, kFrequencyPlotKeys.size()), kFrequencyPlotKeys);
    EXPECT_EQ(readout[0].substr(0, 48), " L/R to select digit, U/D to change, RETURN ends");
    EXPECT_EQ(readout[23].substr(0, kInterpolatedReadout.size()), kInterpolatedReadout);
    // The middle frequency is sample 20 of 40.
    EXPECT_EQ(readout[11].substr(2, 9), formatRecord("(1P,E9.2)", {double{record.plotSamples[20]}}).text);
    // 1 rad/sec up from 1000: a fraction of the way to the next sample.
    const double x = (std::log10(1001.0) - 1.0) / 4.0 * 40.0 - 20.0;
    const double between = record.plotSamples[20] + (record.plotSamples[21] - record.plotSamples[20]) * x;
    EXPECT_EQ(run.log.shown[2][11].substr(2, 9), formatRecord("(1P,E9.2E2)", {between}).text);
  }
}

}  // namespace
}  // namespace zarb
