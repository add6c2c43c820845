// What a display routine writes on a plain console, with the given lines as
// its input (the answers to its prompts).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "core/console/console.h"

namespace zarb::test {

inline std::string consoleOutput(const std::string& input, const std::function<void(Console&)>& show) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  if (!in || !out) return "(no temporary file)";
  std::fputs(input.c_str(), in);
  std::rewind(in);
  {
    Console con(in, out, ConsoleMode::Plain);
    show(con);
  }
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(in);
  std::fclose(out);
  return text;
}

}  // namespace zarb::test
