#include "tr/input_dialog.h"

#include <cmath>
#include <functional>

#include "core/console/session.h"

namespace zarb {
namespace {

constexpr std::string_view kParameterLine = "(10X,A,G10.4)";

void parameterLine(Console& con, std::string_view label, float value) {
  con.print(kParameterLine, {label, static_cast<double>(value)});
}

// Reads one number; a value that accept refuses is said to be too large for
// the input function, and the prompt is printed again.
float askNumber(Console& con, std::string_view promptText,
                const std::function<bool(float)>& accept = [](float) { return true; }) {
  float value = 0.0f;
  const NumberTarget target[] = {&value};
  for (;;) {
    con.readNumbers(promptText, target);
    if (accept(value)) return value;
    con.line("Expected a smaller value: the input function would overflow");
  }
}

// Whether the cosine's record is one the program can compute with and save
// (3e38 rad/sec would square to infinity).
bool cosineFits(float a, float w, float phaseDegrees) {
  InputFunction f;
  setCosineInput(f, a, w, phaseDegrees);
  return isFinite(f);
}

}  // namespace

void showInput(Session& s) {
  Console& con = s.console;
  const InputFunction& f = s.input;
  switch (f.inputKind) {
    case 2:
      con.record(" INPUT  : Step function");
      parameterLine(con, "Magnitude  =  ", f.inputParam1);
      break;
    case 3:
      con.record(" INPUT  : Ramp function");
      parameterLine(con, "Slope  =  ", f.inputParam1);
      break;
    case 4:
      con.record(" INPUT  : Cosine function");
      parameterLine(con, "Peak to peak magnitude  =  ", f.inputParam1);
      parameterLine(con, "Frequency in rad/sec    =  ", f.inputParam2);
      parameterLine(con, "Phase in degrees        =  ", f.inputParam3);
      break;
    default: con.record(" INPUT  : Impulse function"); break;
  }
}

void showOutput(Session& s) {
  const OutputSelection& out = s.circuit.output;
  s.console.print("(A10,A15,A9,I2)", {" OUTPUT : ", out.outputKind == 2 ? "Current  thru  " : "Voltage across ",
                                      "Device # ", static_cast<long long>(out.outputDevice)});
}

void selectInput(Session& s) {
  Console& con = s.console;
  InputFunction& f = s.input;
  con.setTextMode();
  showInput(s);
  con.emptyLine();
  con.line("SELECT NEW INPUT");
  con.emptyLine();
  con.line("1) Impulse function");
  con.line("2) Step funtion");
  con.line("3) Ramp funtion");
  con.line("4) Cosine function");
  con.emptyLine();
  con.prompt(" Enter corresponding number : ");
  std::string answer = con.readText(1);
  switch (answer[0]) {
    case '1': setUnitImpulse(f); break;
    case '2': setPowerInput(f, 2, askNumber(con, " Magnitude of step : ")); break;
    case '3': setPowerInput(f, 3, askNumber(con, " Slope of ramp : ")); break;
    case '4': {
      setUnitImpulse(f);
      // Each value asked must leave, with those before it, a record that fits.
      const float a = askNumber(con, " Magnitude : ");
      const float w = askNumber(con, " Frequency in rad/sec : ", [a](float v) { return cosineFits(a, v, 0.0f); });
      const float phase = askNumber(con, " Phase in degrees : ", [a, w](float v) { return cosineFits(a, w, v); });
      setCosineInput(f, a, w, phase);
      break;
    }
    default: break;  // anything else keeps the input as it was
  }
}

}  // namespace zarb
