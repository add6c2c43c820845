// The window presenter under a virtual X server (Xvfb): the window shows the
// screen dot for dot and its keys reach the plot. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/console/console.h"
#include "plot/graphics.h"
#include "plot/plot_display.h"
#include "plot/window_presenter.h"
#include "tests/unit/plot_test_support.h"

// Last: Xlib's macros clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace zarb {
namespace {

// A virtual X server of this test on a display number of its own. Other
// servers may run on the machine (and may share the socket namespace), so
// numbers are taken far from the usual ones, and a server that dies at start
// (its display was taken) is tried again on another number.
class VirtualServer {
 public:
  VirtualServer() {
    const unsigned seed = static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(time(nullptr));
    for (unsigned attempt = 0; attempt < 8 && display_.empty(); ++attempt) start(400 + (seed + attempt * 613u) % 5000u);
  }
  ~VirtualServer() { stop(); }
  const std::string& display() const { return display_; }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  bool alive() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  void start(unsigned number) {
    std::string name(1, ':');
    name += std::to_string(number);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int wait = 0; wait < 150 && alive(); ++wait) {
      if (Display* d = XOpenDisplay(name.c_str())) {
        XCloseDisplay(d);
        usleep(50000);
        if (alive()) display_ = name;  // ours, not another server's
        break;
      }
      usleep(20000);
    }
    if (display_.empty()) stop();
  }

  pid_t pid_ = -1;
  std::string display_;
};

bool haveXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

Window findPlotWindow(Display* d) {
  Window root = DefaultRootWindow(d), parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(d, children[i], &name) && name) {
        if (std::string(name) == "Zarb plot") found = children[i];
        XFree(name);
      }
    }
    XFree(children);
  }
  return found;
}

void sendKey(Display* d, Window w, KeySym sym) {
  XKeyEvent e{};
  e.type = KeyPress;
  e.display = d;
  e.window = w;
  e.root = DefaultRootWindow(d);
  e.keycode = XKeysymToKeycode(d, sym);
  e.same_screen = True;
  XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
  XFlush(d);
}

TEST(PlotWindow, ShowsTheScreenAndReadsItsKeys) {
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed: the window presenter is not tried";
  VirtualServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);

  PlotScreen screen;
  Graphics g(screen);
  g.setWindow(0, 639, 191, 0);
  g.moveTo(0, 0);
  g.lineTo(639, 191);
  screen.setCursor(3, 10);
  screen.put("Window");

  test::MemoryConsole mc("");
  std::string reason;
  std::unique_ptr<PlotPresenter> window = makeWindowPresenter(mc.console(), reason);
  ASSERT_TRUE(window) << reason;
  window->begin();
  window->show(screen);

  Display* d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  Window w = findPlotWindow(d);
  ASSERT_NE(w, 0u);
  XImage* image = XGetImage(d, w, 0, 0, 640, 384, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const unsigned long white = WhitePixel(d, DefaultScreen(d));
  int wrong = 0;
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 640; ++x) wrong += (XGetPixel(image, x, y) == white) != screen.shownDot(x, y / 2);
  XDestroyImage(image);
  EXPECT_EQ(wrong, 0);

  sendKey(d, w, XK_u);
  sendKey(d, w, XK_Shift_L);  // no character: passed over
  sendKey(d, w, XK_Left);     // the readout's L, as on a terminal
  sendKey(d, w, XK_Return);
  EXPECT_EQ(window->getKey(), 'u');
  EXPECT_EQ(window->getKey(), 'L');
  EXPECT_EQ(window->getKey(), 13);
  window->leave();
  XCloseDisplay(d);
  window.reset();
  EXPECT_NE(mc.output().find("The plot is shown in its window"), std::string::npos);
}

// A lost connection ends neither the program nor the plot: the console says
// why (a script's next key is not taken for a pause, which is for a person at
// a terminal), and the plot goes on as text, from the screen it was showing.
TEST(PlotWindow, ALostConnectionFallsBackToText) {
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed: the window presenter is not tried";
  for (const bool serverGone : {false, true}) {
    SCOPED_TRACE(serverGone ? "the server ends" : "the window's client is killed");
    VirtualServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    PlotScreen screen;
    screen.setCursor(2, 5);
    screen.put("Lost");
    test::MemoryConsole mc("u\nrest of the line\n");
    std::string reason;
    std::unique_ptr<PlotPresenter> window = makeWindowPresenter(mc.console(), reason);
    ASSERT_TRUE(window) << reason;
    window->begin();
    window->show(screen);
    if (serverGone) {
      server.stop();
    } else {
      Display* d = XOpenDisplay(server.display().c_str());
      ASSERT_NE(d, nullptr);
      XKillClient(d, findPlotWindow(d));
      XCloseDisplay(d);
    }
    EXPECT_EQ(window->getKey(), 'u');
    window->waitForReturn();
    window->show(screen);
    window->leave();
    window.reset();
    const std::string out = mc.output();
    const std::size_t said = out.find(
        "The plot window was lost (the X connection broke); plots are shown as text.\n");
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_NE(out.find("    Lost", said), std::string::npos) << out;
  }
}

// The reason is said before the plot; the pause that keeps it on a terminal's
// screen until read reads nothing of a script's (plain mode).
TEST(PlotWindow, NoDisplayIsToldBeforeThePlot) {
  setenv("DISPLAY", "", 1);
  test::MemoryConsole mc("\n");
  PlotDisplay display(mc.console(), PlotOptions{PresenterChoice::Window, std::nullopt, {}, {}});
  display.beginPlot();
  const std::string said = mc.output();
  EXPECT_EQ(said.substr(0, said.find('\f')),
            "Cannot open the plot window (DISPLAY is not set); plots are shown as text.\n");
  display.present();
  display.waitForReturn();
  display.endPlot();
}

// With standard input from a pipe, the keys come from the pipe as well: the
// plot does not wait for a window that nobody types into.
TEST(PlotWindow, ReadsTheConsoleToo) {
  if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed: the window presenter is not tried";
  VirtualServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "U\n", 2), 2);
  close(fds[1]);
  std::FILE* in = fdopen(fds[0], "r");
  std::FILE* out = std::tmpfile();
  {
    Console console(in, out, ConsoleMode::Plain);
    std::string reason;
    std::unique_ptr<PlotPresenter> window = makeWindowPresenter(console, reason);
    ASSERT_TRUE(window) << reason;
    window->begin();
    window->show(PlotScreen{});
    EXPECT_EQ(window->getKey(), 'U');
    window->waitForReturn();
    window->leave();
  }
  std::fclose(in);
  std::fclose(out);
}

TEST(PlotWindow, NoDisplayGivesAReason) {
  setenv("DISPLAY", "", 1);
  test::MemoryConsole mc("");
  std::string reason;
  EXPECT_EQ(makeWindowPresenter(mc.console(), reason), nullptr);
  EXPECT_EQ(reason, "DISPLAY is not set");
}

}  // namespace
}  // namespace zarb
