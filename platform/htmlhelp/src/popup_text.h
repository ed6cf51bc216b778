#pragma once

// The text popup file of a help file: ".topic <id>" lines, each followed by the lines of its
// text, up to the next ".topic" line. Ids are decimal; a topic with a symbolic id is kept out (no
// numeric id names it). Blank lines and ';' comments may stand before the first topic. Text is in
// the ANSI code page (UTF-8 after a byte-order mark); blank lines around a text are dropped; the
// first of two topics with one id counts.
#include <map>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace htmlhelp {

inline constexpr std::size_t kMaxPopupFile = 1 << 20;

struct PopupTexts {
  std::map<UINT, std::u16string> topics;
  std::string error;  // why the file was refused; empty when it was read
};

PopupTexts ParsePopupText(std::string_view bytes);

}  // namespace htmlhelp
