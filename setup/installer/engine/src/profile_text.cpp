/*
 * Small lookups in a loaded profile file, where an absent section or key shows as an empty result.
 */
#include "rollout/profile_text.h"

namespace rollout {

bool GetProfileSectionLines(const platform::ProfileSnapshot& file, const std::u16string& section,
                            std::vector<std::u16string>& lines) {
  lines = file.SectionEntries(section);
  return !lines.empty();
}

std::u16string GetProfileText(const platform::ProfileSnapshot& file, const std::u16string& section,
                              const std::u16string& key) {
  return file.Value(section, key).value_or(std::u16string());
}

// A line without '=' is returned whole, and spaces before the '=' stay in the key.
std::u16string LineKey(const std::u16string& line) { return line.substr(0, line.find(u'=')); }

}  // namespace rollout
