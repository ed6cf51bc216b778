#pragma once

// The library's trace log, for service people: off unless a file named like the library with the
// extension ".log" exists beside it and may be written. The library never creates that file, but
// recreates it when it vanishes while tracing is on. Records never hold a password, and writing
// one never changes the thread's last error.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace ugate {

// Decides whether tracing is on for `logPath`, empties a file above 10 MB and writes the banner.
void TraceOpen(const std::filesystem::path& logPath);
// Tracing off; used at unload and by tests.
void TraceClose();
bool TraceOn();

// A text record, written as it stands.
void TraceText(std::u16string_view text);
// A printf-style record; the format and %s arguments are UTF-8.
void TraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A failed step: the message and CR LF, then the source and line of the failed check.
void TraceSourceError(std::string_view message, int line);
// "GetLastError() = [x%x]" of a Windows error code.
void TraceLastError(DWORD code);

// UTF-8 of a wide text, for %s arguments.
std::string U8(std::u16string_view text);

}  // namespace ugate
