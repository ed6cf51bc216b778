#pragma once

// The constants of the password scramble, which the device applies too: a fixed word of 7 ASCII
// letters, fixed text of 4 decimal digits and one mask byte for each key form. They live in
// "tavcodec.ini" beside this library:
//
//   [Scramble]
//   Word=<7 letters>
//   Digits=<4 digits>
//   DateMask=<0-255, decimal or 0x hexadecimal>
//   StringMask=<0-255, decimal or 0x hexadecimal>
//
// A missing or damaged file makes every scramble fail: no other values are ever used.
#include <filesystem>
#include <string>

#include "platform/types.h"

namespace qelcodec {

struct ScrambleSettings {
  std::string word;
  std::string digits;
  BYTE dateMask = 0;
  BYTE stringMask = 0;
};

inline constexpr char kScrambleSettingsFileName[] = "tavcodec.ini";

// Reads and checks a settings file. Raises qelcodec::ScrambleSettingsFailure naming the file and
// the fault, with the thread's last error set to ERROR_FILE_NOT_FOUND (missing) or
// ERROR_INVALID_DATA (damaged).
ScrambleSettings ReadScrambleSettings(const std::filesystem::path& file);

// The settings file beside this library, read at the first scramble of the process and kept once
// it was read successfully (a failed read is tried again at the next call).
const ScrambleSettings& CurrentScrambleSettings();

}  // namespace qelcodec
