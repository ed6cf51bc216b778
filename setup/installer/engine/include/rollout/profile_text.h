#pragma once

// The two readers of the installer's profile files, over the file read once: a section's lines
// and one key's value, each whole however long it is.
#include <string>
#include <vector>

#include "platform/profile_snapshot.h"

namespace rollout {

// Empties `lines` and fills it with the section's lines ("key=value", as written) in file order;
// false and no lines when the section is missing or empty.
bool GetProfileSectionLines(const platform::ProfileSnapshot& file, const std::u16string& section,
                            std::vector<std::u16string>& lines);

// The value of `key` in `section`, "" when missing. Where the section sets a key twice, the first
// line counts.
std::u16string GetProfileText(const platform::ProfileSnapshot& file, const std::u16string& section,
                              const std::u16string& key);

// The key of a section line: the text before its first "=" (the whole line without one).
std::u16string LineKey(const std::u16string& line);

}  // namespace rollout
