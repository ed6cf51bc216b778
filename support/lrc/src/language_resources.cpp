#include "lrc_plain/language_resources.h"

#include <filesystem>
#include <string>

#include "lrc/module_path.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/string_table.h"

namespace lrc_plain {
namespace {

// The module's language resources. This library is linked into each module that uses it, with
// hidden symbols, so every module has its own.
LrcFile* g_file = nullptr;
HMODULE g_resourceLibrary = nullptr;

// A module unloaded without FreeLanguageResources still gives its resources back.
struct FreeAtUnload {
  ~FreeAtUnload() { FreeLanguageResources(); }
} g_freeAtUnload;

}  // namespace

void LoadLanguageResources(HMODULE module) {
  FreeLanguageResources();
  const std::u16string modulePath = lrc::ModuleFilePath(module);
  if (modulePath.empty()) return;
  const lrc::PathParts parts = lrc::SplitModulePath(modulePath);
  const std::u16string pathWithoutExtension = parts.folder + parts.baseName;
  const DWORD saved = GetLastError();
  g_file = LrcOpenW((pathWithoutExtension + u".lrc").c_str());
  g_resourceLibrary = platform::LoadLibraryFrom(std::filesystem::path(), pathWithoutExtension + u"r.dll");
  SetLastError(saved);  // missing resources are no error
}

void FreeLanguageResources() {
  LrcClose(g_file);
  g_file = nullptr;
  if (g_resourceLibrary) FreeLibrary(g_resourceLibrary);
  g_resourceLibrary = nullptr;
}

int LoadLocalizedString(HMODULE module, UINT id, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  if (g_file) {
    if (LPSTR text = LrcGetStringA(g_file, id)) {
      const int length = platform::CopyAnsiText(text, buffer, bufferSize);
      LrcFreeString(g_file, text);
      if (length > 0) return length;
    }
  }
  if (g_resourceLibrary) {
    const int length = LoadStringA(g_resourceLibrary, id, buffer, bufferSize);
    if (length > 0) return length;
  }
  if (module) return LoadStringA(module, id, buffer, bufferSize);
  buffer[0] = 0;
  return 0;
}

LrcFile* LanguageFile() { return g_file; }

HMODULE LanguageResourceLibrary() { return g_resourceLibrary; }

}  // namespace lrc_plain
