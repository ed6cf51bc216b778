#pragma once

// A secret handed to a program on its standard input (a secret never goes on a command line):
// one line, bounded in size and time, never read from a terminal (a user at a console is not
// asked for it).
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/export.h"

namespace platform {

// Reads one line from `fd` (standard input unless given): the bytes before the first LF (a CR
// before it dropped), or all bytes up to the end when no LF comes. nullopt at once when `fd` is a
// terminal or not open, when nothing comes before the end, and when the line is longer than
// `maxBytes` or not complete within `timeout` of the real clock. Nothing after the line is read.
// `tooLong`, when given, tells the line longer than `maxBytes` from no line at all.
PLATFORM_API std::optional<std::string> ReadSecretLine(std::size_t maxBytes, std::chrono::milliseconds timeout,
                                                       int fd = 0, bool* tooLong = nullptr);

}  // namespace platform
