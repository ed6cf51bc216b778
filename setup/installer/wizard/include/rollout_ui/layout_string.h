#pragma once

// The installer's layout strings: four comma-separated integers, blanks allowed after a comma,
// further fields ignored and missing ones 0.
#include <array>
#include <optional>
#include <string>

#include "platform/types.h"

namespace rollout {

std::array<int, 4> ParseLayoutString(std::u16string_view text);

// The string `id` of the current resource module (the loaded language library, else the
// program); nullopt when neither has it.
std::optional<std::u16string> LoadLayoutString(HMODULE languageLibrary, UINT id);

// The frame's size from the main window's string (right - left, bottom - top), clipped to the
// screen's size.
struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize MainWindowSize(std::u16string_view text, WindowSize screen);

}  // namespace rollout
