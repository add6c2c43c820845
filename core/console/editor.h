// The device editor: its menu, device entry, modify mode, device table, help
// page and the selections that belong to it.
#pragma once

#include <string>

namespace zarb {

struct Session;

// The main menu's E command.
void circuitEditor(Session& session);

// Appends devices until END, BCK on device 1, or a full list. Sets exitEditor
// when the list is left empty.
void addToList(Session& session, bool& exitEditor);

enum class EntryStatus { Accepted = 0, Rejected = 1, AcceptedTwoSlot = 2 };

struct EntryResult {
  EntryStatus status;
  std::string code;  // the three characters typed, upper case
};

// Asks for device k (shown to the user) into the given slot.
EntryResult enterDevice(Session& session, int k, int slot);

// Modify mode: pages through the table, changes and deletes single devices.
void modifyMode(Session& session, bool& exitEditor);

// One page of the device table, from device first.
void showDeviceTable(Session& session, int first);
// The next page's first device: ten on, or back to 1 after the last page.
int nextPage(int first, int deviceCount);

// The help page of the entry dialog.
void showHelp(Session& session);

// Output selection (transient O, transfer-function S) and the AC frequency (S).
void selectOutput(Session& session);
void selectFrequency(Session& session);

}  // namespace zarb
