/*
 * Climbs the parent chain from the active window's parent and compares the end of each title with
 * a fixed list of suffixes, stopping at the first match.
 */
#include "paint_application.h"

#include <array>
#include <string_view>

#include "platform/window_messages.h"

namespace qx71xpui {

namespace {

constexpr std::array<std::u16string_view, 3> kPaintSuffixes = {u" - Paint", u" - ペイント", u" - ﾍﾟｲﾝﾄ"};

bool HasPaintTitle(HWND window) {
  std::array<WCHAR, 260> title{};
  const int length = GetWindowTextW(window, title.data(), static_cast<int>(title.size()));
  // A failed or empty read gives length 0, so no suffix matches.
  const std::u16string_view text(title.data(), static_cast<std::size_t>(length));
  for (std::u16string_view suffix : kPaintSuffixes)
    if (text.ends_with(suffix)) return true;
  return false;
}

}  // namespace

BOOL IsPaintApplication() {
  HWND active = GetActiveWindow();
  if (active == nullptr) return FALSE;
  for (HWND up = GetParent(active); up != nullptr; up = GetParent(up))
    if (HasPaintTitle(up)) return TRUE;
  return FALSE;
}

}  // namespace qx71xpui
