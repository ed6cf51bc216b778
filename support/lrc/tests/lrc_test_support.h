#pragma once

// Opening files written by the fixture writer, and freeing what the reader hands out.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "lrc/lrc_file.h"
#include "lrc_testing/lrc_writer.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace lrc_test {

struct CloseFile {
  void operator()(lrc::LrcFile* file) const { lrc::LrcClose(file); }
};
using FilePtr = std::unique_ptr<lrc::LrcFile, CloseFile>;

inline std::u16string WidePath(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// Writes `bytes` to a file of the test's root and opens it.
inline FilePtr OpenBytes(const std::string& bytes, const char* name = "strings.lrc") {
  const std::filesystem::path path = platform_testing::CurrentRoot() / name;
  lrc_testing::WriteBytes(path, bytes);
  return FilePtr(lrc::LrcOpenW(WidePath(path).c_str()));
}

// Takes a text the reader allocated; "<null>" for none.
inline std::u16string Take(WCHAR* text) {
  if (!text) return u"<null>";
  std::u16string copy(text);
  std::free(text);
  return copy;
}

}  // namespace lrc_test
