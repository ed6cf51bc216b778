#pragma once

// Path and file-name functions the installer's pages and file managers share. Paths use '/' as
// their separator and have no drive part; an empty text in gives an empty text out.
#include <string>

namespace rollout {

// Whether the path exists; with `writable`, also whether it may be written.
bool FileExists(const std::u16string& path, bool* writable = nullptr);
// The full path of the running program.
std::u16string GetModuleFilePath();
// The folder part of a path with its trailing separator; empty when it is over 255 characters.
std::u16string GetDriveAndFolder(const std::u16string& path);
// The file name without its extension; empty when it is over 255 characters.
std::u16string GetFileBaseName(const std::u16string& path);
// The drive part of a path: paths here have none.
std::u16string GetDriveOfPath(const std::u16string& path);
// The name of the folder that holds the file; empty when the folder part has a single name.
std::u16string GetInnermostFolderName(const std::u16string& path);
// Removes one leading and one trailing separator.
std::u16string TrimOuterBackslashes(const std::u16string& text);
// The path of a shell special folder by its CSIDL; empty on failure.
std::u16string GetShellFolderPath(int csidl);
// Backslash, slash, colon, asterisk, question mark, double quote, less-than, greater-than, bar.
bool HasInvalidFileNameChar(const std::u16string& name);
// Backslash, asterisk, question mark, double quote, less-than, greater-than, bar, or any colon:
// the characters a folder typed for an installation may not hold.
bool HasInvalidPathChar(const std::u16string& path);

}  // namespace rollout
