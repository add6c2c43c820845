/*
 * Checks the conversion between a DeviceList and the bytes of a circuit file in both directions,
 * for the programs DC, AC, TR and TF. Hand-written byte fixtures pin the layout, and small
 * builders such as dev, inputRecord and file assemble damaged or unusual files. The tests save
 * with encodeCircuit, load with decodeCircuit into a list prepared by emptyList, whose limits
 * decide what is accepted, and compare bit by bit through sameList and sameInput. Failing loads
 * are compared with a copy taken before, since a refused file must change neither the list nor the
 * input function.
 */
#include "core/circuit/circuit_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/circuit/program_circuits.h"
#include "tests/unit/test_circuit.h"
#include "tests/unit/test_hex.h"

namespace zarb {
namespace {

using test::concat;
using test::hexBytes;
using test::makeDevice;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Sets the limits by hand instead of calling emptyCircuit, so an error in the program table cannot
// hide in the lists the other tests use. nodeLimit is not set here and keeps the value the type
// gives it.
DeviceList emptyList(Program p) {
  DeviceList list;
  list.capacity = p == Program::AC ? 50 : 40;
  list.pairedSlots = p == Program::AC;
  list.contDeviceLimit = p == Program::AC ? 50 : 40;
  clearCircuit(list);
  return list;
}

// Fills slots 1.. with the devices and sets both counts.
void fill(DeviceList& list, std::initializer_list<Device> slots, int deviceCount) {
  // Devices are numbered from 1, so slot 0 is left alone. The device count comes in separately
  // because a transformer takes two slots: RES, XFM, companion, RES is 4 slots but 3 devices.
  int s = 1;
  for (const Device& d : slots) list.slot(s++) = d;
  list.deviceCount = static_cast<std::int16_t>(deviceCount);
  list.slotCount = static_cast<std::int16_t>(slots.size());
}

// Builds the transform magnitude/s. Coefficients stand in ascending powers of s, so the numerator
// is {magnitude, 0, 0} and the denominator {0, 1, 0}; the single pole at zero is the default value
// of inputPoles.
InputFunction stepInput(float magnitude) {
  InputFunction f;
  f.inputKind = 2;
  f.inputParam1 = magnitude;
  f.inputPoleCount = 1;
  f.inputNumerator = {magnitude, 0.0f, 0.0f};
  f.inputDenominator = {0.0f, 1.0f, 0.0f};
  return f;
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

::testing::AssertionResult sameDevice(const Device& a, const Device& b) {
  if (a.contDevice != b.contDevice || a.fromNode != b.fromNode || a.toNode != b.toNode || a.outNode != b.outNode ||
      a.code != b.code || !sameBits(a.value1, b.value1) || !sameBits(a.value2, b.value2) ||
      !sameBits(a.value3, b.value3))
    return ::testing::AssertionFailure() << "device " << a.codeText() << " differs from " << b.codeText();
  return ::testing::AssertionSuccess();
}

// Every field of the list, every slot included.
::testing::AssertionResult sameList(const DeviceList& a, const DeviceList& b) {
  if (a.deviceCount != b.deviceCount || a.slotCount != b.slotCount || !sameBits(a.frequency, b.frequency) ||
      a.output.outputDevice != b.output.outputDevice || a.output.outputKind != b.output.outputKind ||
      a.capacity != b.capacity || a.pairedSlots != b.pairedSlots)
    return ::testing::AssertionFailure() << "counts or circuit data differ: deviceCount " << a.deviceCount << "/"
                                         << b.deviceCount << ", slotCount " << a.slotCount << "/" << b.slotCount;
  // The loop runs over the whole array and not just to slotCount, so a load that writes past the
  // devices of its file is noticed.
  for (int s = 0; s <= kMaxSlots; ++s)
    if (auto r = sameDevice(a.slot(s), b.slot(s)); !r) return r << " in slot " << s;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameInput(const InputFunction& a, const InputFunction& b) {
  // Poles and coefficients are compared in full, whatever inputPoleCount says, so leftovers in
  // unused entries count as a difference.
  bool same = a.inputKind == b.inputKind && sameBits(a.inputParam1, b.inputParam1) &&
              sameBits(a.inputParam2, b.inputParam2) && sameBits(a.inputParam3, b.inputParam3) &&
              a.inputPoleCount == b.inputPoleCount;
  for (std::size_t i = 0; i < 2; ++i)
    same = same && sameBits(a.inputPoles[i].re, b.inputPoles[i].re) && sameBits(a.inputPoles[i].im, b.inputPoles[i].im);
  for (std::size_t i = 0; i < 3; ++i)
    same = same && sameBits(a.inputNumerator[i], b.inputNumerator[i]) &&
           sameBits(a.inputDenominator[i], b.inputDenominator[i]);
  if (!same) return ::testing::AssertionFailure() << "input functions differ";
  return ::testing::AssertionSuccess();
}

// Saves a list that is expected to be valid. The check is EXPECT because ASSERT cannot be used in
// a function that returns a value; after a failure the caller goes on with whatever bytes came
// back.
RecordBytes encode(Program p, const DeviceList& list, const InputFunction& input = {}) {
  RecordBytes bytes;
  EXPECT_EQ(encodeCircuit(p, list, input, bytes), CircuitFileStatus::Ok);
  return bytes;
}

// Raw record pieces for files the encoder would never write.
RecordBytes i16(int v) {
  // Going through the unsigned type gives two's complement with the low byte first: 3 becomes 03
  // 00 and -1 becomes FF FF.
  auto u = static_cast<std::uint16_t>(v);
  return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)};
}
// Low byte first, as in i16: 1000.0 has the bits 447A0000 and becomes 00 00 7A 44.
RecordBytes f32(float v) {
  auto u = std::bit_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}
// The order on disk is controlling device, from, to and output node, code, then three values: 4 *
// 2 + 3 + 3 * 4 = 23 bytes, the 17 seen around the fixtures' device records. The code must be
// three characters long, padded with blanks, or the record gets another size. The second value is
// fixed at 0.
RecordBytes dev(std::string_view code3, int from, int to, float v1, float v3 = 0.0f, int cont = 0, int out = 0) {
  RecordBytes code(code3.begin(), code3.end());
  return concat({i16(cont), i16(from), i16(to), i16(out), code, f32(v1), f32(0.0f), f32(v3)});
}
// The 56 bytes that follow the device fields in a transient file: kind, three parameters, pole
// count, two complex poles, then the coefficients. Numerator and denominator alternate on disk, n0
// d0 n1 d1 n2 d2, so param1 0 0 1 0 0 reads as numerator {param1, 0, 0} and denominator {0, 1, 0}.
RecordBytes inputRecord(int kind, float param1, int poleCount) {
  return concat({i16(kind), f32(param1), f32(0), f32(0), i16(poleCount), f32(0), f32(0), f32(0), f32(0), f32(param1),
                 f32(0), f32(0), f32(1), f32(0), f32(0)});
}
RecordBytes acHeader(int n, float frequency = 1.0f) { return concat({i16(n), f32(frequency)}); }
// After the count come the output device and the output kind, here device 1 and kind 1. The
// transfer-function header has the same three fields.
RecordBytes trHeader(int n) { return concat({i16(n), i16(1), i16(1)}); }
// Wraps the payloads into a file with valid framing, so a test that uses it fails on the content
// of a record and not on the lengths around it.
RecordBytes file(std::initializer_list<RecordBytes> records) {
  RecordBytes out{kRecordFileStart};
  for (const RecordBytes& r : records) appendFramedRecord(out, r);
  out.push_back(kRecordFileEnd);
  return out;
}

// --- Byte-exact files -------------------------------------------------------

const RecordBytes kDcThreeDevices = hexBytes(R"(
  4B
  02 03 00 02
  17 00 00 01 00 00 00 00 00 56 53 20 00 00 A0 40 00 00 00 00 00 00 00 00 17
  17 00 00 01 00 02 00 00 00 52 45 53 00 00 7A 44 00 00 00 00 00 00 00 00 17
  17 00 00 02 00 00 00 00 00 52 45 53 00 00 FA 44 00 00 00 00 00 00 00 00 17
  82)");

DeviceList dcThreeDevices() {
  DeviceList list = emptyList(Program::DC);
  fill(list, {makeDevice("VS", 1, 0, 5.0f), makeDevice("RES", 1, 2, 1000.0f), makeDevice("RES", 2, 0, 2000.0f)}, 3);
  return list;
}

// RES, XFM, RES at 1000 rad/sec: slots 1 to 3, the slotCount record, then
// slots 3 and 4 (slot 3, the transformer's companion, comes twice).
const RecordBytes kAcWithTransformer = hexBytes(R"(
  4B
  06 03 00 00 00 7A 44 06
  17 00 00 01 00 00 00 00 00 52 45 53 00 00 C8 42 00 00 00 00 00 00 00 00 17
  17 00 00 01 00 00 00 00 00 58 46 4D 00 00 20 41 00 00 00 00 00 00 00 00 17
  17 00 00 02 00 00 00 00 00 20 20 20 00 00 A0 41 00 00 00 00 00 00 00 00 17
  02 04 00 02
  17 00 00 02 00 00 00 00 00 20 20 20 00 00 A0 41 00 00 00 00 00 00 00 00 17
  17 00 00 02 00 00 00 00 00 52 45 53 00 00 48 42 00 00 00 00 00 00 00 00 17
  82)");

// The blank code marks the second slot of the transformer before it. Three devices therefore use
// four slots, which is why the file needs a slotCount record.
DeviceList acWithTransformer() {
  DeviceList list = emptyList(Program::AC);
  fill(list,
       {makeDevice("RES", 1, 0, 100.0f), makeDevice("XFM", 1, 0, 10.0f), makeDevice("", 2, 0, 20.0f),
        makeDevice("RES", 2, 0, 50.0f)},
       3);
  list.frequency = 1000.0f;
  return list;
}

// With as many slots as devices the file ends after the last device: there is no slotCount record
// and no repeated slot. The header's 80 3F is the frequency 1.0, which acPlain leaves as emptyList
// set it.
const RecordBytes kAcPlain = hexBytes(R"(
  4B
  06 02 00 00 00 80 3F 06
  17 00 00 01 00 00 00 00 00 52 45 53 00 00 C8 42 00 00 00 00 00 00 00 00 17
  17 00 00 01 00 00 00 00 00 43 41 50 BD 37 86 35 00 00 00 00 00 00 00 00 17
  82)");

DeviceList acPlain() {
  DeviceList list = emptyList(Program::AC);
  fill(list, {makeDevice("RES", 1, 0, 100.0f), makeDevice("CAP", 1, 0, 1.0e-6f)}, 2);
  return list;
}

// Two devices, output = voltage across device 2, a step of 2: each device
// record is 23 + 56 = 79 (4F) bytes and carries the same input function.
const RecordBytes kTrTwoDevices = hexBytes(R"(
  4B
  06 02 00 02 00 01 00 06
  4F 00 00 01 00 00 00 00 00 56 53 20 00 00 00 00 00 00 00 00 00 00 00 00
     02 00 00 00 00 40 00 00 00 00 00 00 00 00 01 00
     00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
     00 00 00 40 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 00 00 00 00 4F
  4F 00 00 01 00 00 00 00 00 43 41 50 BD 37 86 35 00 00 00 3F 00 00 00 00
     02 00 00 00 00 40 00 00 00 00 00 00 00 00 01 00
     00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
     00 00 00 40 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 00 00 00 00 4F
  82)");

// output = {2, 1} is device 2, kind 1, and appears in the header as 02 00 01 00 after the count.
DeviceList trTwoDevices() {
  DeviceList list = emptyList(Program::TR);
  fill(list, {makeDevice("VS", 1, 0), makeDevice("CAP", 1, 0, 1.0e-6f, 0.5f)}, 2);
  list.output = {2, 1};
  return list;
}

// Same header shape as a transient file, but the device record has the plain 23 bytes, because
// this program stores no input function. That difference in size is what tells the two kinds of
// file apart.
const RecordBytes kTfOneDevice = hexBytes(R"(
  4B
  06 01 00 01 00 02 00 06
  17 00 00 01 00 00 00 00 00 52 45 53 00 00 7A 44 00 00 00 00 00 00 00 00 17
  82)");

DeviceList tfOneDevice() {
  DeviceList list = emptyList(Program::TF);
  fill(list, {makeDevice("RES", 1, 0, 1000.0f)}, 1);
  list.output = {1, 2};
  return list;
}

// One circuit and the exact file that stands for it. The same rows drive the save test and the
// load test, so both directions are held to one layout.
struct FixtureCase {
  const char* name;
  Program program;
  DeviceList list;
  InputFunction input;
  RecordBytes bytes;
};

std::vector<FixtureCase> fixtureCases() {
  return {
      {"DC, three devices", Program::DC, dcThreeDevices(), {}, kDcThreeDevices},
      {"AC, RES XFM RES", Program::AC, acWithTransformer(), {}, kAcWithTransformer},
      {"AC, no two-slot devices", Program::AC, acPlain(), {}, kAcPlain},
      {"TR, two devices with a step", Program::TR, trTwoDevices(), stepInput(2.0f), kTrTwoDevices},
      {"TF, one device", Program::TF, tfOneDevice(), {}, kTfOneDevice},
  };
}

TEST(CircuitFile, SavesEachProgramsLayoutByteForByte) {
  for (const FixtureCase& c : fixtureCases()) EXPECT_EQ(encode(c.program, c.list, c.input), c.bytes) << c.name;
}

TEST(CircuitFile, LoadsEachProgramsLayoutBack) {
  for (const FixtureCase& c : fixtureCases()) {
    // The list starts empty, so anything in it after the load came from the file; slots the file
    // does not mention have to equal the empty ones of the fixture.
    DeviceList loaded = emptyList(c.program);
    InputFunction input;
    ASSERT_EQ(decodeCircuit(c.program, c.bytes, loaded, input), CircuitFileStatus::Ok) << c.name;
    EXPECT_TRUE(sameList(loaded, c.list)) << c.name;
    EXPECT_TRUE(sameInput(input, c.input)) << c.name;
    // A second load of the same file gives the same circuit.
    ASSERT_EQ(decodeCircuit(c.program, c.bytes, loaded, input), CircuitFileStatus::Ok) << c.name;
    EXPECT_TRUE(sameList(loaded, c.list)) << c.name;
  }
}

TEST(CircuitFile, ExtensionsAndLimitsPerProgram) {
  struct Case {
    Program program;
    std::string_view word, extension;
    int deviceLimit, contDeviceLimit;
    bool pairedSlots;
  };
  constexpr Case kCases[] = {
      {Program::DC, "dc", ".CDC", 40, 40, false},
      {Program::AC, "ac", ".CAC", 50, 50, true},
      {Program::TR, "tr", ".CTR", 40, 40, false},
      {Program::TF, "tf", ".CTF", 40, 40, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(programCircuit(c.program).extension, c.extension);
    EXPECT_EQ(programCircuit(c.program).ext3(), c.extension.substr(1));
    EXPECT_EQ(programNamed(c.word), &programCircuit(c.program));
    std::string name = "dir/NAME" + std::string(c.extension);
    EXPECT_EQ(programOfCircuitFile(name), &programCircuit(c.program));
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(programOfCircuitFile(name), &programCircuit(c.program));  // "dir/name.cdc"
    const DeviceList empty = emptyCircuit(c.program);
    EXPECT_EQ(empty.capacity, c.deviceLimit);
    EXPECT_EQ(empty.nodeLimit, 30);
    EXPECT_EQ(empty.contDeviceLimit, c.contDeviceLimit);
    EXPECT_EQ(empty.pairedSlots, c.pairedSlots);
    EXPECT_EQ(empty.deviceCount, 0);
  }
  // Program words are matched in lower case only, whereas file extensions are accepted in both
  // cases above. A name without a dot, such as "CDC", has no extension to match.
  EXPECT_EQ(programNamed("DC"), nullptr);
  EXPECT_EQ(programOfCircuitFile("CDC"), nullptr);
  EXPECT_EQ(programOfCircuitFile("circuit.PTF"), nullptr);
}

// --- Round trips --------------------------------------------------------------

TEST(CircuitFile, RoundTripKeepsEveryFieldOfEveryProgram) {
  // Describes 3 cos(50 t - 30 degrees). Its transform has the numerator -3 * 50 * sin(-30) = 75
  // plus 3 * cos(-30) = 2.598076 times s, over 2500 + s squared, with poles at plus and minus 50j.
  // A load derives these figures from the parameters and the comparison is by bits, so the
  // constants must match the computed floats exactly.
  InputFunction cosine;
  cosine.inputKind = 4;
  cosine.inputParam1 = 3.0f;
  cosine.inputParam2 = 50.0f;
  cosine.inputParam3 = -30.0f;
  cosine.inputPoleCount = 2;
  cosine.inputPoles = {ComplexPair{0.0f, 50.0f}, ComplexPair{0.0f, -50.0f}};
  cosine.inputNumerator = {75.0f, 2.598076f, 0.0f};
  cosine.inputDenominator = {2500.0f, 0.0f, 1.0f};

  DeviceList dc = emptyList(Program::DC);
  // Takes fields to their edges: a negative node, a third value of 7, an output node on the op amp
  // and controlling device 40, the highest the DC list allows.
  fill(dc,
       {makeDevice("VS", 1, 0, -12.5f), makeDevice("VCS", 2, -3, 0.01f, 0.0f, 1, 0, 7.0f),
        makeDevice("IOA", 1, 2, 0.0f, 0.0f, 0, 3), makeDevice("CCS", 3, 0, -2.0f, 0.0f, 40)},
       4);

  DeviceList ac = emptyList(Program::AC);
  // Four devices in six slots, since ML and XFM bring a companion each. The file holds slots 1 to
  // 4, the slotCount 6, then slots 4 to 6; slot 4 is the transformer itself and so is written
  // twice.
  fill(ac,
       {makeDevice("VS", 1, 0, 1.0f, 45.0f), makeDevice("ML", 1, 0, 1e-3f, 5e-4f), makeDevice("", 2, 0, 2e-3f),
        makeDevice("XFM", 2, 0, 1.0f), makeDevice("", 3, 0, 4.0f), makeDevice("RES", 3, 0, 8.0f)},
       4);
  ac.frequency = 314.159f;

  DeviceList tr = emptyList(Program::TR);
  fill(tr, {makeDevice("VS", 1, 0), makeDevice("RES", 1, 2, 1e3f), makeDevice("IND", 2, 0, 1e-2f, -0.25f)}, 3);
  tr.output = {3, 2};

  DeviceList tf = emptyList(Program::TF);
  fill(tf, {makeDevice("CS", 0, 1), makeDevice("NOA", 1, 0, 1e5f, 1e6f, 0, 2), makeDevice("CAP", 2, 0, 1e-9f)}, 3);
  tf.output = {2, 1};

  struct Case {
    Program program;
    DeviceList& list;
  };
  const Case cases[] = {{Program::DC, dc}, {Program::AC, ac}, {Program::TR, tr}, {Program::TF, tf}};
  for (const Case& c : cases) {
    // The cosine is passed for each program, which shows that a layout without room for an input
    // function drops it instead of failing.
    RecordBytes bytes = encode(c.program, c.list, cosine);
    DeviceList loaded = emptyList(c.program);
    InputFunction input;
    ASSERT_EQ(decodeCircuit(c.program, bytes, loaded, input), CircuitFileStatus::Ok);
    EXPECT_TRUE(sameList(loaded, c.list)) << static_cast<int>(c.program);
    // Only the transient file carries the input function.
    EXPECT_TRUE(sameInput(input, c.program == Program::TR ? cosine : InputFunction{}));
  }
}

TEST(CircuitFile, FullListsRoundTrip) {
  DeviceList dc = emptyList(Program::DC);
  // The modulo keeps the nodes within the limit of 30 although there are 40 devices: slot 30 joins
  // nodes 30 and 29, and slot 31 starts again with 1 and 0.
  for (int s = 1; s <= 40; ++s) dc.slot(s) = makeDevice("RES", (s - 1) % 30 + 1, (s - 1) % 30, static_cast<float>(s));
  dc.deviceCount = dc.slotCount = 40;

  // 25 transformers fill all 50 slots.
  DeviceList ac = emptyList(Program::AC);
  // Odd slots hold the transformers and even slots their companions. On disk this is slots 1 to
  // 25, the slotCount 50, then slots 25 to 50, so the devices beyond the 25th slot are found in
  // the second block.
  for (int s = 1; s <= 50; s += 2) {
    ac.slot(s) = makeDevice("XFM", 1, 0, 1.0f);
    ac.slot(s + 1) = makeDevice("", 2, 0, static_cast<float>(s));
  }
  ac.deviceCount = 25;
  ac.slotCount = 50;

  for (auto [program, list] : {std::pair{Program::DC, &dc}, std::pair{Program::AC, &ac}}) {
    RecordBytes bytes = encode(program, *list);
    DeviceList loaded = emptyList(program);
    InputFunction input;
    ASSERT_EQ(decodeCircuit(program, bytes, loaded, input), CircuitFileStatus::Ok);
    EXPECT_TRUE(sameList(loaded, *list));
  }
}

// --- What a load changes --------------------------------------------------------

TEST(CircuitFile, LoadOverwritesOnlyWhatTheFileCarries) {
  // DC: slots beyond the file's devices, the frequency and the output stay.
  DeviceList list = emptyList(Program::DC);
  // Slot 10 lies beyond the three devices of the file. It has to survive, together with the
  // frequency and the output choice, because a DC file has no field for them.
  list.slot(10) = makeDevice("NOR", 4, 5);
  list.frequency = 7.0f;
  list.output = {4, 1};
  InputFunction input = stepInput(9.0f);
  ASSERT_EQ(decodeCircuit(Program::DC, kDcThreeDevices, list, input), CircuitFileStatus::Ok);
  EXPECT_TRUE(sameDevice(list.slot(10), makeDevice("NOR", 4, 5)));
  EXPECT_EQ(list.frequency, 7.0f);
  EXPECT_EQ(list.output.outputDevice, 4);
  EXPECT_EQ(list.deviceCount, 3);
  EXPECT_EQ(list.slotCount, 3);  // one slot per device
  EXPECT_TRUE(sameInput(input, stepInput(9.0f)));

  // TR: a file without devices carries no input function, so the current one stays.
  DeviceList tr = emptyList(Program::TR);
  InputFunction kept = stepInput(4.0f);
  // The header is still applied when the count is 0: the output kind becomes 1 while the input
  // function stays as it was.
  ASSERT_EQ(decodeCircuit(Program::TR, file({concat({i16(0), i16(0), i16(1)})}), tr, kept), CircuitFileStatus::Ok);
  EXPECT_TRUE(sameInput(kept, stepInput(4.0f)));
  EXPECT_EQ(tr.output.outputKind, 1);

  // TR: every device record carries an input function; the last one read stays.
  InputFunction last;
  // The two records carry different functions, kind 2 with 1.0 and kind 3 with 6.0, so the result
  // shows which one was kept.
  const RecordBytes twoInputs = file({trHeader(2), concat({dev("VS ", 1, 0, 0), inputRecord(2, 1.0f, 1)}),
                                      concat({dev("RES", 1, 0, 5), inputRecord(3, 6.0f, 2)})});
  ASSERT_EQ(decodeCircuit(Program::TR, twoInputs, tr, last), CircuitFileStatus::Ok);
  EXPECT_EQ(last.inputKind, 3);
  EXPECT_EQ(last.inputParam1, 6.0f);

  // AC: slot n comes twice; the second copy is the one that stays.
  DeviceList ac = emptyList(Program::AC);
  // Slot 1 is written with value 1 in the first block and 2 in the second. One device with
  // slotCount 2 is the smallest file that has both blocks.
  const RecordBytes twice =
      file({concat({i16(1), f32(1)}), dev("XFM", 1, 0, 1), i16(2), dev("XFM", 1, 0, 2), dev("   ", 2, 0, 99)});
  ASSERT_EQ(decodeCircuit(Program::AC, twice, ac, last), CircuitFileStatus::Ok);
  EXPECT_EQ(ac.deviceCount, 1);
  EXPECT_EQ(ac.slotCount, 2);
  EXPECT_EQ(ac.slot(1).value1, 2.0f);
  EXPECT_EQ(ac.slot(2).value1, 99.0f);
}

// --- Load failures --------------------------------------------------------------

RecordBytes without(RecordBytes bytes, std::size_t from, std::size_t count = 1) {
  // Works on a copy, so the shared fixtures stay intact. Offsets count from the start byte at 0.
  auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
  bytes.erase(first, first + static_cast<std::ptrdiff_t>(count));
  return bytes;
}
RecordBytes patched(RecordBytes bytes, std::size_t at, std::uint8_t value) {
  // at throws for an offset outside the file, so a wrong offset in a test row fails visibly
  // instead of writing past the buffer.
  bytes.at(at) = value;
  return bytes;
}
RecordBytes with(RecordBytes bytes, std::uint8_t extra) {
  bytes.push_back(extra);
  return bytes;
}

// The count in the header and the number of records are separate arguments, so they can be made to
// disagree, or to agree on a number that is out of range.
RecordBytes dcDevices(int count, int devicesWritten) {
  RecordBytes out{kRecordFileStart};
  appendFramedRecord(out, i16(count));
  for (int i = 0; i < devicesWritten; ++i) appendFramedRecord(out, dev("RES", 1, 0, 1.0f));
  out.push_back(kRecordFileEnd);
  return out;
}


// A file to be refused and the status that must name the reason. The checks run in an order, so a
// row should hold one fault, or the status of an earlier check hides the one meant.
struct FailureCase {
  const char* name;
  Program program;
  RecordBytes bytes;
  CircuitFileStatus status;
};

std::vector<FailureCase> failureCases() {
  using S = CircuitFileStatus;
  // Records that are valid by themselves; the rows below combine them so that the fault lies in
  // the counts or in the order.
  const RecordBytes res = dev("RES", 1, 0, 1.0f);
  const RecordBytes xfm = dev("XFM", 1, 0, 1.0f);
  const RecordBytes companion = dev("   ", 2, 0, 1.0f);
  // Offsets refer to the DC fixture: byte 0 is the start, 1 to 4 frame the count, 5 and 29 are the
  // two length bytes of the first device, and a cut after 40 bytes falls inside the second. For
  // the AC rows, count two slots per XFM: RES and XFM as 2 devices need 3 slots, so a slotCount of
  // 2 is a mismatch, while 51 is out of range before any pairing is looked at.
  return {
      {"empty file", Program::DC, {}, S::NotRecordFile},
      {"first byte not 4B", Program::DC, patched(kDcThreeDevices, 0, 0x4C), S::NotRecordFile},
      {"length bytes of a device differ", Program::DC, patched(kDcThreeDevices, 29, 0x16), S::BrokenFraming},
      {"impossible block length", Program::DC, patched(kDcThreeDevices, 5, 0xC0), S::BrokenFraming},
      {"no end byte", Program::DC, without(kDcThreeDevices, kDcThreeDevices.size() - 1), S::Incomplete},
      {"cut inside a device record", Program::DC, RecordBytes(kDcThreeDevices.begin(), kDcThreeDevices.begin() + 40),
       S::Incomplete},
      {"byte after the end", Program::DC, with(kDcThreeDevices, 0x00), S::TrailingBytes},
      {"no records at all", Program::DC, file({}), S::WrongRecordCount},
      {"fewer devices than counted", Program::DC, dcDevices(4, 3), S::WrongRecordCount},
      {"more devices than counted", Program::DC, dcDevices(2, 3), S::WrongRecordCount},
      {"count of 41", Program::DC, dcDevices(41, 41), S::DeviceCountOutOfRange},
      {"negative count", Program::DC, dcDevices(-1, 0), S::DeviceCountOutOfRange},
      {"header of another program", Program::DC, kTfOneDevice, S::WrongRecordSize},
      {"short device record", Program::DC, file({i16(1), RecordBytes(res.begin(), res.end() - 1)}), S::WrongRecordSize},
      {"value not a number", Program::DC, file({i16(1), dev("RES", 1, 0, kNaN)}), S::NonFiniteValue},
      {"reserved value infinite", Program::DC, file({i16(1), dev("RES", 1, 0, 1.0f, kInf)}), S::NonFiniteValue},
      {"transfer-function file read as transient", Program::TR, kTfOneDevice, S::WrongRecordSize},
      {"transient file read as transfer function", Program::TF, kTrTwoDevices, S::WrongRecordSize},
      {"input kind 5", Program::TR, file({trHeader(1), concat({res, inputRecord(5, 1.0f, 0)})}),
       S::BadInputFunction},
      {"input kind 0", Program::TR, file({trHeader(1), concat({res, inputRecord(0, 1.0f, 0)})}),
       S::BadInputFunction},
      {"three input poles", Program::TR, file({trHeader(1), concat({res, inputRecord(2, 1.0f, 3)})}),
       S::BadInputFunction},
      {"negative pole count", Program::TR, file({trHeader(1), concat({res, inputRecord(2, 1.0f, -1)})}),
       S::BadInputFunction},
      {"input magnitude infinite", Program::TR, file({trHeader(1), concat({res, inputRecord(2, kInf, 1)})}),
       S::NonFiniteValue},
      {"frequency infinite", Program::AC, file({acHeader(1, kInf), res}), S::NonFiniteValue},
      {"AC count of 51", Program::AC, file({acHeader(51)}), S::DeviceCountOutOfRange},
      {"slotCount above 50", Program::AC, file({acHeader(1), res, i16(51)}), S::SlotCountOutOfRange},
      {"slotCount below deviceCount", Program::AC, file({acHeader(3), res, res, res, i16(2), res}),
       S::SlotCountOutOfRange},
      {"slotCount record of 4 bytes", Program::AC, file({acHeader(1), res, concat({i16(2), i16(0)})}),
       S::WrongRecordSize},
      {"slotCount but too few slot records", Program::AC, file({acHeader(1), xfm, i16(2), xfm}), S::WrongRecordCount},
      {"slotCount after no devices", Program::AC, file({acHeader(0), i16(0), res}), S::WrongRecordCount},
      {"transformer without its companion slot", Program::AC, file({acHeader(3), res, xfm, companion}),
       S::SlotCountMismatch},
      {"slotCount with no two-slot device", Program::AC, file({acHeader(3), res, res, res, i16(4), res, res}),
       S::SlotCountMismatch},
      {"slotCount one past the devices' slots", Program::AC, file({acHeader(2), res, res, i16(3), res, xfm}),
       S::SlotCountMismatch},
      {"last device a transformer with no slot left", Program::AC, file({acHeader(2), res, xfm, i16(2), xfm}),
       S::SlotCountMismatch},
      {"companion slot not finite", Program::AC, file({acHeader(1), xfm, i16(2), xfm, dev("   ", 2, 0, kNaN)}),
       S::NonFiniteValue},
      // Devices the program cannot hold.
      {"unknown code", Program::DC, file({i16(2), res, dev("XXX", 1, 0, 1.0f)}), S::UnknownDevice},
      {"code in lower case", Program::DC, file({i16(1), dev("res", 1, 0, 1.0f)}), S::UnknownDevice},
      {"control bytes in the code", Program::AC, file({acHeader(1), dev("\x1B[2", 1, 0, 1.0f)}), S::UnknownDevice},
      {"command word", Program::TF, file({concat({i16(1), i16(0), i16(0)}), dev("END", 1, 0, 1.0f)}),
       S::UnknownDevice},
      {"AC device in a DC file", Program::DC, file({i16(1), dev("CAP", 1, 0, 1.0f)}), S::UnknownDevice},
      {"nonideal op amp outside TF", Program::TR,
       file({trHeader(1), concat({dev("NOA", 1, 0, 1.0f), inputRecord(1, 0.0f, 0)})}), S::UnknownDevice},
      {"from node 31", Program::DC, file({i16(1), dev("RES", 31, 0, 1.0f)}), S::NodeOutOfRange},
      {"to node 31", Program::TF, file({concat({i16(1), i16(0), i16(0)}), dev("RES", 1, 31, 1.0f)}),
       S::NodeOutOfRange},
      {"output node 31", Program::DC, file({i16(1), dev("IOA", 1, 2, 0.0f, 0.0f, 0, 31)}), S::NodeOutOfRange},
      {"companion node 31", Program::AC, file({acHeader(1), xfm, i16(2), xfm, dev("   ", 31, 0, 1.0f)}),
       S::NodeOutOfRange},
      {"controlling device 41", Program::DC, file({i16(1), dev("VCS", 1, 0, 1.0f, 0.0f, 41)}), S::ControlOutOfRange},
      {"controlling device 51", Program::AC, file({acHeader(1), dev("CCS", 1, 0, 1.0f, 0.0f, 51)}),
       S::ControlOutOfRange},
  };
}

TEST(CircuitFile, LoadKeepsWhatTheEditorCanSaveAndFieldsOfNoMeaning) {
  struct Case {
    const char* name;
    Program program;
    RecordBytes bytes;
  };
  // The limits for nodes and controlling devices are upper bounds, so -30000 and -4 pass, as do 30
  // and 40 exactly. A companion slot is part of the device before it, so its code, output node 99
  // and controlling device 999 are not checked. The explicit length 3 is needed because that code
  // contains a zero byte.
  const Case cases[] = {
      {"negative nodes", Program::DC, file({i16(1), dev("RES", -3, -30000, 1.0f, 0.0f, 0, -1)})},
      {"node 30 and controlling device 40", Program::DC, file({i16(1), dev("VVS", 30, 0, 1.0f, 0.0f, 40)})},
      {"AC controlling device 50 and 0", Program::AC,
       file({acHeader(2), dev("VCS", 1, 0, 1.0f, 0.0f, 50), dev("CCS", 1, 0, 1.0f, 0.0f, -4)})},
      {"companion slot code, output node and controlling device", Program::AC,
       file({acHeader(1), dev("XFM", 1, 0, 1.0f), i16(2), dev("XFM", 1, 0, 1.0f),
             dev(std::string_view("\x1B\x00Z", 3), 2, 0, 1.0f, 0.0f, 999, 99)})},
  };
  for (const Case& c : cases) {
    DeviceList list = emptyList(c.program);
    InputFunction input;
    EXPECT_EQ(decodeCircuit(c.program, c.bytes, list, input), CircuitFileStatus::Ok) << c.name;
  }
}

// The response is computed from the stored transform and the plot from the
// kind and its parameters: a load takes the transform from the parameters, so
// the two cannot disagree.
TEST(CircuitFile, TheInputTransformComesFromTheKindAndItsParameters) {
  const RecordBytes res = dev("RES", 1, 0, 5);
  // Builds an input record whose kind and parameters are right and whose poles and coefficients
  // are junk. The pole count of 1 does not fit the ramp or the cosine either, which have two
  // poles, so a load that trusted any stored part of the transform would differ from the wanted
  // function.
  auto record = [](int kind, float a, float w, float phase, float storedNumerator) {
    return concat({i16(kind), f32(a), f32(w), f32(phase), i16(1), f32(7), f32(7), f32(7), f32(7), f32(storedNumerator),
                   f32(3), f32(9), f32(9), f32(9), f32(9)});
  };
  InputFunction step, ramp, cosine;
  // setPowerInput covers kinds 2 and 3, the transforms a/s and a/s squared, and setCosineInput
  // covers kind 4. They give the expected values, so the load is held to the same arithmetic as
  // these functions.
  setPowerInput(step, 2, 5.0f);
  setPowerInput(ramp, 3, -2.0f);
  setCosineInput(cosine, 3.0f, 2.0f, 30.0f);
  const struct {
    RecordBytes input;
    InputFunction wanted;
  } cases[] = {
      {record(2, 5.0f, 0, 0, 50.0f), step},
      {record(3, -2.0f, 0, 0, 1.0f), ramp},
      {record(4, 3.0f, 2.0f, 30.0f, 1.0f), cosine},
  };
  for (const auto& c : cases) {
    DeviceList list = emptyList(Program::TR);
    InputFunction input;
    ASSERT_EQ(decodeCircuit(Program::TR, file({trHeader(1), concat({res, c.input})}), list, input),
              CircuitFileStatus::Ok);
    EXPECT_TRUE(sameInput(input, c.wanted)) << c.wanted.inputKind;
  }
  // Parameters whose transform would overflow are refused, and nothing changes.
  DeviceList list = emptyList(Program::TR);
  InputFunction input = step;
  // The square of 3e38 exceeds the largest float, about 3.4e38, so the cosine's denominator would
  // be infinite although each stored number is finite. The check therefore has to look at the
  // derived transform too.
  EXPECT_EQ(decodeCircuit(Program::TR, file({trHeader(1), concat({res, record(4, 1.0f, 3e38f, 0, 1.0f)})}), list, input),
            CircuitFileStatus::NonFiniteValue);
  EXPECT_TRUE(sameInput(input, step));
}

TEST(CircuitFile, ARefusedDeviceIsNamedWithItsCodeEscaped) {
  DeviceList list = emptyList(Program::DC);
  InputFunction input;
  RefusedDevice refused;
  // The third code is an escape character, a bracket and a backslash. The first and last are shown
  // as \x1B and \x5C; escaping the backslash as well keeps a literal one from being taken for the
  // start of an escape.
  const RecordBytes bad = file({i16(3), dev("RES", 1, 0, 1.0f), dev("VS ", 1, 0, 1.0f), dev("\x1B[\\", 1, 0, 1.0f)});
  ASSERT_EQ(decodeCircuit(Program::DC, bad, list, input, &refused), CircuitFileStatus::UnknownDevice);
  EXPECT_EQ(describe(CircuitFileStatus::UnknownDevice, refused),
            "device 3 has the code \"\\x1B[\\x5C\", not a device of this program");

  DeviceList ac = emptyList(Program::AC);
  // With two devices the first block holds slots 1 and 2, the transformer and its companion. Slot
  // 3, the VCS, is device 2, and its controlling device 51 is one above the AC limit.
  ASSERT_EQ(decodeCircuit(Program::AC, file({acHeader(2), dev("XFM", 1, 0, 1.0f), dev("   ", 2, 0, 1.0f), i16(3),
                                             dev("   ", 2, 0, 1.0f), dev("VCS", 1, 0, 1.0f, 0.0f, 51)}),
                          ac, input, &refused),
            CircuitFileStatus::ControlOutOfRange);
  EXPECT_EQ(describe(CircuitFileStatus::ControlOutOfRange, refused),
            "device 2 has a controlling device number above 50");  // devices counted, not slots
  // The same refused object is used again, so a new refusal has to replace the details of the
  // previous one: device 1 now, no longer 2.
  ASSERT_EQ(decodeCircuit(Program::DC, file({i16(1), dev("RES", 1, 40, 1.0f)}), list, input, &refused),
            CircuitFileStatus::NodeOutOfRange);
  EXPECT_EQ(describe(CircuitFileStatus::NodeOutOfRange, refused), "device 1 has a node number above 30");
  // For a status that does not concern a single device the details are ignored, even though
  // refused still describes the last bad one.
  EXPECT_EQ(describe(CircuitFileStatus::Incomplete, refused), "the file is incomplete");
}

TEST(CircuitFile, EveryLoadFailureIsNamedAndLeavesTheScratchCopyAlone) {
  for (const FailureCase& c : failureCases()) {
    // Scratch copies holding a circuit of their own.
    DeviceList list = emptyList(c.program);
    // The list is given content that differs from the files under test, CAP included, which a DC
    // file could not hold. A decoder that stored part of a file before finding the fault would
    // therefore be noticed.
    fill(list, {makeDevice("RES", 1, 0, 47.0f), makeDevice("CAP", 1, 2, 1e-6f)}, 2);
    list.frequency = 2.0f;
    list.output = {1, 1};
    InputFunction input = stepInput(3.0f);
    const DeviceList before = list;
    const InputFunction inputBefore = input;

    // A load is all or nothing: many of these files are valid up to their last record, so the
    // whole file has to be checked before list or input is touched.
    EXPECT_EQ(decodeCircuit(c.program, c.bytes, list, input), c.status) << c.name;
    EXPECT_TRUE(sameList(list, before)) << c.name;
    EXPECT_TRUE(sameInput(input, inputBefore)) << c.name;
  }
}

TEST(CircuitFile, LoadHonoursTheListsCapacity) {
  DeviceList small = emptyList(Program::DC);
  // The file has three devices and the list room for two, so the count is refused although the
  // program itself would allow it.
  small.capacity = 2;
  InputFunction input;
  EXPECT_EQ(decodeCircuit(Program::DC, kDcThreeDevices, small, input), CircuitFileStatus::DeviceCountOutOfRange);
  // A capacity beyond the real slots is held to them.
  DeviceList wide = emptyList(Program::AC);
  // The slot array has a fixed size, and a capacity of 1000 does not enlarge it. Without the
  // second bound a count of 51 would be accepted and the slots written past the end.
  wide.capacity = 1000;
  EXPECT_EQ(decodeCircuit(Program::AC, file({acHeader(51)}), wide, input), CircuitFileStatus::DeviceCountOutOfRange);
}

// --- Save refusals ----------------------------------------------------------------

TEST(CircuitFile, SaveRefusesAListThatCouldNotBeLoadedBack) {
  using S = CircuitFileStatus;
  DeviceList tooMany = emptyList(Program::DC);
  tooMany.deviceCount = 41;
  DeviceList negative = emptyList(Program::TF);
  negative.deviceCount = -1;
  DeviceList unpaired = acWithTransformer();
  // The list has RES, XFM with its companion, and RES, which need four slots. With a count of 3
  // the last device would be missing from the file.
  unpaired.slotCount = 3;  // the companion slot not counted
  DeviceList slotsOver = acWithTransformer();
  slotsOver.slotCount = 51;
  DeviceList notANumber = dcThreeDevices();
  notANumber.slot(2).value1 = kNaN;
  const DeviceList transient = trTwoDevices();
  InputFunction badInput = stepInput(1.0f);
  // The poles are stored in an array of two, so a count of 7 has to be refused at the save, just
  // as a load refuses 3.
  badInput.inputPoleCount = 7;

  struct Case {
    const char* name;
    Program program;
    // The lists are held by reference and have to outlive the table; the input function is a copy,
    // so rows can give {} where it plays no part.
    const DeviceList& list;
    InputFunction input;
    S status;
  };
  const Case cases[] = {
      {"41 devices", Program::DC, tooMany, {}, S::DeviceCountOutOfRange},
      {"negative count", Program::TF, negative, {}, S::DeviceCountOutOfRange},
      {"slotCount missing a companion", Program::AC, unpaired, {}, S::SlotCountMismatch},
      {"slotCount above capacity", Program::AC, slotsOver, {}, S::SlotCountOutOfRange},
      {"value not a number", Program::DC, notANumber, {}, S::NonFiniteValue},
      {"bad input function", Program::TR, transient, badInput, S::BadInputFunction},
  };
  for (const Case& c : cases) {
    // The buffer starts with three bytes in it, so the check for empty proves that a refused save
    // clears old content and leaves nothing that could be written to disk as a circuit.
    RecordBytes bytes{1, 2, 3};
    EXPECT_EQ(encodeCircuit(c.program, c.list, c.input, bytes), c.status) << c.name;
    EXPECT_TRUE(bytes.empty()) << c.name;
  }
}

TEST(CircuitFile, EveryStatusHasItsOwnReason) {
  std::set<std::string_view> texts;
  // Relies on the statuses being numbered without gaps from 0 and on ControlOutOfRange being the
  // last. A status added after it is not covered until this bound and the one below are moved.
  for (int s = 0; s <= static_cast<int>(CircuitFileStatus::ControlOutOfRange); ++s) {
    std::string_view text = describe(static_cast<CircuitFileStatus>(s));
    EXPECT_NE(text, "unknown problem") << s;
    texts.insert(text);
  }
  // The set drops equal texts, so a smaller size means that two statuses share a reason. The + 1
  // counts the status with value 0.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(CircuitFileStatus::ControlOutOfRange) + 1);
}

}  // namespace
}  // namespace zarb
