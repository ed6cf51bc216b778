#pragma once

// The editor's built-in English texts by string id.
#include <optional>
#include <string>

namespace leafwright {

// The built-in text of the id, in UTF-8; none for an id the table does not hold.
std::optional<std::string> FindBuiltInText(int id);

// The built-in text of the id, in UTF-8; empty for an id without one.
std::string BuiltInText(int id);

}  // namespace leafwright
