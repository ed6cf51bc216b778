/*
 * Loads a module's version resource into memory once and answers string queries from that buffer,
 * turning each failing Windows call into a SystemError.
 */
#include "UI/FileVersionInfo.h"

#include "System/SystemError.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/version_resource.h"

namespace Watchpost {
namespace {

constexpr unsigned kLanguage = 1033;  // U.S. English
constexpr unsigned kCodePage = 1200;  // UTF-16

// 1033 is 0409 and 1200 is 04b0 in four-digit hex, so "FileVersion" becomes
// \StringFileInfo\040904b0\FileVersion.
std::u16string ValueName(const char* name) {
  return platform::Utf8ToWide(platform::Format("\\StringFileInfo\\%04x%04x\\%s", kLanguage, kCodePage, name));
}

}  // namespace

std::u16string FileVersionInfo::StringFileInfo::GetValue(const std::u16string& subBlock) const {
  void* value = nullptr;
  UINT length = 0;
  // value points into block_, so the text is copied out below. An empty result counts as missing,
  // which also keeps length - 1 from wrapping around at 0.
  if (!VerQueryValueW(block_.data(), subBlock.c_str(), &value, &length) || length == 0) {
    // Sets the error explicitly, since SystemError is constructed without a code.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    BOOST_THROW_EXCEPTION(SystemError());
  }
  return std::u16string(static_cast<const char16_t*>(value), length - 1);  // the length counts the NUL
}

FileVersionInfo::FileVersionInfo(const std::u16string& modulePath) {
  const DWORD size = GetFileVersionInfoSizeW(modulePath.c_str(), nullptr);
  if (size == 0) BOOST_THROW_EXCEPTION(SystemError());
  block_.resize(size);
  if (!GetFileVersionInfoW(modulePath.c_str(), 0, size, block_.data())) BOOST_THROW_EXCEPTION(SystemError());
}

std::u16string FileVersionInfo::GetFileVersion() const {
  return GetStringFileInfo().GetValue(ValueName("FileVersion"));
}

std::u16string FileVersionInfo::GetLegalCopyright() const {
  return GetStringFileInfo().GetValue(ValueName("LegalCopyright"));
}

}  // namespace Watchpost
