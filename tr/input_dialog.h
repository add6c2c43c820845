// The transient program's input signal on the editor page and its selection.
#pragma once

namespace zarb {

struct Session;

void showInput(Session& session);   // the input lines of the editor page
void showOutput(Session& session);  // the output line
void selectInput(Session& session); // the editor's I command

}  // namespace zarb
