#pragma once

// The interface texts by string id, shared by the DLL and its resource library.
#include <cstddef>
#include <span>

#include "platform/string_table.h"

namespace qx71xpui {

extern const platform::StringTableEntry kUiStrings[];
extern const std::size_t kUiStringCount;

inline std::span<const platform::StringTableEntry> UiStrings() { return {kUiStrings, kUiStringCount}; }

}  // namespace qx71xpui
