#pragma once

// The program's element-name table handed to the XML command library: 38 upper-case names and a
// null entry. Elements are addressed everywhere by their index in it.
#include <string_view>

namespace Watchpost::HTTP {

inline constexpr int kTagCount = 38;

// The table, alive for the whole process.
const char* const* TagNames();

// The index of `name` (exact, case-sensitive), or kTagCount (the null entry, which the library
// refuses) for a name not in the table.
int TagIndex(std::string_view name);

// The name at `tag`, or "" for an index outside the table.
std::string_view TagName(int tag);

}  // namespace Watchpost::HTTP
