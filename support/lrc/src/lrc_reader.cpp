#include "lrc/lrc_reader.h"

#include <cstdlib>
#include <span>

#include "lrc/lrc_file.h"
#include "lrc/module_path.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/string_table.h"

namespace {

// The module's one open file. This library is linked into each module that uses it, and its
// symbols stay hidden, so every module has its own.
lrc::LrcFile* g_file = nullptr;
// The module's language library, first in its resource chain.
HMODULE g_resourceModule = nullptr;

// A module unloaded without Close still frees its file.
struct CloseAtUnload {
  ~CloseAtUnload() { CLrcReader::Close(); }
} g_closeAtUnload;

}  // namespace

bool CLrcReader::Open(LPCWSTR path) {
  Close();
  g_file = lrc::LrcOpenW(path);
  return g_file != nullptr;
}

bool CLrcReader::Open(HMODULE module) { return Open(GetDefaultPath(module).c_str()); }

void CLrcReader::Close() {
  lrc::LrcClose(g_file);
  g_file = nullptr;
}

bool CLrcReader::LoadStringTo(std::u16string& text, UINT id) {
  if (g_file) {
    if (WCHAR* found = lrc::LrcGetStringW(g_file, id)) {
      text = found;
      std::free(found);
      return true;
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // The string table of the module that holds the id in this module's resource chain: its
  // language library when one is set, then the module itself.
  const HMODULE own = platform::CurrentModule();
  const HMODULE withLibrary[] = {g_resourceModule, own};
  const std::span<const HMODULE> chain =
      g_resourceModule ? std::span<const HMODULE>(withLibrary) : std::span<const HMODULE>(&own, 1);
  const HMODULE holder = platform::FindStringResourceHandle(chain, id);
  return holder && platform::LoadModuleString(holder, id, text);
}

std::u16string CLrcReader::LoadString(UINT id) {
  std::u16string text;
  LoadStringTo(text, id);
  return text;
}

bool CLrcReader::HasString(UINT id) {
  std::u16string text;
  return LoadStringTo(text, id);
}

void CLrcReader::SetResourceModule(HMODULE module) { g_resourceModule = module; }

bool CLrcReader::GetVersionTo(std::u16string& text) {
  WCHAR* version = lrc::LrcFormatVersion(g_file);
  if (!version) {
    text.clear();
    return false;
  }
  text = version;
  std::free(version);
  return true;
}

std::u16string CLrcReader::GetVersion() {
  std::u16string text;
  GetVersionTo(text);
  return text;
}

std::u16string CLrcReader::GetDefaultPath(HMODULE module, LPCWSTR name) {
  return lrc::PathBesideModule(module, name ? std::u16string_view(name) : std::u16string_view(), u".lrc");
}
