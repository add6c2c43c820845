// Modify mode: page through the device table, change or delete one device.
#include "core/console/editor.h"
#include "core/console/session.h"

#include <string>

namespace zarb {
namespace {

// Asks for a device number in the first two columns; 0 aborts.
int askDeviceNumber(Console& con, std::string_view what) {
  std::string promptText = " Number of device to be ";
  promptText += what;
  promptText += " ( 0 to abort ) : ";
  return con.readIntegerField(promptText, 2);
}

// The references a deletion left naming the wrong device, one line each; they
// show under the redrawn page, so that the table they speak of is in view.
void noteDeletedReferences(Console& con, const DeviceList& list, int k, const DeletedReferences& deleted) {
  for (int i = 0; i < deleted.controlledCount; ++i) {
    const int j = deleted.controlled[static_cast<std::size_t>(i)];
    con.line("Device " + deviceLabel(list, j) + " was controlled by device #" + std::to_string(k) +
             ": choose its controlling device again");
  }
  if (deleted.output) con.line("The output device was #" + std::to_string(k) + ": select it again");
}

}  // namespace

void modifyMode(Session& s, bool& exitEditor) {
  Console& con = s.console;
  DeviceList& list = s.circuit;
  int first = 1;
  int deletedDevice = 0;  // the last deletion's device and what named it, shown once
  DeletedReferences deleted;
  for (;;) {
    con.setTextMode();
    showDeviceTable(s, first);
    con.emptyLine();
    con.line("C = Change a device ");
    con.line("D = Delete a device ");
    con.line("X = Exit modify mode  [Default]");
    const bool paged = severalPages(list);
    if (paged)
      con.print("(A,A,I2,A)", {" P = Print a new page", " (total number of devices = ",
                               static_cast<long long>(list.deviceCount), " )"});
    con.emptyLine();
    if (deletedDevice != 0) {
      noteDeletedReferences(con, list, deletedDevice, deleted);
      deletedDevice = 0;
    }
    con.prompt(" Enter command: ");
    std::string answer = con.readText(2);
    upcase(answer, 1);

    if (paged && answer == "P ") {
      first = nextPageOf(list, first);
    } else if (answer == "C ") {
      int k = askDeviceNumber(con, "changed");
      if (k < 1 || k > list.deviceCount) continue;
      releaseDevice(list, k);
      int slot = list.slotOfDevice(k);
      while (enterDevice(s, k, slot).status == EntryStatus::Rejected) con.line("Must enter a Device");
    } else if (answer == "D ") {
      int k = askDeviceNumber(con, "deleted");
      if (k < 1 || k > list.deviceCount) continue;
      releaseDevice(list, k);
      deleted = deleteDevice(list, k);
      deletedDevice = k;
      --list.deviceCount;
      --list.slotCount;
      if (first > list.deviceCount) first = 1;  // the page held only that device
      if (list.deviceCount == 0) {
        exitEditor = true;
        return;
      }
    } else if (answer == "X " || answer == "  ") {
      return;
    }
  }
}

}  // namespace zarb
