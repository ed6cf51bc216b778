// The default browser and the program of a file type, from the class keys of the registry.
#include <string>

#include "bounded_copy.h"
#include "export_guard.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

// The default value (REG_SZ) of a key below HKEY_CLASSES_ROOT; empty when missing.
std::u16string DefaultValue(const std::u16string& key) {
  platform::RegistryKey handle;
  std::u16string value;
  if (handle.Open(HKEY_CLASSES_ROOT, key, KEY_QUERY_VALUE) != ERROR_SUCCESS ||
      handle.ReadString(nullptr, value) != ERROR_SUCCESS)
    return {};
  return value;
}

std::u16string VerbCommand(const std::u16string& classKey, std::u16string verb) {
  if (verb.empty()) verb = u"open";
  return DefaultValue(classKey + u"\\shell\\" + verb + u"\\command");
}

// The program of a command text: a quoted path whole, else the text up to the first blank.
std::u16string ProgramOf(const std::u16string& command) {
  if (!command.empty() && command.front() == u'"') return command.substr(1, command.find(u'"', 1) - 1);
  return command.substr(0, command.find(u' '));
}

// The default browser's executable of a command text: quotes removed up to the second one, upper
// case, cut after ".EXE" (without one, at the first blank).
std::u16string ExecutableOf(const std::u16string& command) {
  std::u16string text;
  int quotes = 0;
  for (char16_t c : command) {
    if (c == u'"') {
      if (++quotes == 2) break;
      continue;
    }
    text.push_back(c);
  }
  text = platform::ToUpper(text);
  const std::size_t exe = text.find(u".EXE");
  if (exe != std::u16string::npos) return text.substr(0, exe + 4);
  return text.substr(0, text.find(u' '));
}

}  // namespace

using namespace pjlkit;

SUITE_EXPORT BOOL GetDefBrowser(WCHAR* path) {
  return Guarded("GetDefBrowser", FALSE, [&]() -> BOOL {
    if (path == nullptr) return FALSE;
    path[0] = 0;
    const std::u16string command = VerbCommand(u"HTTP", DefaultValue(u"HTTP\\shell"));
    const std::u16string executable = ExecutableOf(command);
    return !executable.empty() && CopyWhole<char16_t>(executable, path, MAX_PATH) ? TRUE : FALSE;
  });
}

SUITE_EXPORT BOOL GetExecutable(const WCHAR* extension, WCHAR* path) {
  return Guarded("GetExecutable", FALSE, [&]() -> BOOL {
    if (path == nullptr) return FALSE;
    path[0] = 0;
    if (extension == nullptr) return FALSE;
    std::u16string dotted(extension);
    if (dotted.empty() || dotted == u".") return FALSE;
    if (dotted[0] != u'.') dotted.insert(dotted.begin(), u'.');
    const std::u16string fileClass = DefaultValue(dotted);
    if (fileClass.empty()) return FALSE;
    // The path as registered: file names are case-sensitive here.
    const std::u16string executable = ProgramOf(VerbCommand(fileClass, u"open"));
    return !executable.empty() && CopyWhole<char16_t>(executable, path, MAX_PATH) ? TRUE : FALSE;
  });
}
