/*
 * Builds the --help text from a single option list: the common options come first, then the
 * profile's own, each as a padded head and its help, followed by a short paragraph and the
 * profile's note.
 */
#include "core/console/usage.h"

#include <algorithm>
#include <iterator>

namespace zarb {
namespace {

// The options every program takes; the shell acts on them before anything else.
constexpr ProgramOption kCommonOptions[] = {
    {"--help", "", "show this help and exit", nullptr},
    {"--version", "", "show the program's name and the suite's version and exit", nullptr},
    {"--echo", "", "with output redirected, write each answer after its prompt", nullptr},
};

}  // namespace

std::vector<ProgramOption> usageOptions(const Profile& profile) {
  std::vector<ProgramOption> options(std::begin(kCommonOptions), std::end(kCommonOptions));
  options.insert(options.end(), profile.options.begin(), profile.options.end());
  return options;
}

std::string optionHead(const ProgramOption& option) {
  std::string head(option.name);
  // An option without a value, such as --help, gets no trailing space.
  if (!option.valueName.empty()) head.append(" ").append(option.valueName);
  return head;
}

// Built by appending: gcc 12 at -O3 warns falsely about literal + string chains.
std::string usageText(const Profile& p) {
  const std::string_view name = p.binaryName;
  std::string text;
  text.append("Usage: ").append(name).append(" [OPTION]...\n");
  for (const ProgramOption& o : usageOptions(p)) {
    std::string head = optionHead(o);
    // Pads to 12 columns but never cuts: --help (6 characters) gains six spaces, while a head
    // longer than 12 keeps its length and pushes its help text to the right.
    head.resize(std::max<std::size_t>(head.size(), 12), ' ');
    text.append("  ").append(head).append(" ").append(o.help).append("\n");
  }
  text.append("\n").append(name).append(" is an interactive program: run it, answer its prompts, and leave\n");
  text.append("it with X at the main menu. Circuit files (*").append(p.circuitKind().extension);
  text.append(") are read from and\nwritten to the current folder. man ").append(name);
  text.append(" shows a worked session.\n");
  // Added as it stands, so a note that is not empty has to bring its own final newline.
  text.append(p.usageNote);
  return text;
}

}  // namespace zarb
