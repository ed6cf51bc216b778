#pragma once

// The search port as the user types it: an optional '+' or '-', then one or more decimal digits
// and nothing else, with a value from 1 to 65535.
#include <optional>
#include <string_view>

#include "platform/types.h"

std::optional<WORD> ParsePortText(std::u16string_view text);
