#pragma once

// Windows command lines: the splitter with the rules of CommandLineToArgvW and the quoter that
// writes a vector so that the splitter gives it back. Used wherever the contract between two
// programs is a Windows command line.
//
// The rules: blanks (space, tab) separate words outside quotes; 2n backslashes before a quote
// give n backslashes and the quote opens or closes a quoted part, 2n+1 give n backslashes and a
// literal quote; backslashes not before a quote are literal; inside a quoted part a doubled quote
// gives a literal quote and ends the quoted part. The program name (word 0) ends at the next quote
// when it starts with one, else at the first blank, and takes no backslash or quote rule.
//
// The narrow forms work on UTF-8 (the rules only look at ASCII characters).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

// A whole command line, word 0 by the program-name rule. An empty line gives no words.
PLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
PLATFORM_API std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Arguments only (the part after the program name, ShellExecute parameters): every word by the
// argument rules.
PLATFORM_API std::vector<std::u16string> SplitArguments(std::u16string_view arguments);
PLATFORM_API std::vector<std::string> SplitArguments(std::string_view arguments);

// One argument, quoted only when it must be (empty, blanks or quotes).
PLATFORM_API std::u16string QuoteArgument(std::u16string_view argument);
PLATFORM_API std::string QuoteArgument(std::string_view argument);

// Arguments joined by blanks; SplitArguments gives them back.
PLATFORM_API std::u16string JoinArguments(const std::vector<std::u16string>& arguments);
PLATFORM_API std::string JoinArguments(const std::vector<std::string>& arguments);

// A whole command line from argv (argv[0] the program); SplitCommandLine gives it back. nullopt
// when argv is empty or argv[0] cannot be written under the program-name rule (it holds a quote
// and a blank, or starts with a quote).
PLATFORM_API std::optional<std::u16string> BuildCommandLine(const std::vector<std::u16string>& argv);
PLATFORM_API std::optional<std::string> BuildCommandLine(const std::vector<std::string>& argv);

}  // namespace platform
