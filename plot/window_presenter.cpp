#include "plot/window_presenter.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

class WindowPresenter : public PlotPresenter {
 public:
  WindowPresenter(Console& console, Display* display) : console_(console), display_(display) {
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

  ~WindowPresenter() override {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void begin() override {
    console_.setGraphicsMode();
    console_.line("The plot is shown in its window; type the plot's keys there (RETURN here ends it too).");
  }

  void show(const PlotScreen& screen) override {
    const PlotScreen::ShownBits shown = screen.shownBits();
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(shown.begin() + (y / 2) * kRowBytes, kRowBytes, bits_.begin() + y * kRowBytes);
    if (!mapped_) {
      XMapRaised(display_, window_);
      mapped_ = true;
      waitFor(MapNotify);
    }
    draw();
  }

  // A key typed into the window, or one read from the console: a RETURN
  // typed in the terminal (or the next byte of a pipe, or its end) serves as
  // well, so a plot never waits on a window that nobody types into.
  int getKey() override {
    console_.flush();  // what the console said shows while the window waits
    for (;;) {
      if (XPending(display_) == 0) {
        if (console_.inputReady()) return console_.getKey();
        pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {console_.inputDescriptor(), POLLIN, 0}};
        poll(waits, 2, -1);
        if ((waits[1].revents & (POLLIN | POLLHUP)) != 0) return console_.getKey();
        if (XPending(display_) == 0) continue;
      }
      XEvent e;
      XNextEvent(display_, &e);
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

  void waitForReturn() override {
    while (getKey() != 13) {
    }
  }

  void leave() override {
    if (!mapped_) return;
    XUnmapWindow(display_, window_);
    XFlush(display_);
    mapped_ = false;
  }

 private:
  void waitFor(int type) {
    XEvent e;
    do XNextEvent(display_, &e);
    while (e.type != type);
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
  std::vector<unsigned char> bits_;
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
