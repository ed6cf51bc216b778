#pragma once

// What the editor takes from its start: the file named on the command line and whether to print
// it and quit, the samples folder, the letter-paper locale, the profile in the registry and the
// template type's registration.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "leafwright/app_profile.h"
#include "platform/types.h"

namespace leafwright {

inline constexpr char16_t kClassesKey[] = u"SOFTWARE\\Classes";
inline constexpr char16_t kDocumentType[] = u"CoverPage.Document";

struct CommandLine {
  std::optional<std::filesystem::path> file;  // the template to open
  bool printAndExit = false;                  // print the file, then quit
};

// The arguments as given: "/p" or "/pt" (in any case) first prints the next argument and quits
// (the printer arguments after "/pt" are not used); else the first argument is the file.
CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments);

// The folder the file dialogs start in: the command line's file's folder, else the folder
// "Samples" beside the program (made when missing, in the program's writable twin).
std::filesystem::path SamplesFolder(const CommandLine& commandLine, const std::filesystem::path& programFile);

// Whether the user's country (the locale's country code) uses letter paper.
bool UserUsesLetterPaper();

// Binds ".cpt" to the template type with its open, print and print-to commands of `programFile`
// under HKLM "SOFTWARE\Classes"; false when the registry refuses.
bool RegisterTemplateType(const std::filesystem::path& programFile);

}  // namespace leafwright
