#pragma once

// The per-user custom paper file of a queue, which the interface DLL writes and the renderers
// read: <local application data>/KVO/<driver name>/<the queue's "Settings" value>, an INI file
// with section "CustomPapers": "NumCustomPapers" and, for each i from 0, "CustomPaperName<i>",
// "CustomPaperWidth<i>", "CustomPaperHeight<i>", "CustomMetric<i>" and "CustomPaperID<i>".
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driverrecord/records.h"

namespace driverrecord {

// The queue's "Settings" value (REG_SZ of at most 50 bytes), or nothing.
std::optional<std::u16string> ReadSettingsValue(HANDLE printer);

// The file's path, its folders made one by one. In the driver name every character a file name
// cannot hold becomes '_'; the file name must be one plain name (no folders, "." or ".."), else
// there is no path.
std::optional<std::filesystem::path> CustomPaperFilePath(const std::u16string& driverName,
                                                         const std::u16string& fileName);

// The file's papers: at most 50, each name cut to 31 characters; none when the file or its count
// is missing.
std::vector<CustomPaperEntry> ReadCustomPapers(const std::filesystem::path& file);

// Writes "NumCustomPapers" = `count`, then each paper from the first while it is below `count` and
// has a name (at most 50), in decimal. Keys of a longer earlier list stay; the count bounds what
// is read. False when the file cannot be written.
bool WriteCustomPapers(const std::filesystem::path& file, std::span<const CustomPaperEntry> papers, INT count);

}  // namespace driverrecord
