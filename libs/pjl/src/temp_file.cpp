/*
 * Holds one temporary file per object as a descriptor and a path. Create sets both, Close drops
 * only the descriptor so that Reopen can use the path again, and Remove, which the destructor also
 * calls, closes and deletes. The callbacks do the same work for code that knows the file only as a
 * handle, so they move the same file position as the methods.
 */
#include "temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "debug_log.h"
#include "platform/paths.h"

namespace pjlkit {
namespace {

namespace fs = std::filesystem;

int FdOf(HANDLE file) { return static_cast<int>(reinterpret_cast<LONG_PTR>(file)); }

// A write may take fewer bytes than asked, so the loop goes on where it stopped: if 4 of 10 bytes
// go out, the next call gets the other 6. A size of 0 succeeds without a call.
bool WriteFd(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadFd(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n <= 0) return false;  // an early end is a failure: the caller asked for bytes it wrote
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

fs::path TempFolder() {
  // Looked up on every call: the platform root (and with it the folder) may change.
  std::error_code ec;
  fs::path common = platform::KnownFolder(platform::Folder::CommonAppData);
  if (!common.empty() && fs::is_directory(common, ec)) return common;
  return platform::KnownFolder(platform::Folder::Temp);
}

TempFile::~TempFile() { Remove(); }

bool TempFile::Create(const std::string& prefix, const std::string& extension) {
  Remove();
  fs::path name;
  if (GetTempFileName(TempFolder(), prefix, 0, name) == 0) {
    debuglog::Line("TempFile: no unique %s name in %s\n", prefix.c_str(), TempFolder().c_str());
    return false;
  }
  // The last three characters are replaced, so "ab1.tmp" with "tif" becomes "ab1.tif". Any file
  // under the first name is deleted here, since path_ will hold only the new name and Remove would
  // not find the old one.
  if (!extension.empty()) {
    std::error_code ec;
    fs::remove(name, ec);
    std::string text = name.string();
    text.replace(text.size() - 3, 3, extension);
    name = text;
  }
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    debuglog::Line("TempFile: cannot create %s\n", name.c_str());
    std::error_code ec;
    fs::remove(name, ec);
    return false;
  }
  fd_ = fd;
  path_ = name;
  return true;
}

// Opens without O_CREAT and O_TRUNC: the content is kept, the position is back at the start, and a
// file deleted meanwhile makes this fail.
bool TempFile::Reopen() {
  Close();
  if (path_.empty()) return false;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  return fd_ >= 0;
}

void TempFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TempFile::Remove() {
  Close();
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
    path_.clear();
  }
}

bool TempFile::WriteAll(const void* data, std::size_t size) { return fd_ >= 0 && WriteFd(fd_, data, size); }
bool TempFile::ReadAll(void* data, std::size_t size) { return fd_ >= 0 && ReadFd(fd_, data, size); }
bool TempFile::Rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

BOOL WriteCallback(HANDLE file, const void* buffer, DWORD count) {
  return WriteFd(FdOf(file), buffer, count) ? TRUE : FALSE;
}

BOOL ReadCallback(HANDLE file, void* buffer, DWORD count) { return ReadFd(FdOf(file), buffer, count) ? TRUE : FALSE; }

LONGLONG SeekCallback(HANDLE file, LONGLONG distance, DWORD method) {
  // Any method other than begin and current counts from the end.
  const int whence = method == TAVSEALR_FILE_BEGIN ? SEEK_SET : method == TAVSEALR_FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(FdOf(file), static_cast<off_t>(distance), whence);
  return position < 0 ? -1 : static_cast<LONGLONG>(position);
}

}  // namespace pjlkit
