// Line editing of the answers typed at a terminal: the cursor keys, Home and
// End, Delete and Backspace, and a history of this run's answers (Up, Down).
// The console uses it in terminal mode when standard input is a terminal too;
// which implementation is linked (a line-editing library, or none) is the
// build's choice (core/console/line_editing/).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarb {

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Shows the prompt (the text of the line so far, from its first column) and
  // reads one line with editing; the line ends on the screen as RETURN ends
  // it. Bytes in pending (input that came earlier) are read first; what the
  // line leaves of them stays there. Returns the line without its end, or
  // nothing at end of input.
  virtual std::optional<std::string> readLine(std::string_view prompt, std::string& pending) = 0;
};

// An editor on the two terminal streams, or nothing when this build has none
// or the streams cannot be edited on.
std::unique_ptr<LineEditor> openLineEditor(std::FILE* in, std::FILE* out);

}  // namespace zarb
