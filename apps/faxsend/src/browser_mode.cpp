/*
 * Opens an address in the default browser while keeping its digest out of the browser's arguments
 * and the log. RunBrowserMode looks up the browser, writes an address with a digest into a
 * forwarding page, and hands over that page's path in its place. Internet Explorer gets its own
 * start, where the file version decides on an extra switch; another browser or the system's
 * default program takes the remaining cases. OpenedUrl settles beforehand which address is used,
 * from the command line and a line of standard input.
 */
#include "telesend/browser_mode.h"

#include <cstdio>

#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "platform/version_resource.h"
#include "tavpjlkit/tavpjlkit.h"
#include "telesend/debug_log.h"
#include "telesend/forwarding_page.h"

namespace telesend {
namespace {

constexpr std::u16string_view kDigestField = u"&DIGEST=";

// Only the text is lowered, so part must be given in lower case.
bool ContainsNoCase(std::u16string_view text, std::string_view part) {
  return platform::AsciiToLower(platform::WideToUtf8(text)).find(part) != std::string::npos;
}

// Two lists are built from the same arguments: argv is what runs, shown exists for the log and has
// digests masked. Keep them apart, or the digest ends up in the log.
void Start(const std::u16string& program, std::vector<std::u16string> arguments) {
  std::vector<std::string> argv = {platform::WideToUtf8(program)};
  for (const std::u16string& argument : arguments) argv.push_back(platform::WideToUtf8(argument));
  std::vector<std::u16string> shown = {program};
  for (const std::u16string& argument : arguments) shown.push_back(platform::Utf8ToWide(LoggedUrl(argument)));
  WriteFuncLog("IEBrowserTopMost", "command=%s\n",
               platform::WideToUtf8(platform::BuildCommandLine(shown).value_or(u"")).c_str());
  const std::string path = argv.front();
  argv.erase(argv.begin());
  if (!platform::StartProgram(path, std::move(argv)))
    WriteErrorLog(__FILE__, __LINE__, "IEBrowserTopMost", "the browser did not start (%u)\n", GetLastError());
}

}  // namespace

// The input line can only add a digest to the address already given. For "p?x=1" the line
// "p?x=1&DIGEST=ab" is taken; "q?x=1&DIGEST=ab", an empty digest, or "p?x=1&DIGEST=ab&y=2" all
// fall back to the command line's address.
std::u16string OpenedUrl(const std::u16string& commandLineUrl, const std::optional<std::string>& stdinLine) {
  if (!stdinLine) return commandLineUrl;
  const std::u16string line = platform::Utf8ToWide(*stdinLine);
  if (commandLineUrl.empty() || !line.starts_with(commandLineUrl)) return commandLineUrl;
  const std::u16string_view rest = std::u16string_view(line).substr(commandLineUrl.size());
  if (!rest.starts_with(kDigestField) || rest.size() == kDigestField.size()) return commandLineUrl;
  if (rest.substr(kDigestField.size()).find_first_of(u" \t&#") != std::u16string_view::npos) return commandLineUrl;
  return line;
}

// Everything behind the first digest field is replaced by the mask, including later parameters.
std::string LoggedUrl(std::u16string_view url) {
  const std::size_t at = url.find(kDigestField);
  if (at == std::u16string_view::npos) return platform::WideToUtf8(url);
  return platform::WideToUtf8(url.substr(0, at + kDigestField.size())) + kPasswordMask;
}

// Cuts the text at its last colon: "host:80/a" becomes "host/" and then "host". Without a colon,
// or with one in first place, the result is "/", which the second cut leaves alone because its
// slash is at position 0.
std::u16string MatchKey(std::u16string_view url) {
  std::u16string key(u"/");
  const std::size_t colon = url.rfind(u':');
  if (colon != std::u16string_view::npos && colon != 0) key = std::u16string(url.substr(0, colon)) + u"/";
  const std::size_t slash = key.rfind(u'/');
  if (slash != std::u16string::npos && slash != 0) key.resize(slash);
  return key;
}

// An empty block_ is the sign of failure that Query tests, so it is cleared when the data or its
// translation entry cannot be read. The length must cover two WORDs, language and code page; only
// the first pair is used.
CVersionInformation::CVersionInformation(const std::u16string& file) {
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  if (size == 0) return;
  block_.resize(size);
  void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block_.data()) ||
      !VerQueryValueW(block_.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    block_.clear();
    return;
  }
  const auto* translation = static_cast<const WORD*>(value);
  language_ = translation[0];
  codePage_ = translation[1];
}

