#pragma once

// The text form of a settings file: what load() reads and what save() writes.
#include <string>
#include <string_view>

#include "bramble/config.h"

namespace bramble::config_text {

// Reads every "key = value" line ("section.key" after a "[section]" line), dropping comments from
// "#" and blank lines; a later line of the same key wins. Throws config_syntax_error on any other
// line.
config::value_map parse(std::string_view text);

// Whether a key or a value reads back as it is from its "key = value" line.
bool can_carry_key(std::string_view key);
bool can_carry_value(std::string_view value);

// One "key = value\n" line per entry, in key order.
std::string format(const config::value_map& values);

// The version as the file writes it: two decimals in the classic locale ("1.00").
std::string version_text(double version);

// A whole decimal number in the classic locale; false for any other text.
bool parse_number(std::string_view text, double& value);

}  // namespace bramble::config_text
