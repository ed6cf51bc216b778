#pragma once

// One UTF-16 unit as platform::ToUpper maps it, for names folded unit by unit without a copy of
// their own (the registry's value names). Private to the platform layer.
namespace platform {

char16_t ToUpperUnit(char16_t unit);

}  // namespace platform
