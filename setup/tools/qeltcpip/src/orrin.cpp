/*
 * Wraps three Windows-style chores so callers need no cleanup or buffer sizing of their own. The
 * holder owns a handle together with its closer and releases both when replaced or destroyed. The
 * profile readers repeat a call with a larger buffer while the returned length signals truncation.
 */
#include "orrin.h"

#include <filesystem>

#include "platform/format.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace Orrin {
namespace Memory {
namespace {

bool IsHandle(void* handle) { return handle != nullptr && handle != reinterpret_cast<void*>(~std::uintptr_t{0}); }

}  // namespace

handle_holder::~handle_holder() {
  if (deletor_ && IsHandle(handle_)) deletor_->close(handle_);
  delete deletor_;
}

// Takes ownership of closer. Setting the same handle again does not close it, only swaps the
// closer. A different handle is closed through the old closer, so that must happen before the old
// closer is deleted.
void handle_holder::replace(void* handle, deletor* closer) {
  if (handle != handle_) {
    if (deletor_ && IsHandle(handle_)) deletor_->close(handle_);
    handle_ = handle;
  }
  delete deletor_;
  deletor_ = closer;
}

}  // namespace Memory

std::pair<std::u16string, std::u16string> full_path(const std::u16string& path) {
  const std::string narrow = platform::WideToUtf8(path);
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(narrow), ec);
  if (ec || narrow.empty())
    throw exception(platform::Format("GetFullPathName failed.:path(%s)size(%u)", platform::WideToAnsi(path).c_str(),
                                     static_cast<unsigned>(narrow.size() + 1)),
                    __FILE__, __LINE__);
  // Dot segments are resolved in the full path only; a path ending in a separator gives an empty
  // file name.
  return {platform::Utf8ToWide(full.lexically_normal().string()), platform::Utf8ToWide(full.filename().string())};
}

std::vector<std::u16string> section_names(const std::u16string& file) {
  std::u16string buffer(1024, u'\0');
  DWORD length = 0;
  for (;;) {
    length = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    // A length of size minus 2 means the list was cut: 1022 for 1024 characters, then a retry with
    // 1280.
    if (length != buffer.size() - 2) break;
    buffer.resize(buffer.size() + 256);
  }
  std::vector<std::u16string> names;
  std::size_t start = 0;
  while (start < length) {
    const std::size_t end = buffer.find(u'\0', start);
    // Names are separated by nulls. The end may equal length, so a last name whose null is not
    // counted is still taken.
    if (end == std::u16string::npos || end > length) break;
    if (end > start) names.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::u16string profile_string(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                              const std::u16string& default_value) {
  std::u16string buffer(1024, u'\0');
  DWORD length = 0;
  for (;;) {
    length = GetPrivateProfileStringW(section.c_str(), key.c_str(), default_value.c_str(), buffer.data(),
                                      static_cast<DWORD>(buffer.size()), file.c_str());
    // A single value signals truncation with size minus 1, unlike the section list's minus 2.
    if (length != buffer.size() - 1) break;
    buffer.resize(buffer.size() + 256);
  }
  buffer.resize(length);
  return buffer;
}

}  // namespace Orrin
