#pragma once

// The file layer under the hive databases: SQLite's own, with a checksum of every page of a
// database file in the last 8 bytes of the page (the bytes SQLite leaves to such layers when a
// database reserves them). A page is summed when it is written to the database file and checked
// when it is read from it; a page that does not match fails the read with SQLITE_IOERR_DATA, so
// damage anywhere in a page is found, as SQLite's own checks would not find it in value data or
// unused space. Journal and WAL files are SQLite's alone: what they hold is summed on its way into
// the database file.
#include <cstddef>

namespace platform::registry {

// The bytes a hive database reserves at the end of each page for its checksum.
inline constexpr int kPageChecksumBytes = 8;

// The name of the file layer, to open hive databases with; registered on the first call.
const char* ChecksumVfsName();

// Whether `page` (a whole page of a hive database, `size` bytes) carries its own checksum.
bool PageChecksumMatches(const unsigned char* page, std::size_t size);

}  // namespace platform::registry
