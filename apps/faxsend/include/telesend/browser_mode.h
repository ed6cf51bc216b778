#pragma once

// Browser mode: the fax driver starts the program with a browser ("/ierun=") and the device's fax
// login page ("/url="); the program opens the page in the program registered for ".html" and
// ends. The page's address with the job's digest (a scrambled password) comes on standard input,
// never on the command line: one line, the "/url=" address followed by "&DIGEST=" and the digest.
#include <optional>
#include <string>

#include "platform/types.h"

namespace telesend {

// The address to open: `stdinLine` when it is `commandLineUrl` followed by "&DIGEST=" and a
// digest (no blank, '&' or '#' in it), else `commandLineUrl`.
std::u16string OpenedUrl(const std::u16string& commandLineUrl, const std::optional<std::string>& stdinLine);

// `url` as the log shows it: a DIGEST value written as asterisks.
std::string LoggedUrl(std::u16string_view url);

// The part of a URL that names its page: before its last colon (unless that is the first
// character) with "/" appended, then cut at its last slash unless that is the first character;
// "/" for a URL without a colon. For "http://host:port/..." the scheme and the host.
std::u16string MatchKey(std::u16string_view url);

// A file's version block: its first language and code page and FileVersion string.
class CVersionInformation {
 public:
  explicit CVersionInformation(const std::u16string& file);
  std::optional<std::u16string> FileVersion() const;
  std::optional<std::u16string> Query(std::u16string_view name) const;

 private:
  std::string block_;
  WORD language_ = 0;
  WORD codePage_ = 0;
};

// First field × 256 + second field of the file's FileVersion; 0 when it cannot be read.
int BrowserVersionNumber(const std::u16string& file);

// Starts the browser at `browser` (a path containing "iexplore.exe") on `url`, with
// "-noframemerging" before the URL from version 8 on. There are no shell windows to bring forward
// here: the program is started and left to itself. Failures are logged.
void IEBrowserTopMost(const std::u16string& browser, const std::u16string& url);

// The mode's entry: finds the ".html" program and opens `url` in it (the platform's default
// program opener when there is none). An address with a digest is never given on a command line:
// the program gets the path of a forwarding page to it (telesend/forwarding_page.h), or, when no
// page can be written, the address without its digest. Nothing is shown; failures are logged.
void RunBrowserMode(const std::u16string& url);

}  // namespace telesend