std::optional<std::u16string> CVersionInformation::Query(std::u16string_view name) const {
  if (block_.empty()) return std::nullopt;
  char path[40];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\", unsigned{language_}, unsigned{codePage_});
  const std::u16string subBlock = platform::Utf8ToWide(path) + std::u16string(name);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block_.data(), subBlock.c_str(), &value, &length) || length == 0) return std::nullopt;
  return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

std::optional<std::u16string> CVersionInformation::FileVersion() const { return Query(u"FileVersion"); }

// Major and minor are packed as major * 256 + minor: "8.0" gives 0x800 and "11.0" gives 0xB00. A
// major number alone is enough. Only the low eight bits of the minor are kept, so it cannot spill
// into the major. 0 stands for an unreadable version.
int BrowserVersionNumber(const std::u16string& file) {
  const std::optional<std::u16string> version = CVersionInformation(file).FileVersion();
  if (!version) return 0;
  const std::string text = platform::WideToUtf8(*version);
  unsigned major = 0, minor = 0;
  if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) < 1) return 0;
  return static_cast<int>((major & 0xFFFFFF) * 256 + (minor & 0xFF));
}

void IEBrowserTopMost(const std::u16string& browser, const std::u16string& url) {
  const int version = BrowserVersionNumber(browser);
  WriteFuncLog("IEBrowserTopMost", "lpszBrowserName=%s version=0x%X match=%s\n", platform::WideToUtf8(browser).c_str(),
               version, platform::WideToUtf8(MatchKey(url)).c_str());
  // 0x800 is version 8.0, and Internet Explorer knows this switch from version 8 on. An unreadable
  // version counts as 0 and gets the plain call.
  if (version >= 0x800) {
    Start(browser, {u"-noframemerging", url});
  } else {
    Start(browser, {url});
  }
}

void RunBrowserMode(const std::u16string& url) {
  WCHAR path[MAX_PATH] = {};
  GetDefBrowser(path);
  GetExecutable(u".html", path);
  const std::u16string browser = platform::FieldText(path);
  WriteLog("Default Browser=%s\n", platform::WideToUtf8(browser).c_str());
  // An address with a digest is handed over in a forwarding page; without one it stands as it is.
  std::u16string opened = url;
  // Declared out here so that the page object lives until the browser has been started.
  std::optional<ForwardingPage> page;
  if (const std::size_t digest = url.find(kDigestField); digest != std::u16string::npos) {
    page = ForwardingPage::Write(platform::WideToUtf8(url));
    // If the page cannot be written, the address is opened without the digest and whatever follows
    // it, so the digest is not passed on directly.
    opened = page ? platform::Utf8ToWide(page->Path().string()) : url.substr(0, digest);
  }
  if (ContainsNoCase(browser, "iexplore.exe")) {
    IEBrowserTopMost(browser, opened);
  } else if (!browser.empty()) {
    LunchProcessActive(browser.c_str(), opened.c_str());
  } else if (!platform::OpenWithDefaultProgram(platform::WideToUtf8(opened))) {
    WriteErrorLog(__FILE__, __LINE__, "RunBrowserMode", "no program opens %s (%u)\n", LoggedUrl(opened).c_str(),
                  GetLastError());
  }
  // Has to come after the start, since the browser still needs to read the page.
  if (page) page->RemoveOnceRead();
}

}  // namespace telesend
