#include "rollout/profile_text.h"

#include "platform/profile.h"

namespace rollout {
namespace {

// The buffer doubles while the text fills it (the reader then answers its size less `reserve`).
constexpr DWORD kFirstSize = 64;

}  // namespace

bool GetProfileSectionLines(const std::u16string& file, const std::u16string& section,
                            std::vector<std::u16string>& lines) {
  lines.clear();
  std::u16string buffer;
  DWORD length = 0;
  for (DWORD size = kFirstSize;; size *= 2) {
    buffer.assign(size, u'\0');
    length = GetPrivateProfileSectionW(section.c_str(), buffer.data(), size, file.c_str());
    if (length != size - 2) break;
  }
  for (std::size_t at = 0; at < length;) {
    const std::size_t end = buffer.find(u'\0', at);
    if (end == std::u16string::npos || end > length) break;
    if (end > at) lines.emplace_back(buffer, at, end - at);
    at = end + 1;
  }
  return !lines.empty();
}

std::u16string GetProfileText(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
  std::u16string buffer;
  for (DWORD size = kFirstSize;; size *= 2) {
    buffer.assign(size, u'\0');
    const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buffer.data(), size, file.c_str());
    if (length != size - 1) {
      buffer.resize(length);
      return buffer;
    }
  }
}

std::u16string LineKey(const std::u16string& line) { return line.substr(0, line.find(u'=')); }

}  // namespace rollout
