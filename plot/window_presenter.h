// The X11 window presenter (--plot=window): the screen in a window of its
// own, keys read from that window.
#pragma once

#include <memory>
#include <string>

#include "plot/presenter.h"

namespace zarb {

class Console;

// nullptr, with the reason, when no window can be opened (no X display).
std::unique_ptr<PlotPresenter> makeWindowPresenter(Console& console, std::string& reason);

}  // namespace zarb
