// The device editor: its menu, device entry, modify mode, device table, help
// page and the selections that belong to it.
#pragma once

#include <string>

#include "core/circuit/device_list.h"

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

// One page of the device table, from device first to pageLast.
void showDeviceTable(Session& session, int first);
// The next page's first device: ten on, or back to 1 after the last page.
int nextPage(int first, int deviceCount);

// A page of devices (device table, AC result pages) holds at most ten devices
// and at most this many rows, a transformer or coupled-coil pair taking two:
// with its frame and the lines around it a page then fits the 24-row screen.
inline constexpr int kPageDevices = 10;
inline constexpr int kPageRows = 12;
// The last device of the page that starts at device first (at least first).
int pageLast(const DeviceList& list, int first);
// The first device of the page after the one starting at first, or 1 after the last page.
int nextPageOf(const DeviceList& list, int first);
// The first device of the last page that ends with the last device.
int lastPageFirst(const DeviceList& list);
// Whether the devices take more than one page.
inline bool severalPages(const DeviceList& list) { return pageLast(list, 1) < list.deviceCount; }

// The help page of the entry dialog.
void showHelp(Session& session);

// Output selection (transient O, transfer-function S) and the AC frequency (S).
void selectOutput(Session& session);
void selectFrequency(Session& session);

}  // namespace zarb
