/*
 * Keeps log files in bounds and appends to them. Each call opens the file by its path and closes
 * it again, so no descriptor is shared between calls. Appending and emptying take an flock on the
 * file, which makes processes that use these functions take turns.
 */
#include "platform/module_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <vector>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace platform {

// True when a regular file is already there; it is never created here. A log above the limit is
// emptied: with a limit of 1000, a size of 1000 stays and 1001 is cut to 0.
bool SwitchOnExistingLog(const std::filesystem::path& path, std::uintmax_t limit) {
  // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a reader, and O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) > limit && ::flock(fd, LOCK_EX) == 0) {
    if (::ftruncate(fd, 0) != 0) {
      // ignored: the log still works, only longer
    }
  }
  ::close(fd);  // closing drops the lock
  return regular;
}

bool AppendToLog(const std::filesystem::path& path, std::string_view bytes) {
  // The last error and errno are restored at the end, so a caller may log between a failed call
  // and the reading of its error.
  const DWORD lastError = GetLastError();
  const int savedErrno = errno;
  bool written = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd >= 0) {
    // Only an interrupted wait is repeated. After another failure the text is written without the
    // lock.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    written = true;
    // A write may take only part of the text, so the rest is sent again under the same lock and
    // the pieces stay together. A write of 0 bytes ends the loop as a failure, since repeating it
    // could go on forever.
    while (written && !bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);  // closing drops the lock
  }
  SetLastError(lastError);
  errno = savedErrno;
  return written;
}

// With a size of 5000, a limit of 4000 and a keep of 1000, copying starts at offset 4000. The cut
// is made by bytes, so the first line kept may be a partial one.
void CutLogToTail(const std::filesystem::path& file, std::uintmax_t limit, std::uintmax_t keep) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size <= limit) return;
  const std::uintmax_t tail = std::min(keep, size);
  std::ifstream in(file, std::ios::binary);
  if (!in.seekg(static_cast<std::streamoff>(size - tail))) return;
  // The tail goes to a sibling that replaces the file once complete (with the file's mode): a
  // failure on the way leaves the log as it was.
  AtomicFileWriter out(file, WriteOptions{0600});
  // At most 1 MiB is held in memory, however long the tail is.
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uintmax_t>(tail, 1u << 20)));
  for (std::uintmax_t left = tail; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, chunk.size()));
    if (!in.read(chunk.data(), static_cast<std::streamsize>(n)) || out.Write(std::string_view(chunk.data(), n))) return;
    left -= n;
  }
  out.Commit();
}

void PurgeOldLogs(const std::filesystem::path& folder, std::string_view prefix, const std::filesystem::path& current,
                  std::chrono::system_clock::time_point today, int days) {
  namespace fs = std::filesystem;
  // Calendar days between two local dates, from their noons: safe across daylight saving changes.
  const auto dayNumber = [](std::chrono::system_clock::time_point when) {
    std::tm t = LocalTime(when);
    t.tm_hour = 12;
    t.tm_min = t.tm_sec = 0;
    return static_cast<long>(std::mktime(&t) / 86400);
  };
  const long todayNumber = dayNumber(today);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The 4 extra characters keep the extension from overlapping the prefix and make the size() -
    // 4 below valid.
    if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!AsciiEqualsNoCase(name.substr(name.size() - 4), ".LOG") || entry.path() == current) continue;
    std::error_code timeError;
    const auto written = fs::last_write_time(entry.path(), timeError);
    if (timeError) continue;
    // With days at 7, a file last written 7 calendar days ago is removed and one of 6 days ago
    // stays. A failed removal is ignored.
    if (todayNumber - dayNumber(std::chrono::file_clock::to_sys(written)) >= days) fs::remove(entry.path(), timeError);
  }
}

}  // namespace platform
