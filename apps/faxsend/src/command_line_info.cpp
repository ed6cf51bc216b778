/*
 * Turns the program's arguments into the values kept in CCmdLineInfo. ParseCommandLine strips one
 * leading slash or dash and passes each argument on; ParseParam compares the start of a flag with
 * the known names and stores what follows the equals sign. Arguments without a flag sign are
 * logged and otherwise ignored, and a repeated name overwrites the earlier value.
 */
#include "telesend/command_line_info.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/text.h"
#include "telesend/debug_log.h"

namespace telesend {

// Reads like strtoll and clamps to int: "80a" gives 80, "abc" gives 0, and "99999999999" gives
// INT_MAX.
int ReadDecimal(std::u16string_view text) {
  // Only ASCII decides the number; anything else ends it as any other non-digit.
  std::string narrow;
  narrow.reserve(text.size());
  // A plain cast would keep only the low byte and turn U+0131 into the digit 1.
  for (const char16_t c : text) narrow += c < 0x80 && c != 0 ? static_cast<char>(c) : '?';
  errno = 0;
  const long long value = std::strtoll(narrow.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void CCmdLineInfo::ParseParam(std::u16string_view param, bool flag, bool last) {
  const std::string text = platform::WideToUtf8(param);
  WriteFuncLog("CCmdLineInfo::ParseParam", "pszParam=%s bFlag=%d bLast=%d\n", text.c_str(), flag ? 1 : 0, last ? 1 : 0);
  if (!flag) return;
  const auto rest = [&](std::u16string_view prefix) -> std::optional<std::u16string_view> {
    // The match is case-sensitive, so "PN=80" sets nothing.
    if (param.substr(0, prefix.size()) != prefix) return std::nullopt;
    return param.substr(prefix.size());
  };
  if (const auto value = rest(u"dn=")) {
    m_sDriverName = *value;
    WriteLog("m_sDriverName=%s\n", platform::WideToUtf8(m_sDriverName).c_str());
  } else if (const auto value = rest(u"srv=")) {
    m_sServerName = *value;
    WriteLog("m_sServerName=%s\n", platform::WideToUtf8(m_sServerName).c_str());
  } else if (const auto value = rest(u"pn=")) {
    m_nHttpPort = ReadDecimal(*value);
    WriteLog("m_nHttpPort=%d\n", m_nHttpPort);
  } else if (const auto value = rest(u"cpl=")) {
    m_nCmdPipeNameLocalID = ReadDecimal(*value);
    WriteLog("m_nCmdPipeNameLocalID=%d\n", m_nCmdPipeNameLocalID);
  } else if (const auto value = rest(u"ierun=")) {
    m_sIERun = *value;
    WriteLog("m_sIERun=%s\n", platform::WideToUtf8(m_sIERun).c_str());
  } else if (const auto value = rest(u"url=")) {
    m_sUrl = *value;
    WriteLog("m_sUrl=%s\n", platform::WideToUtf8(m_sUrl).c_str());
  }
}

// Any text after ierun= will do, as only its presence is tested.
bool RunsInBrowserMode(const CCmdLineInfo& info) { return !info.GetIERun().empty() && !info.GetUrl().empty(); }

void ParseCommandLine(CCmdLineInfo& info, const std::vector<std::u16string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::u16string_view argument = arguments[i];
    const bool flag = !argument.empty() && (argument.front() == u'/' || argument.front() == u'-');
    // Just one sign is removed: "--pn=80" arrives as "-pn=80" and matches no name.
    if (flag) argument.remove_prefix(1);
    info.ParseParam(argument, flag, i + 1 == arguments.size());
  }
}

}  // namespace telesend
