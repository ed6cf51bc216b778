/*
 * Opens a help file through libchm, reads whole objects out of it by name and resolves numeric
 * context ids to topic names. A context lookup reads the two system objects, lets MappedName
 * search them as plain bytes, and then tests the result against the names in the file. Failures
 * come back as an empty result plus an error code; on success the code is left as it was.
 */
#include "chm_file.h"

#include <chm_lib.h>

#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace htmlhelp {

namespace {

// A name inside the file as libchm looks it up: forward slashes, one leading slash.
std::string Normalized(std::string_view name) {
  // "txt\popup.txt" becomes "/txt/popup.txt", and an empty name becomes "/".
  std::string result(name);
  for (char& c : result)
    if (c == '\\') c = '/';
  if (result.empty() || result.front() != '/') result.insert(0, 1, '/');
  return result;
}

std::uint32_t Dword(std::string_view bytes, std::size_t at) {
  // Little-endian, built from the highest byte down: 10 00 00 00 gives 16. The caller must make
  // sure that at + 4 bytes exist.
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::unique_ptr<ChmFile> ChmFile::Open(const std::filesystem::path& path, DWORD& error) {
  // The overload with an error code does not throw, so a path that can't be examined counts as not
  // found, as a directory does.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  chmFile* file = chm_open(path.c_str());
  if (file == nullptr) {
    error = ERROR_INVALID_DATA;
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique. From here the object owns the
  // handle and its destructor closes it.
  return std::unique_ptr<ChmFile>(new ChmFile(file));
}

ChmFile::~ChmFile() { chm_close(file_); }

bool ChmFile::Exists(const std::string& name) const {
  chmUnitInfo unit{};
  return chm_resolve_object(file_, name.c_str(), &unit) == CHM_RESOLVE_SUCCESS;
}

std::optional<std::string> ChmFile::Read(std::string_view name, DWORD& error) const {
  const std::string path = Normalized(name);
  chmUnitInfo unit{};
  if (chm_resolve_object(file_, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) {
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  // The length comes from the file, so it is checked before it sizes a buffer. Exactly 16 MiB
  // still passes.
  if (unit.length > kMaxObject) {
    error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(unit.length), '\0');
  // An empty object skips the retrieval and yields an empty string; a short read counts as
  // malformed.
  if (unit.length > 0 &&
      chm_retrieve_object(file_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                          static_cast<LONGINT64>(unit.length)) != static_cast<LONGINT64>(unit.length)) {
    error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> MappedName(std::string_view ivb, std::string_view strings, UINT id, DWORD& error) {
  // The size test must come first, since both Dword(ivb, 0) and the subtraction need four bytes. A
  // count of 16 means two entries and needs at least 20 bytes in all.
  if (ivb.size() < 4 || Dword(ivb, 0) % 8 != 0 || Dword(ivb, 0) > ivb.size() - 4) {
    error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  const std::size_t end = 4 + Dword(ivb, 0);
  for (std::size_t at = 4; at + 8 <= end; at += 8) {
    if (Dword(ivb, at) != id) continue;
    const std::size_t offset = Dword(ivb, at + 4);
    // An offset past the names, a name without its closing zero and an empty name all end as
    // ERROR_INVALID_DATA. The first entry with the id decides, even if a later one is well formed.
    const std::size_t stop = offset < strings.size() ? strings.find('\0', offset) : std::string_view::npos;
    if (stop == std::string_view::npos || stop == offset) {
      error = ERROR_INVALID_DATA;
      return std::nullopt;
    }
    return std::string(strings.substr(offset, stop - offset));
  }
  error = ERROR_FILE_NOT_FOUND;
  return std::nullopt;
}

std::optional<std::string> ChmFile::ContextTopic(UINT id, DWORD& error) const {
  const auto map = Read("#IVB", error);
  if (!map) return std::nullopt;
  const auto names = Read("#STRINGS", error);
  if (!names) return std::nullopt;
  const auto mapped = MappedName(*map, *names, id, error);
  if (!mapped) return std::nullopt;
  // Some compilers store the name as the project saw it (a full path): the topic is the longest
  // tail of it that names a file inside.
  std::string name = Normalized(*mapped);
  // "/C:/proj/paper.htm" is tried first, then "/proj/paper.htm", then "/paper.htm". The search
  // starts at 1 to pass the leading slash, and each round shortens the name, so the loop ends.
  while (!Exists(name)) {
    const std::size_t slash = name.find('/', 1);
    if (slash == std::string::npos) {
      error = ERROR_FILE_NOT_FOUND;
      return std::nullopt;
    }
    name.erase(0, slash);
  }
  return name;
}

HelpPath SplitHelpPath(std::u16string_view path) {
  const std::string text = platform::WideToUtf8(path);
  // The single colon of a drive letter does not match. The inner name keeps its slashes as given,
  // because Read normalizes them.
  const std::size_t split = text.find("::");
  if (split == std::string::npos) return {std::filesystem::path(text), {}};
  return {std::filesystem::path(text.substr(0, split)), text.substr(split + 2)};
}

}  // namespace htmlhelp
