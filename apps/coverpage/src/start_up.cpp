/*
 * Start-up helpers that read the command line, choose the samples folder, tell whether the user's
 * country takes Letter paper and register the .cpt document type. The print commands written to
 * the registry use the switches /p and /pt, which ParseCommandLine must go on recognising.
 */
#include "leafwright/start_up.h"

#include <string>
#include <system_error>

#include "leafwright/printer_defaults.h"
#include "platform/locale.h"
#include "platform/program_store.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace leafwright {

namespace {

bool IsPrintSwitch(const std::u16string& argument) {
  std::u16string lower;
  // Only ASCII letters are folded, so /P and /PT match whatever the locale.
  for (char16_t c : argument) lower.push_back(c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c);
  return lower == u"/p" || lower == u"/pt";
}

bool WriteDefault(HKEY root, const std::u16string& path, std::u16string_view value) {
  platform::RegistryKey key;
  // The null value name addresses the key's default value.
  return key.Create(root, path, KEY_WRITE) == ERROR_SUCCESS && key.WriteString(nullptr, value) == ERROR_SUCCESS;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments) {
  CommandLine result;
  if (arguments.empty()) return result;
  if (IsPrintSwitch(arguments[0])) {
    // A print switch without a file gives the same result as an empty command line. Arguments
    // after the file, such as the further three of the printto command, are not read.
    if (arguments.size() < 2 || arguments[1].empty()) return result;
    result.printAndExit = true;
    result.file = std::filesystem::path(platform::WideToUtf8(arguments[1]));
    return result;
  }
  if (!arguments[0].empty()) result.file = std::filesystem::path(platform::WideToUtf8(arguments[0]));
  return result;
}

std::filesystem::path SamplesFolder(const CommandLine& commandLine, const std::filesystem::path& programFile) {
  // The path is made absolute first, as a bare file name has no parent folder.
  if (commandLine.file) return std::filesystem::absolute(*commandLine.file).parent_path();
  const std::filesystem::path samples = programFile.parent_path() / "Samples";
  try {
    return platform::ProgramStoreFolder(samples);
  } catch (const std::exception&) {
    return samples;  // an unusable twin leaves the folder as named; the dialogs cope
  }
}

bool UserUsesLetterPaper() { return IsLetterCountry(std::to_string(platform::UserCountryCode())); }

bool RegisterTemplateType(const std::filesystem::path& programFile) {
  const std::u16string program = platform::Utf8ToWide(programFile.string());
  const std::u16string classes = kClassesKey;
  const std::u16string type = classes + u"\\" + kDocumentType;
  // The chain stops at the first failed write, and the values written before it stay. The quotes
  // around %1 keep a path with spaces together as one argument.
  return WriteDefault(HKEY_LOCAL_MACHINE, classes + u"\\.cpt", kDocumentType) &&
         WriteDefault(HKEY_LOCAL_MACHINE, type, u"CoverPage Document") &&
         WriteDefault(HKEY_LOCAL_MACHINE, type + u"\\shell\\open\\command", program + u" \"%1\"") &&
         WriteDefault(HKEY_LOCAL_MACHINE, type + u"\\shell\\print\\command", program + u" /p \"%1\"") &&
         WriteDefault(HKEY_LOCAL_MACHINE, type + u"\\shell\\printto\\command",
                      program + u" /pt \"%1\" \"%2\" \"%3\" \"%4\"");
}

}  // namespace leafwright
