#pragma once

// Changes to a profile file. Every line the change does not touch is written back byte for byte,
// and the file is replaced atomically.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "profile_file.h"

namespace platform::profile {

// A line of the file being written: an original line, kept byte for byte, or a new text.
struct Piece {
  static constexpr std::size_t kNew = static_cast<std::size_t>(-1);
  std::size_t original = kNew;
  std::u16string text;
};

// The file being written: its lines, and the pieces that will replace them. The pieces start as
// the lines one to one, so a line index found by walking the file is an index into the pieces
// until they are edited.
class Edit {
 public:
  explicit Edit(const ProfileText& text);

  const ProfileText& Text() const { return text_; }
  std::vector<Piece>& Pieces() { return pieces_; }

  void Erase(std::size_t from, std::size_t to);
  void Insert(std::size_t at, const std::vector<std::u16string>& texts);
  // A new section at the end, set off by a blank line.
  void AppendSection(profile::Text section, const std::vector<std::u16string>& entries);
  // The file as it will be written.
  std::string Bytes() const;

 private:
  bool EndsBlank() const;

  const ProfileText& text_;
  std::vector<Span> lines_;
  std::vector<Piece> pieces_;
};

// The changes, each saying whether it changed anything. Names are trimmed already.
bool SetValue(Edit& edit, Text section, Text key, Text value);
// Every line of the section that sets the key.
bool DeleteKey(Edit& edit, Text section, Text key);
// Every section of that name.
bool DeleteSection(Edit& edit, Text section);
// The section's key lines give way to `entries`, where the first of them was.
bool ReplaceSection(Edit& edit, Text section, const std::vector<std::u16string>& entries);

// Loads the file (a missing one is empty), applies `change` and writes the result when it changed
// something. Writers in this process take turns. Refuses a file that is not all text
// (ERROR_INVALID_DATA) or cannot be read; sets the last error.
BOOL ChangeFile(const std::filesystem::path& path, const std::function<bool(Edit&)>& change);

}  // namespace platform::profile
