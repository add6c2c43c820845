// The editor's selections: the output device (transient and transfer-function
// programs) and the frequency of the sources (AC program).
#include "core/console/editor.h"
#include "core/console/session.h"

namespace zarb {

void selectOutput(Session& s) {
  Console& con = s.console;
  DeviceList& list = s.circuit;
  int first = 1;
  for (;;) {
    con.setTextMode();
    con.print("(25X,A)", {"S E L E C T   N E W   O U T P U T"});
    showDeviceTable(s, first);
    con.emptyLine();
    // Ten devices or fewer skip the paging prompt; with more, P shows another page and any other
    // answer, an empty one included, goes on.
    if (list.deviceCount <= 10) break;
    con.line("If new output device is not visible, type P to print new page.");
    con.prompt(" Hit < RETURN > to continue");
    std::string answer = con.readLine();
    if (answer.empty() || upcaseChar(answer[0]) != 'P') break;
    first = nextPage(first, list.deviceCount);
  }
  // Kind 0 stands while the questions below are open; the last one sets 1 or 2.
  list.output.outputKind = 0;
  int k = 0;
  for (;;) {
    k = con.readIntegerField(" Number new of output device : ", 2);
    if (k >= 1 && k <= list.deviceCount) break;
    con.line("Expected a device number from 1 to " + std::to_string(list.deviceCount));
  }
  list.output.outputDevice = static_cast<std::int16_t>(k);
  list.output.deviceDeleted = false;
  con.prompt(" Output a current (C) or voltage (V) [Default V]");
  std::string kind = con.readText(2);
  upcase(kind, 1);
  // Only C followed by a blank gives current (2); any other text, an empty one included, gives
  // voltage (1).
  list.output.outputKind = kind == "C " ? 2 : 1;
}

void selectFrequency(Session& s) {
  float frequency = 0.0f;
  const NumberTarget target[] = {&frequency};
  constexpr std::string_view kExpected = "Expected 1 number: the frequency in rad/sec, above 0";
  for (;;) {
    s.console.readNumbers(" Enter new frequency : ", target, nullptr, kExpected);
    // Zero, negative numbers and NaN all fail this test and ask again, so the circuit keeps its
    // old frequency until a positive one is read.
    if (frequency > 0.0f) break;
    s.console.line(kExpected);
  }
  s.circuit.frequency = frequency;
}

}  // namespace zarb
