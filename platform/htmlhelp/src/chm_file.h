#pragma once

// A compiled help file read through libchm: its files by name, bounded in size, and the topic a
// context id maps to (the "#IVB" table of id and name offset, the names in "#STRINGS").
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

struct chmFile;

namespace htmlhelp {

inline constexpr std::size_t kMaxObject = 16u << 20;

class ChmFile {
 public:
  // The open file, or null with `error` ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA.
  static std::unique_ptr<ChmFile> Open(const std::filesystem::path& path, DWORD& error);
  ~ChmFile();
  ChmFile(const ChmFile&) = delete;
  ChmFile& operator=(const ChmFile&) = delete;

  // A file inside ("txt\popup.txt", "/paper.htm"): its bytes, or nothing with `error`.
  std::optional<std::string> Read(std::string_view name, DWORD& error) const;
  // The name of the topic of a context id, as Read takes it.
  std::optional<std::string> ContextTopic(UINT id, DWORD& error) const;

 private:
  explicit ChmFile(chmFile* file) : file_(file) {}
  bool Exists(const std::string& name) const;
  chmFile* file_;
};

// The name the context map gives `id`: "#IVB" is a byte count, then pairs of id and offset of the
// name in "#STRINGS" (names ended by a zero). Nothing, with `error`, for an id the map lacks
// (ERROR_FILE_NOT_FOUND) or a map that is malformed (ERROR_INVALID_DATA).
std::optional<std::string> MappedName(std::string_view ivb, std::string_view strings, UINT id, DWORD& error);

// "file.chm::/inner" split into the file and the name inside (empty when there is none).
struct HelpPath {
  std::filesystem::path file;
  std::string inner;
};
HelpPath SplitHelpPath(std::u16string_view path);

}  // namespace htmlhelp
