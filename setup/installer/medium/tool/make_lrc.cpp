// Writes a .lrc string file from a text table: one "id<TAB>text" line an entry, UTF-8.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "lrc_testing/lrc_writer.h"
#include "platform/text.h"

// Gathers every entry before writing, so a malformed line ends the run with 1 and leaves the
// output path untouched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rollout_medium_lrc <table.txt> <file.lrc>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<lrc_testing::Entry> entries;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (line.empty()) continue;
    // The first non-digit must be the tab itself: with 12a before it, they sit at 2 and 3, so the
    // line is refused.
    if (tab == std::string::npos || tab == 0 || line.find_first_not_of("0123456789") != tab) {
      std::cerr << argv[1] << ": not an \"id<TAB>text\" line: " << line << '\n';
      return 1;
    }
    // Only the first tab splits; later ones stay in the text.
    entries.push_back({.id = static_cast<DWORD>(std::stoul(line.substr(0, tab))),
                       .text = platform::Utf8ToWide(line.substr(tab + 1))});
  }
  lrc_testing::WriteBytes(argv[2], lrc_testing::SimpleFile(entries));
  return 0;
}
