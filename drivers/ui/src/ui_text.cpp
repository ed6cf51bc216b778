/*
 * Holds the interface's two outside text sources, the .lrc file and the resource library, as
 * process-wide pointers, with the module's own string table behind them. Opening closes the old
 * pair before either pointer is replaced, and closing sets both to null, so a null pointer is how
 * the lookup knows that a source is absent.
 */
#include "ui_text.h"

#include <cstdlib>
#include <memory>

#include "lrc/lrc_file.h"
#include "platform/module.h"
#include "platform/string_table.h"
#include "ui_strings.h"

namespace qx71xpui {

namespace {

const platform::ModuleStringTable g_strings(UiStrings());

constexpr std::size_t kLrcTextMax = 2000;
constexpr int kResourceTextMax = 1000;

lrc::LrcFile* g_lrc = nullptr;
HMODULE g_resources = nullptr;

struct FreeText {
  void operator()(WCHAR* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<WCHAR, FreeText>;

// Copies the text; the OwnedText then releases the buffer with std::free. A null pointer becomes
// an empty string.
std::u16string TextOf(const OwnedText& text) { return text ? std::u16string(text.get()) : std::u16string(); }

// LoadStringW counts the terminator in `max` but not in its result, so 1000 gives at most 999
// characters. A missing id returns 0, which leaves the text empty.
std::u16string ModuleText(HMODULE module, UINT id, int max) {
  std::u16string text(static_cast<std::size_t>(max), u'\0');
  text.resize(static_cast<std::size_t>(LoadStringW(module, id, text.data(), max)));
  return text;
}

// This module's own table.
std::u16string OwnText(UINT id, int max) { return ModuleText(g_strings.Module(), id, max); }

}  // namespace

void OpenUiTextSources(const std::filesystem::path& path) {
  CloseUiTextSources();
  if (path.empty()) return;
  const std::u16string lrcPath = std::filesystem::path(path).replace_extension("lrc").u16string();
  g_lrc = lrc::LrcOpenW(lrcPath.c_str());
  if (g_lrc != nullptr) g_lrc->options |= lrc::kOptionKeepMissingFlag;
  // Only the one beside the module, never one found elsewhere.
  g_resources = platform::LoadLibraryFrom(path.parent_path(), (path.parent_path() / "qx71xprc.dll").string());
}

void CloseUiTextSources() {
  lrc::LrcClose(g_lrc);
  g_lrc = nullptr;
  if (g_resources != nullptr) platform::FreeLibrary(g_resources);
  g_resources = nullptr;
}

bool UiTextSourceOpen() { return g_lrc != nullptr || g_resources != nullptr; }

std::u16string LoadUiText(UINT id) {
  if (id == kLanguageTextId) {
    if (g_lrc != nullptr) return u"Language " + TextOf(OwnedText(lrc::LrcFormatVersion(g_lrc)));
    return u"Language -" + ModuleText(g_resources != nullptr ? g_resources : g_strings.Module(), id, kResourceTextMax);
  }
  // With an .lrc file open, an id it lacks falls to this module's table, not to the resource
  // library.
  if (g_lrc != nullptr) {
    if (OwnedText text{lrc::LrcGetStringW(g_lrc, id)}) return TextOf(text).substr(0, kLrcTextMax);
    return OwnText(id, kResourceTextMax);
  }
  return ModuleText(g_resources != nullptr ? g_resources : g_strings.Module(), id, kResourceTextMax);
}

}  // namespace qx71xpui
