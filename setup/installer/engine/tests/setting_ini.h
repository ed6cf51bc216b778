#pragma once

// setting.ini files for the engine's tests, written as media makers save them: UTF-16LE with a
// byte-order mark or the ANSI code page, CR LF line ends.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/config_file_handler.h"

namespace rollout_testing {

enum class Encoding { kUtf16, kAnsi1252 };

inline void WriteIni(const std::filesystem::path& path, const std::u16string& text, Encoding encoding) {
  std::u16string lines;
  for (char16_t c : text) {
    if (c == u'\n') lines += u'\r';
    lines += c;
  }
  std::string bytes;
  if (encoding == Encoding::kUtf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : lines) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else {
    bytes = platform::WideToAnsi(lines, 1252);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes `text` as the test root's setting.ini (UTF-16LE) and loads it into `config`.
inline HRESULT LoadIni(const std::u16string& text, rollout::CConfigFileHandler& config) {
  const std::filesystem::path path = platform_testing::CurrentRoot() / "setting.ini";
  WriteIni(path, text, Encoding::kUtf16);
  return config.Load(platform::Utf8ToWide(path.string()).c_str());
}

}  // namespace rollout_testing
