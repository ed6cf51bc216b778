/*
 * Lists the shares described by small text files in the usershares folder, one share to a file. If
 * the folder is refused, the refusal is logged and the list is empty.
 */
#include <algorithm>
#include <fstream>

#include "platform/share_table.h"
#include "platform/text.h"
#include "root_folders.h"

namespace platform {
namespace {

// A share file larger than this is no share.
constexpr std::uintmax_t kShareFileLimit = 64 * 1024;

}  // namespace

std::vector<ShareEntry> ReadShareTable() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path folder;
  try {
    folder = FolderBelowRoot("usershares");
  } catch (const std::filesystem::filesystem_error& refused) {
    AnswerRefusal(refused);
    return {};
  }
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && entry.file_size(error) <= kShareFileLimit) files.push_back(entry.path());
  // Directory order is unspecified; sorting gives the same list on each call.
  std::sort(files.begin(), files.end());
  std::vector<ShareEntry> shares;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The file name stands in when there is no sharename= line. There is no such fallback for
    // path=, so a file without it yields no share.
    std::string line, name = file.filename().string(), path;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("path=", 0) == 0) path = line.substr(5);
      if (line.rfind("sharename=", 0) == 0) name = line.substr(10);
    }
    if (!path.empty() && !name.empty()) shares.push_back({Utf8ToWide(name), Utf8ToWide(path)});
  }
  return shares;
}

}  // namespace platform
