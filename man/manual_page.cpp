// Writes a manual page from its template: the comment line kOptionsLine becomes the
// options of the program exactly as its --help lists them, so the page and
// --help cannot drift apart.
//
//   manual_page dc|ac|tf|tr|net TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/console/usage.h"
#include "net/net_command.h"
#include "programs/profiles.h"

namespace zarb {
namespace {

constexpr std::string_view kOptionsLine = ".\\\" OPTIONS FROM --help";

constexpr std::pair<std::string_view, const Profile& (*)()> kProfiles[] = {
    {"dc", dcProfile}, {"ac", acProfile}, {"tf", tfProfile}, {"tr", trProfile}};

// A text as roff prints it: backslashes and minus signs escaped, and a line
// that would read as a request guarded.
std::string roffLine(std::string_view text) {
  std::string out = (!text.empty() && (text[0] == '.' || text[0] == '\'')) ? "\\&" : "";
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string programOptions(const Profile& profile) {
  std::string roff;
  for (const ProgramOption& o : usageOptions(profile)) {
    roff += roff.empty() ? ".TP 14n\n" : ".TP\n";  // the widest head and its value on the line
    if (o.valueName.empty())
      roff += ".B " + roffLine(o.name) + "\n";
    else
      roff += ".BI \"" + roffLine(o.name) + " \" " + roffLine(o.valueName) + "\n";
    roff += roffLine(o.help) + "\n";
  }
  return roff;
}

// zarbnet's usage is one text: shown as it stands, line for line, from the
// left margin so that its 79 columns fit a terminal.
std::string netOptions() {
  std::string roff = ".in 0\n.nf\n";
  std::istringstream lines{std::string(netUsage())};
  for (std::string line; std::getline(lines, line);) roff += roffLine(line) + "\n";
  return roff + ".fi\n.in\n";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "manual_page: %s\n", message.c_str());
  return 1;
}

}  // namespace
}  // namespace zarb

int main(int argc, char** argv) {
  using namespace zarb;
  if (argc != 4) return fail("usage: manual_page dc|ac|tf|tr|net TEMPLATE OUTPUT");
  const std::string_view word = argv[1];
  std::string options;
  if (word == "net") options = netOptions();
  for (const auto& [name, profile] : kProfiles)
    if (name == word) options = programOptions(profile());
  if (options.empty()) return fail("no program " + std::string(word));

  std::ifstream in(argv[2]);
  if (!in) return fail(std::string("cannot read ") + argv[2]);
  std::string page;
  bool placed = false;
  for (std::string line; std::getline(in, line);) {
    if (line == kOptionsLine) {
      page += options;
      placed = true;
    } else {
      page += line + "\n";
    }
  }
  if (!placed) return fail(std::string(argv[2]) + " has no line " + std::string(kOptionsLine));
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  return out ? 0 : fail(std::string("cannot write ") + argv[3]);
}
