#include "plot/window_presenter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <poll.h>

#include "core/console/console.h"
#include "core/console/keys.h"

// Last: Xlib defines macros (Status, Bool) that clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace zarb {
namespace {

constexpr int kWidth = kRasterWidth;
constexpr int kHeight = kTextRows * kCellDots * 2;  // every dot row twice
constexpr int kRowBytes = kWidth / 8;

// The arrow keys give the letters they stand for, as on a terminal; 0 for
// any other key.
int arrowKey(KeySym sym) {
  switch (sym) {
    case XK_Up: case XK_KP_Up: return arrowLetter(Arrow::Up);
    case XK_Down: case XK_KP_Down: return arrowLetter(Arrow::Down);
    case XK_Right: case XK_KP_Right: return arrowLetter(Arrow::Right);
    case XK_Left: case XK_KP_Left: return arrowLetter(Arrow::Left);
    default: return 0;
  }
}

// A lost connection (the window killed, the server gone) must not end the
// program: Xlib's handlers would exit. The exit handler returns instead, with
// the display marked as lost, and no Xlib call is made on it again.
extern "C" int quietIoError(Display*) { return 0; }
extern "C" void markLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

class WindowPresenter : public PlotPresenter {
 public:
  WindowPresenter(Console& console, Display* display) : console_(console), display_(display) {
    XSetIOErrorHandler(quietIoError);
    XSetIOErrorExitHandler(display_, markLost, &lost_);
    const int screen = DefaultScreen(display_);
    const unsigned long black = BlackPixel(display_, screen), white = WhitePixel(display_, screen);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, kWidth, kHeight, 0, black, black);
    XStoreName(display_, window_, "Zarb plot");
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = kHeight;
    XSetWMNormalHints(display_, window_, &hints);
    XSelectInput(display_, window_, ExposureMask | KeyPressMask | StructureNotifyMask);
    deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteAtom_, 1);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSetForeground(display_, gc_, white);  // a set dot shows light on dark, as on the screen
    XSetBackground(display_, gc_, black);
    bits_.assign(static_cast<std::size_t>(kRowBytes) * kHeight, 0);
  }

  // On a lost connection these only free what the client holds: Xlib sends
  // nothing once the connection is marked broken.
  ~WindowPresenter() override {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void begin() override {
    if (text_) return text_->begin();
    console_.setGraphicsMode();
    console_.line("The plot is shown in its window; type the plot's keys there (RETURN here ends it too).");
  }

  void show(const PlotScreen& screen) override {
    last_ = screen;
    if (text_) return text_->show(screen);
    const PlotScreen::ShownBits shown = screen.shownBits();
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(shown.begin() + (y / 2) * kRowBytes, kRowBytes, bits_.begin() + y * kRowBytes);
    if (!mapped_) {
      XMapRaised(display_, window_);
      mapped_ = true;
      waitFor(MapNotify);
    }
    draw();
    if (lost_) fallBack();
  }

  // A key typed into the window, or one read from the console: a RETURN
  // typed in the terminal (or the next byte of a pipe, or its end) serves as
  // well, so a plot never waits on a window that nobody types into.
  int getKey() override {
    if (!text_)
      if (const int key = windowKey(); key >= 0) return key;
    return text_->getKey();
  }

  void waitForReturn() override {
    while (!text_)
      if (windowKey() == 13) return;
    text_->waitForReturn();
  }

  void leave() override {
    if (text_) return text_->leave();
    if (!mapped_) return;
    XUnmapWindow(display_, window_);
    XFlush(display_);
    mapped_ = false;
  }

 private:
  // A key typed in the window; -1 once the connection is lost (the text
  // presenter has then taken over).
  int windowKey() {
    console_.flush();  // what the console said shows while the window waits
    for (;;) {
      if (XPending(display_) == 0) {
        if (lost_) {  // XPending found the connection broken: the X socket would wake poll at once
          fallBack();
          return -1;
        }
        if (console_.inputReady()) return console_.getKey();
        pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {console_.inputDescriptor(), POLLIN, 0}};
        poll(waits, 2, -1);
        if ((waits[1].revents & (POLLIN | POLLHUP)) != 0) return console_.getKey();
        if (XPending(display_) == 0) continue;
      }
      XEvent e;
      if (!nextEvent(e)) {
        fallBack();
        return -1;
      }
      if (e.type == Expose && e.xexpose.count == 0) draw();
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_) return 13;
      if (e.type != KeyPress) continue;
      char text[8];
      KeySym sym;
      const int length = XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
      if (const int arrow = arrowKey(sym)) return arrow;
      if (length < 1) continue;  // Shift and the like
      const int key = static_cast<unsigned char>(text[0]);
      return key == '\n' ? 13 : key;
    }
  }

  // The next event, waiting for it; false once the connection is lost. The
  // queue is filled by XPending only, which returns on a lost connection
  // (XNextEvent would read an empty queue after the error).
  bool nextEvent(XEvent& e) {
    while (!lost_ && XPending(display_) == 0) {
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) lost_ = true;
    }
    if (lost_) return false;
    XNextEvent(display_, &e);
    return true;
  }

  void waitFor(int type) {
    XEvent e;
    while (nextEvent(e) && e.type != type) {
    }
  }

  // The rest of the run shows its plots as text, this one from where it was,
  // once the message has been read.
  void fallBack() {
    lost_ = true;
    if (text_) return;
    console_.line("The plot window was lost (the X connection broke); plots are shown as text.");
    console_.pauseToRead();
    text_ = makePresenter(PresenterChoice::Braille, console_);
    text_->begin();
    text_->show(last_);
  }

  void draw() {
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 1, XYBitmap, 0,
                                 reinterpret_cast<char*>(bits_.data()), kWidth, kHeight, 8, kRowBytes);
    image->byte_order = MSBFirst;
    image->bitmap_bit_order = MSBFirst;
    XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, kWidth, kHeight);
    image->data = nullptr;  // the bits belong to this presenter
    XDestroyImage(image);
    XFlush(display_);
  }

  Console& console_;
  Display* display_;
  Window window_{};
  GC gc_{};
  Atom deleteAtom_{};
  bool mapped_ = false;
  bool lost_ = false;
  std::vector<unsigned char> bits_;
  PlotScreen last_;
  std::unique_ptr<PlotPresenter> text_;  // after the connection was lost
};

}  // namespace

std::unique_ptr<PlotPresenter> makeWindowPresenter(Console& console, std::string& reason) {
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    reason = name && *name ? std::string("cannot reach X display ") + name : "DISPLAY is not set";
    return nullptr;
  }
  return std::make_unique<WindowPresenter>(console, display);
}

}  // namespace zarb
