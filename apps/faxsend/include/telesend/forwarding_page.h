#pragma once

// The forwarding page of browser mode: a small HTML file that sends the browser on to an address
// carrying the job's digest, so that the address never stands on a command line, where every
// local user can read it. The page lies in a folder of the user's own temporary folder under the
// platform root (mode 0700), is itself of mode 0600, and is removed once the browser has read it
// and had time to follow it, or when it was never read, after a bound; a page left by a program
// that ended before removing its page goes at the next start.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace telesend {

// How long a page stays after it was first read (a program opener may look at it before the
// browser does) and at most.
inline constexpr std::chrono::seconds kPageKeptAfterRead{30};
inline constexpr std::chrono::seconds kPageLifetime{300};

// The folder of the pages, below the user's temporary folder.
inline constexpr const char* kForwardingFolder = "telesend";

// The page's text: an HTML document that refreshes at once to `url` (escaped for HTML).
std::string ForwardingPageText(const std::string& url);

class ForwardingPage {
 public:
  // Writes a new page for `url`, removing pages older than kPageLifetime first; nothing (logged)
  // when it cannot be written.
  static std::optional<ForwardingPage> Write(const std::string& url);

  const std::filesystem::path& Path() const { return path_; }

  // Leaves the page to a watcher process that removes it as the header says; the caller may end
  // at once. Call after the browser was started on the page.
  void RemoveOnceRead();

 private:
  explicit ForwardingPage(std::filesystem::path path, int watch) : path_(std::move(path)), watch_(watch) {}

  std::filesystem::path path_;
  int watch_ = -1;  // inotify descriptor watching the page, taken before the browser can read it
};

}  // namespace telesend
