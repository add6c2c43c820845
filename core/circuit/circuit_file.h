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
};

// A short reason for a message line ("the file is incomplete").
std::string_view describe(CircuitFileStatus status);

// ".CDC", ".CAC", ".CTR" or ".CTF".
std::string_view circuitFileExtension(Program program);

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
// capacity is the list's own (capacity, pairedSlots). On any failure both
// scratch copies are left exactly as they were.
CircuitFileStatus decodeCircuit(Program program, std::span<const std::uint8_t> bytes, DeviceList& list,
                                InputFunction& input);

}  // namespace zarb
