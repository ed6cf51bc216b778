/*
 * Loads the scramble constants from an INI file and accepts them only if each value has its exact
 * shape. ReadScrambleSettings reads and checks the values one after another, and the first fault
 * ends it through Fail, which sets the last error and throws. CurrentScrambleSettings wraps it in
 * a cache for the whole process, guarded by a mutex.
 */
#include "scramble_settings.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "exceptions.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/profile.h"

namespace qelcodec {

namespace {

constexpr char kModule[] = "ScrambleSettings";
constexpr char kSection[] = "Scramble";

[[noreturn]] void Fail(DWORD error, const std::filesystem::path& file, const std::string& fault, unsigned line) {
  SetLastError(error);
  throw ScrambleSettingsFailure(file.string() + ": " + fault, kModule, line);
}

std::string ReadValue(const std::filesystem::path& file, const char* key) {
  // A longer value is cut at 63 characters. That is still more than any check below accepts, so a
  // cut value is refused and not taken for a good one.
  char value[64] = {};
  GetPrivateProfileStringA(kSection, key, "", value, sizeof value, file.c_str());
  return value;
}

// True for an empty text, so callers test the length as well.
bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (char c : text)
    if (!accept(c)) return false;
  return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A byte written in decimal ("54") or hexadecimal ("0x36"), nothing else.
std::optional<BYTE> ParseMask(std::string_view text) {
  unsigned base = 10;
  // "0x36" leaves "36", which is 54. A bare "0x" is too short for this branch and is refused by
  // the decimal one because of the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
    if (text.size() > 2 || !AllOf(text, IsHexDigit)) return std::nullopt;
  } else if (text.empty() || text.size() > 3 || !AllOf(text, IsDigit)) {
    return std::nullopt;
  }
  // At most three checked digits get here, so stoul can neither throw nor overflow. The explicit
  // base makes "010" ten, not octal eight.
  const unsigned long value = std::stoul(std::string(text), nullptr, static_cast<int>(base));
  // Three decimal digits can reach 999, so "300" is refused here.
  if (value > 0xFF) return std::nullopt;
  return static_cast<BYTE>(value);
}

BYTE ReadMask(const std::filesystem::path& file, const char* key) {
  const std::optional<BYTE> mask = ParseMask(ReadValue(file, key));
  if (!mask) Fail(ERROR_INVALID_DATA, file, std::string(key) + " is not a byte value", __LINE__);
  return *mask;
}

}  // namespace

ScrambleSettings ReadScrambleSettings(const std::filesystem::path& file) {
  // With the error code argument the test does not throw; a path that cannot be examined counts as
  // missing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) Fail(ERROR_FILE_NOT_FOUND, file, "missing", __LINE__);
  ScrambleSettings settings;
  settings.word = ReadValue(file, "Word");
  if (settings.word.size() != 7 || !AllOf(settings.word, IsLetter))
    Fail(ERROR_INVALID_DATA, file, "Word is not 7 ASCII letters", __LINE__);
  settings.digits = ReadValue(file, "Digits");
  if (settings.digits.size() != 4 || !AllOf(settings.digits, IsDigit))
    Fail(ERROR_INVALID_DATA, file, "Digits is not 4 decimal digits", __LINE__);
  settings.dateMask = ReadMask(file, "DateMask");
  settings.stringMask = ReadMask(file, "StringMask");
  return settings;
}

const ScrambleSettings& CurrentScrambleSettings() {
  static std::mutex mutex;
  static std::optional<ScrambleSettings> settings;
  const std::lock_guard<std::mutex> lock(mutex);
  // The assignment happens only after a complete read, so a throw leaves `settings` empty and
  // releases the lock. Once set, it is never replaced, which keeps the returned reference valid
  // after the lock is gone.
  if (!settings)
    settings = ReadScrambleSettings(platform::CurrentModulePath().parent_path() / kScrambleSettingsFileName);
  return *settings;
}

}  // namespace qelcodec
