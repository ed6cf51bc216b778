/*
 * Writes a small private HTML page that redirects the browser to a login address, and sees to its
 * removal. Write prepares the folder, clears out old pages, creates the file and puts an inotify
 * watch on it before returning. RemoveOnceRead then hands the watch to a detached process, which
 * deletes the page shortly after its first read or when its lifetime runs out. Pages that no
 * watcher removed are cleared by a later Write.
 */
#include "telesend/forwarding_page.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

#include "platform/paths.h"
#include "telesend/debug_log.h"

namespace fs = std::filesystem;

namespace telesend {
namespace {

constexpr std::string_view kPagePrefix = "login-";
constexpr std::string_view kPageSuffix = ".html";

// Each character is looked at once, so the ampersands the escapes bring in are not escaped again.
// Both quote characters are covered because the address is placed inside attribute values.
std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The pages' folder, made private to the user; throws when it cannot be, or is not the user's own
// folder (a link is refused).
fs::path PageFolder() {
  // The result of mkdir is ignored, since the folder may already exist. The checks below use the
  // opened descriptor rather than the path, so they apply to the very folder that was opened.
  const fs::path folder = platform::KnownFolder(platform::Folder::Temp) / kForwardingFolder;
  ::mkdir(folder.c_str(), 0700);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  const bool sound = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                     ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
  // Copied before close, which can change errno.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!sound)
    throw fs::filesystem_error("the forwarding page's folder cannot be used", folder, {error, std::generic_category()});
  return folder;
}

// Removes pages older than kPageLifetime: their watcher is gone.
void RemoveStalePages(const fs::path& folder) {
  std::error_code error;
  const auto oldest = fs::file_time_type::clock::now() - kPageLifetime;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPagePrefix) || !name.ends_with(kPageSuffix)) continue;
    std::error_code statError;
    // last_write_time returns the earliest possible time on failure, which would pass as stale, so
    // statError is tested after it.
    if (entry.is_regular_file(statError) && entry.last_write_time(statError) < oldest && !statError)
      fs::remove(entry.path(), statError);
  }
}

int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative and then reduces the seconds: from 9.7 s to 10.2 s gives
  // 1000 - 500 = 500 ms. A deadline in the past gives 0, so poll returns at once instead of
  // waiting forever as it would on a negative value.
  const long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return left <= 0 ? 0 : static_cast<int>(left);
}

timespec After(std::chrono::seconds delay) {
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  at.tv_sec += static_cast<time_t>(delay.count());
  return at;
}

// The watcher's whole work, in a process forked from a possibly threaded one: system calls only.
[[noreturn]] void WatchAndRemove(int watch, const char* page) {
  // Starts with the full page lifetime. The first read-only close replaces it with the shorter
  // wait after reading; later reads do not extend it.
  timespec deadline = After(kPageLifetime);
  bool read = false;
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd entry{watch, POLLIN, 0};
    const int ready = ::poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout or a poll error leaves the loop, and the page is then unlinked. The same goes for
    // a failed read below.
    if (ready <= 0) break;
    const ssize_t n = ::read(watch, events, sizeof events);
    if (n <= 0) break;
    bool gone = false;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) gone = true;
      if ((event->mask & IN_CLOSE_NOWRITE) && !read) {
        read = true;
        deadline = After(kPageKeptAfterRead);
      }
      // Events vary in size: len counts the name bytes that follow the fixed part.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    // The page has already been deleted or moved, so there is nothing left to unlink. _exit skips
    // the exit handlers and stdio buffers inherited from the parent program.
    if (gone) ::_exit(0);
  }
  ::unlink(page);
  ::_exit(0);
}

}  // namespace

std::string ForwardingPageText(const std::string& url) {
  const std::string address = HtmlEscaped(url);
  // The refresh takes the browser on at once; the link serves one that does not follow it. The
  // no-referrer policy keeps the page's own address out of the request.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"refresh\" content=\"0;url=" +
         address +
         "\"><meta name=\"referrer\" content=\"no-referrer\"><title>Fax login</title></head>\n"
         "<body><a href=\"" +
         address + "\">Fax login</a></body></html>\n";
}

std::optional<ForwardingPage> ForwardingPage::Write(const std::string& url) {
  try {
    const fs::path folder = PageFolder();
    RemoveStalePages(folder);
    std::string name = (folder / (std::string(kPagePrefix) + "XXXXXX" + std::string(kPageSuffix))).string();
    // mkostemps replaces the six X characters in name itself and needs the suffix length to find
    // them; later steps use the changed name.
    const int fd = ::mkostemps(name.data(), static_cast<int>(kPageSuffix.size()), O_CLOEXEC);
    if (fd < 0) throw fs::filesystem_error("cannot make the forwarding page", folder, {errno, std::generic_category()});
    const std::string text = ForwardingPageText(url);
    std::FILE* file = ::fdopen(fd, "wb");
    bool written =
        file != nullptr && ::fchmod(fd, 0600) == 0 && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a failed write, and its own
    // failure, such as a flush error, counts too. It also closes fd, which is closed by hand when
    // fdopen gave no stream.
    written = file != nullptr && std::fclose(file) == 0 && written;
    if (file == nullptr) ::close(fd);
    const int watch = written ? ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK) : -1;
    // The watch starts after the writer has closed the file and before the caller knows the page,
    // so an early read is queued until the watcher polls.
    if (watch < 0 || ::inotify_add_watch(watch, name.c_str(), IN_CLOSE_NOWRITE | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
      if (watch >= 0) ::close(watch);
      ::unlink(name.c_str());
      throw fs::filesystem_error("cannot write the forwarding page", name, {errno, std::generic_category()});
    }
    return ForwardingPage(name, watch);
  } catch (const fs::filesystem_error& error) {
    WriteErrorLog(__FILE__, __LINE__, "RunBrowserMode", "%s\n", error.what());
    return std::nullopt;
  }
}

void ForwardingPage::RemoveOnceRead() {
  // Made before the fork: allocating in the child of a threaded program could block on a lock held
  // by another thread.
  const std::string page = path_.string();
  const pid_t child = ::fork();
  if (child == 0) {
    // The watcher outlives this program: it holds none of its descriptors (a lock, a pipe).
    if (::fork() != 0) ::_exit(0);
    // Moving the watch to descriptor 3 lets the two ranges, 4 upwards and 0 to 2, close everything
    // else.
    const int watch = ::dup2(watch_, 3);
    if (watch < 0 || ::close_range(4, ~0U, 0) != 0 || ::close_range(0, 2, 0) != 0) ::_exit(1);
    WatchAndRemove(watch, page.c_str());
  }
  ::close(watch_);
  watch_ = -1;
  if (child < 0) {
    WriteErrorLog(__FILE__, __LINE__, "RunBrowserMode", "the page is left to the next start (%d)\n", errno);
    return;
  }
  int status = 0;
  // The first child exits right after its own fork, so this wait is short and leaves no zombie;
  // the watcher itself is not waited for.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace telesend
