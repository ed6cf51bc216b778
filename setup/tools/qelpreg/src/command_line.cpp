/*
 * Turns the program's argument string into a mode mask, an INF path and names. Tokens are read
 * left to right, and a switch that needs a value consumes the token after it.
 */
#include "command_line.h"

#include <vector>

#include "parse_inf.h"

namespace qelpreg {

QelpregCommandLine ParseQelpregCommandLine(const std::string& commandLine) {
  const std::vector<std::string> tokens = SplitInfList(commandLine, ' ', false);
  QelpregCommandLine result;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token.size() < 2 || token[0] != '/') continue;
    // Clearing bit 0x20 folds a letter to upper case, so /i equals /I; characters after the letter
    // are ignored.
    const char letter = static_cast<char>(token[1] & ~0x20);
    const bool hasValue = i + 1 < tokens.size();
    // Takes the next token whatever it looks like: in "/I /U" the path becomes "/U". Without a
    // next token the mode bit stays unset.
    const auto take = [&](std::string& field) {
      if (hasValue) field = tokens[++i];
      return hasValue;
    };
    switch (letter) {
      case 'I':
        if (take(result.infPath)) result.mode |= PREG_MODE_INSTALL;
        break;
      case 'U':
        if (take(result.infPath)) result.mode |= PREG_MODE_UNINSTALL;
        break;
      case 'A':
        if (take(result.infPath)) result.mode |= PREG_MODE_UPDATE;
        break;
      case 'O':
        take(result.portName);
        break;
      case 'P':
        take(result.printerName);
        break;
      case 'D':
        take(result.driverName);
        break;
      case 'C':
        result.mode |= PREG_MODE_COPYINF;
        break;
      case 'L':
        result.mode |= PREG_MODE_COPYINFONLY;
        break;
    }
  }
  return result;
}

}  // namespace qelpreg
