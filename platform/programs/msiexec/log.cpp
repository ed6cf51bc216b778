/*
 * Writes a line-by-line log to one stream and lists properties through the same path, leaving out
 * the names the properties themselves mark as hidden. Each line is flushed at once, so a run that
 * dies keeps what it logged.
 */
#include "log.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace msiexec {

Log::Log(const std::string& path) {
  if (!path.empty()) out_.open(path, std::ios::trunc);
}

void Log::Line(const std::string& text) {
  if (out_) out_ << text << '\n' << std::flush;
}

void Log::Properties(const std::map<std::u16string, std::u16string>& properties) {
  std::vector<std::u16string> hidden;
  if (const auto found = properties.find(u"MsiHiddenProperties"); found != properties.end()) {
    const std::u16string& list = found->second;
    // "A;B" gives "A" at 0 and "B" at 2, then start becomes 4 and ends the loop; `<=` also takes
    // in an empty last name.
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t semicolon = std::min(list.find(u';', start), list.size());
      hidden.push_back(list.substr(start, semicolon - start));
      start = semicolon + 1;
    }
  }
  for (const auto& [name, value] : properties) {
    if (std::find(hidden.begin(), hidden.end(), name) != hidden.end()) continue;
    Line("Property(S): " + platform::WideToUtf8(name) + " = " + platform::WideToUtf8(value));
  }
}

}  // namespace msiexec
