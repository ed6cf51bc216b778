#pragma once

// A profile file read once and answered from memory, for a caller that reads many keys of one
// large file (an installer medium's setting.ini): each answer is a lookup, not a pass over the
// file. The answers are those of the calls of profile.h on the file as it was when read (file
// name, encodings, names without regard to case, the first of duplicate sections and keys,
// comments, quotes, numbers, the size bound); later changes of the file are not seen.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

class PLATFORM_API ProfileSnapshot {
 public:
  // Reads the file; one that cannot be read answers as an empty file, LoadError() says why
  // (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED ...).
  explicit ProfileSnapshot(std::u16string_view fileName);
  ~ProfileSnapshot();
  ProfileSnapshot(ProfileSnapshot&&) noexcept;
  ProfileSnapshot& operator=(ProfileSnapshot&&) noexcept;

  DWORD LoadError() const { return loadError_; }

  // The section's entries as GetPrivateProfileSection lists them ("key=value" with the value as
  // written, "key" for a line without '='); empty when the section is missing or has no key.
  std::vector<std::u16string> SectionEntries(std::u16string_view section) const;
  // The value as GetPrivateProfileString reads it; nothing when the section or key is missing or
  // the key's line has no '=' (the call then answers its default).
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
  // As GetPrivateProfileInt: a missing or empty value gives `defaultValue`.
  UINT Int(std::u16string_view section, std::u16string_view key, INT defaultValue) const;

 private:
  struct Index;
  std::unique_ptr<const Index> index_;
  DWORD loadError_ = ERROR_SUCCESS;
};

}  // namespace platform
