#pragma once

// The start-up dialog's text in the system's language.
#include <span>
#include <string_view>

#include "platform/locale.h"

namespace rollout {

struct PleaseWaitRecord {
  LANGID langId;
  const char16_t* text;
};

std::span<const PleaseWaitRecord> PleaseWaitTable();

// The text of the first record of `langId`, else the text of 1033.
std::u16string_view GetPleaseWaitText(LANGID langId);

}  // namespace rollout
