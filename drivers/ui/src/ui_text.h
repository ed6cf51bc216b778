#pragma once

// The interface texts by string id: the .lrc file beside the module first, else the resource
// library "qx71xprc.dll" beside it, else the module's own string table. LoadUiText hands out its
// own copy; an id without a text gives an empty one.
#include <filesystem>
#include <string>

#include "platform/types.h"

namespace qx71xpui {

// The language line, asked by this id: "Language " and the .lrc file's version, else
// "Language -" and the string table's text.
inline constexpr UINT kLanguageTextId = 12300;

std::u16string LoadUiText(UINT id);
// Whether an outside text source (the module's .lrc file or the resource library) is open.
bool UiTextSourceOpen();

// Opens the .lrc file and the resource library beside the module at `modulePath`; what cannot be
// opened stays closed. Closes what was open before.
void OpenUiTextSources(const std::filesystem::path& modulePath);
void CloseUiTextSources();

}  // namespace qx71xpui
