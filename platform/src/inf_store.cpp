/*
 * Keeps driver INF files in one folder under the root as oemN.inf, each with an optional oemN.pnf
 * that records the path it came from. Storing first looks for a file with the same bytes and
 * reuses its name; only new content takes the lowest free number. Removal deletes the INF and then
 * its record, and the source lookup reads the record back. These operations each open the folder
 * from the root and work relative to that descriptor, so a call stays with one folder even if the
 * path changes meanwhile.
 */
#include "platform/inf_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "root_folders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFolder = "Windows/Inf";

std::optional<std::string> ReadAll(const fs::path& path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

// A stored file, never through a link; nothing when it cannot be read.
std::optional<std::string> ReadStored(int folder, const std::string& name) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a FIFO; the
  // regular-file test below then turns it away.
  const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd.get(), chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The names in the open folder `folder`.
std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  // closedir closes the descriptor behind the stream, so it gets a duplicate and the caller keeps
  // its own. The two share one read position: a second listing through the same descriptor would
  // start at the end.
  const int listed = ::dup(folder);
  DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Writes `bytes` to the new file `fd` (taken over and closed) and flushes it to disk.
bool WriteNewFile(int fd, const std::string& bytes) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return false;
  }
  // fflush must come before fsync, which only reaches bytes that have left the stdio buffer.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                       ::fsync(::fileno(file)) == 0;
  // fclose stands first so that it also runs, and releases the descriptor, after a failed write.
  return std::fclose(file) == 0 && written;
}

// "oem<N>.pnf" beside "oem<N>.inf".
std::string SourceRecordName(const std::string& storedName) {
  return storedName.substr(0, storedName.size() - 4) + ".pnf";
}

// Keeps where the stored INF came from, written whole through a temporary sibling. The record only
// helps a later driver installation find the package's files, so the store does not fail without it.
void WriteSourceRecord(int folder, const std::string& storedName, const fs::path& source) {
  std::error_code error;
  const fs::path absolute = fs::absolute(source, error);
  if (error) return;
  // The temporary name is fixed, so one left by an interrupted write is removed first; O_EXCL
  // would fail on it.
  const std::string record = SourceRecordName(storedName), temporary = record + ".tmp";
  ::unlinkat(folder, temporary.c_str(), 0);
  const int out = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (!WriteNewFile(out, absolute.string()) || ::renameat(folder, temporary.c_str(), folder, record.c_str()) != 0)
    ::unlinkat(folder, temporary.c_str(), 0);
}

}  // namespace

fs::path InfStoreFolder() { return Root() / kStoreFolder; }

bool IsStoredInfName(std::string_view name) {
  // Eight is the shortest stored form, oem0.inf. The digits are the size minus 7 characters from
  // position 3, so oem12.inf has 12 checked.
  if (name.size() < 8 || !AsciiEqualsNoCase(name.substr(0, 3), "oem") ||
      !AsciiEqualsNoCase(name.substr(name.size() - 4), ".inf"))
    return false;
  for (char c : name.substr(3, name.size() - 7))
    if (c < '0' || c > '9') return false;
  return true;
}

// The store is walked from the root (a link in the way is refused) and used through the open
// folder: a link among its files is never followed.
DWORD StoreOemInf(const fs::path& source, DWORD copyStyle, fs::path& stored) {
  stored.clear();
  const std::optional<std::string> bytes = ReadAll(source);
  if (!bytes) return ERROR_FILE_NOT_FOUND;
  try {
    const fs::path folderPath = Root() / kStoreFolder;
    const UniqueFd folder = OpenFolderBelow(Root(), kStoreFolder);
    std::set<unsigned long> used;
    for (const std::string& name : Names(folder.get())) {
      // Twenty characters leave at most 13 digits, which fit a 64-bit unsigned long; a longer run
      // could make stoul throw an exception that the handler below does not catch.
      if (!IsStoredInfName(name) || name.size() > 20) continue;
      used.insert(std::stoul(name.substr(3, name.size() - 7)));
      // An unreadable file yields nothing and so never equals the source, but its number is
      // already marked as used.
      if (ReadStored(folder.get(), name) == bytes) {
        stored = folderPath / name;
        if (copyStyle & SP_COPY_NOOVERWRITE) return ERROR_FILE_EXISTS;
        WriteSourceRecord(folder.get(), name, source);
        return 0;
      }
    }
    if (copyStyle & SP_COPY_REPLACEONLY) return ERROR_FILE_NOT_FOUND;
    // With 0, 1 and 3 in use this gives 2, so numbers freed by removal are taken again.
    unsigned long number = 0;
    while (used.count(number)) ++number;
    const std::string name = "oem" + std::to_string(number) + ".inf";
    // O_EXCL makes this fail, not overwrite, when another process has taken the number since the
    // listing.
    const int out = ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) return ErrorFromErrno(errno);
    if (!WriteNewFile(out, *bytes)) {
      ::unlinkat(folder.get(), name.c_str(), 0);
      return ERROR_WRITE_FAULT;
    }
    stored = folderPath / name;
    WriteSourceRecord(folder.get(), name, source);
    return 0;
  } catch (const fs::filesystem_error& error) {
    return AnswerRefusal(error);
  }
}

DWORD RemoveStoredInf(std::string_view name) {
  if (!IsStoredInfName(name)) return ERROR_INVALID_NAME;
  try {
    const UniqueFd folder = OpenFolderBelow(Root(), kStoreFolder);
    // Names match without case, as on Windows.
    for (const std::string& stored : Names(folder.get())) {
      if (!AsciiEqualsNoCase(stored, name)) continue;
      if (::unlinkat(folder.get(), stored.c_str(), 0) != 0) return ErrorFromErrno(errno);
      ::unlinkat(folder.get(), SourceRecordName(stored).c_str(), 0);
      return 0;
    }
    return ERROR_FILE_NOT_FOUND;
  } catch (const fs::filesystem_error& error) {
    return AnswerRefusal(error);
  }
}

fs::path StoredInfSource(const fs::path& stored) {
  constexpr std::size_t kMaxRecord = 4096;
  const std::string name = stored.filename().string();
  if (!IsStoredInfName(name)) return {};
  try {
    const UniqueFd folder = OpenFolderBelow(Root(), kStoreFolder);
    const std::optional<std::string> record = ReadStored(folder.get(), SourceRecordName(name));
    // A NUL would cut the path short in system calls, so such a record counts as none.
    if (!record || record->empty() || record->size() > kMaxRecord || record->find('\0') != std::string::npos) return {};
    return fs::path(*record);
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

}  // namespace platform
