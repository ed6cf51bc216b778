/*
 * Appends stamped lines to a log that must already exist: no open passes O_CREAT, so the file's
 * presence is the switch. Open decides this once and must come before Header, which sets the time
 * origin for later stamps. Write reopens the file for each piece of text, repeating the checks.
 */
#include "qelpreg_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <ctime>

#include "platform/format.h"
#include "platform/paths.h"

namespace qelpreg {
namespace {

// Opens the log for appending only when it is a regular file of this user, never through a link.
int OpenLogFile(const std::string& path) {
  // O_NONBLOCK keeps the program from hanging here if the name belongs to a FIFO.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  // Checks the opened descriptor rather than the path, so the file examined is the one written to.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void QelpregLog::Open(const std::string& baseName, platform::Clock& clock) {
  clock_ = &clock;
  path_ = (platform::KnownFolder(platform::Folder::Temp) / (baseName + ".log")).string();
  const int fd = OpenLogFile(path_);
  enabled_ = fd >= 0;
  if (fd >= 0) ::close(fd);
}

void QelpregLog::Write(const std::string& text) {
  if (!enabled_) return;
  const int fd = OpenLogFile(path_);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop continues from there; an error drops the
    // rest.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string QelpregLog::Stamp(bool origin) {
  // The header's stamp is the origin: it shows zero however long the clock took to answer.
  const DWORD elapsed = origin ? 0 : platform::GetTickCount(*clock_) - start_;
  // Unsigned subtraction keeps elapsed right when the tick count wraps. 1234 ms gives "[1.234] ".
  return platform::Format("[%5.3f] ", elapsed / 1000.0);
}

void QelpregLog::Header() {
  if (!enabled_) return;
  start_ = platform::GetTickCount(*clock_);
  char date[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local) || std::strftime(date, sizeof date, " %Y/%m/%d %H:%M:%S ", &local) == 0) date[0] = 0;
  Write("\r\n" + Stamp(true) + " ==================== " + date + " ==================== \r\n");
}

void QelpregLog::Line(const std::string& text) {
  if (enabled_) Write(Stamp() + text + "\r\n");
}

void QelpregLog::Error(const std::string& where, const std::string& reason) {
  Line(where + " Error\t\"" + reason + "\"");
}

QelpregLog& Log() {
  static QelpregLog log;
  return log;
}

void LogLine(const char* format, ...) {
  if (!Log().Enabled()) return;
  va_list args;
  va_start(args, format);
  const std::string text = platform::FormatV(format, args);
  va_end(args);
  Log().Line(text);
}

}  // namespace qelpreg
