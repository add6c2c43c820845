// Circuit files: the circuit in the editor as a record file, one layout per
// program.
//
//   DC ".CDC"  deviceCount | device 1 .. n
//   TF ".CTF"  deviceCount, outputDevice, outputKind | device 1 .. n
//   TR ".CTR"  deviceCount, outputDevice, outputKind | device i + input function, i = 1 .. n
//   AC ".CAC"  deviceCount, frequency | slot 1 .. n
//              [ slotCount | slot n .. slotCount ]  only when slotCount differs from n
//
// A device record is contDevice, fromNode, toNode, outNode, code, value1..3
// (23 bytes); the transient program appends its input function (56 bytes) to
// every device record, and on reading the last one read stays.
//
// Loading never trusts the file: it is decoded into a scratch copy of the
// circuit and checked completely; only a valid file changes that copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/circuit/device_catalog.h"
#include "core/circuit/device_list.h"
#include "core/circuit/input_function.h"
#include "core/circuit/record_file.h"

namespace zarb {

inline constexpr std::size_t kDeviceRecordBytes = 23;
inline constexpr std::size_t kInputFunctionBytes = 56;

enum class CircuitFileStatus : std::uint8_t {
  Ok,
  NotRecordFile,          // empty, or the first byte is not 4B
  BrokenFraming,          // a block's two length bytes differ, or an impossible length
  Incomplete,             // the file ends inside a record or without its end byte
  TrailingBytes,          // bytes after the end byte
  WrongRecordCount,       // fewer or more records than the counts call for
  WrongRecordSize,        // a record of the wrong size for its place in this program's file
  DeviceCountOutOfRange,  // deviceCount below 0 or above the capacity
  SlotCountOutOfRange,    // AC: slotCount below deviceCount or above the capacity
  SlotCountMismatch,      // AC: the two-slot devices do not add up to slotCount
  NonFiniteValue,         // a real that is infinite or not a number
  BadInputFunction,       // TR: inputKind not 1 to 4, or inputPoleCount not 0 to 2
  UnknownDevice,          // a device code outside the program's catalog
  NodeOutOfRange,         // a node above the list's nodeLimit (AC: the companion's nodes too)
  ControlOutOfRange,      // a contDevice above the list's contDeviceLimit
};

// The device that made a load fail with one of the last three statuses.
struct RefusedDevice {
  int device = 0;    // device number, from 1
  std::string code;  // its code as the file holds it
  int limit = 0;     // the limit it exceeds
};

// A short reason for a message line ("the file is incomplete").
std::string_view describe(CircuitFileStatus status);
// The same, naming a refused device and its code; bytes of the file are shown
// escaped ("device 2 has the code \"X\x1B[\", not a device of this program").
std::string describe(CircuitFileStatus status, const RefusedDevice& refused);

// Builds the bytes of the program's circuit file. The input function is
// written only by the transient program. A list that could not be loaded
// back (counts out of range, AC slots that do not match their devices, a
// value that is not finite) is refused with the status a load would give,
// and bytes is left empty.
CircuitFileStatus encodeCircuit(Program program, const DeviceList& list, const InputFunction& input,
                                RecordBytes& bytes);

// Reads the bytes of the program's circuit file into the caller's scratch
// copies of the circuit and input function, overwriting the fields the file
// carries (in the DC, TR and TF programs slotCount follows deviceCount). The
// capacity and limits are the list's own (capacity, pairedSlots, nodeLimit,
// contDeviceLimit): every device must be of the program's catalog, with its
// nodes and controlling device within what the editor accepts (no lower
// bound, as in the editor; the companion slot's code, outNode and contDevice
// mean nothing and are not tested). On any failure both scratch copies are
// left exactly as they were, and refused (if given) names the device.
CircuitFileStatus decodeCircuit(Program program, std::span<const std::uint8_t> bytes, DeviceList& list,
                                InputFunction& input, RefusedDevice* refused = nullptr);

}  // namespace zarb
