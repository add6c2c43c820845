// A build without a line-editing library: the console reads plain lines.
#include "core/console/line_editor.h"

namespace zarb {

std::unique_ptr<LineEditor> openLineEditor(std::FILE*, std::FILE*) { return nullptr; }

}  // namespace zarb
