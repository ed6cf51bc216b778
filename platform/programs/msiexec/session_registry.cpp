// The registry of a session: the Registry table's values written (formatted, typed by their
// "#" prefixes and "[~]"), taken away on removal, and the resume value of a forced restart.
#include <cstring>

#include "formatted_text.h"
#include "platform/command_line.h"
#include "platform/text.h"
#include "product_files.h"
#include "session.h"

namespace msiexec {
namespace {

constexpr char16_t kRunOnceKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The stored size takes in the closing NUL, which the zero-filled buffer supplies: "AB" becomes 6
// bytes.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes((text.size() + 1) * sizeof(char16_t), '\0');
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

bool HasLineBreakOrTab(const std::u16string& text) {
  // The length of 4 is given because the set itself contains a NUL, which would otherwise end it
  // after three characters.
  return text.find_first_of(std::u16string(u"\t\r\n\0", 4)) != std::u16string::npos;
}

std::optional<RegistryData> Hex(const std::u16string& text) {
  std::optional<std::string> bytes = BytesOfHex(text);
  if (!bytes) return std::nullopt;
  return RegistryData{REG_BINARY, std::move(*bytes)};
}

std::optional<RegistryData> Dword(const std::u16string& text) {
  const std::string narrow = platform::WideToUtf8(text);
  // The longest number in range, "-2147483648", has 11 characters. Refusing longer text here also
  // keeps stoll from overflowing.
  if (narrow.empty() || narrow.size() > 11) return std::nullopt;
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(narrow, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // used catches trailing text as in "12x". Signed and unsigned spellings are both taken, so -1
  // and 4294967295 store the same four bytes.
  if (used != narrow.size() || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  const auto dword = static_cast<DWORD>(value);
  return RegistryData{REG_DWORD, std::string(reinterpret_cast<const char*>(&dword), sizeof dword)};
}

// The value of a Registry row as Windows Installer types it.
std::optional<RegistryData> TypedValue(const std::u16string& raw, const Scope& scope) {
  // The prefix is read from the raw text, before formatting, so a property whose value starts with
  // "#" does not change the type. "##" has to be tested before "#", or an escaped mark would be
  // parsed as a number.
  if (raw.starts_with(u"#x") || raw.starts_with(u"#X")) return Hex(FormatText(raw.substr(2), scope));
  if (raw.starts_with(u"#%")) return RegistryData{REG_EXPAND_SZ, Utf16Bytes(FormatText(raw.substr(2), scope))};
  // Drops only the first mark: "##12" is stored as the string "#12".
  if (raw.starts_with(u"##")) return RegistryData{REG_SZ, Utf16Bytes(FormatText(raw.substr(1), scope))};
  if (raw.starts_with(u"#")) return Dword(FormatText(raw.substr(1), scope));
  const std::u16string text = FormatText(raw, scope);
  if (raw.find(u"[~]") == std::u16string::npos) return RegistryData{REG_SZ, Utf16Bytes(text)};
  // A multi-string: the parts between the NULs [~] gave, each ended by a NUL, then one more.
  std::u16string joined;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(u'\0', start), text.size());
    // Empty parts are left out, since an empty string would end the list early. From "a[~]b" come
    // a, NUL, b, NUL, and Utf16Bytes adds the final NUL.
    if (end > start) joined += text.substr(start, end - start) + u'\0';
    start = end + 1;
  }
  return RegistryData{REG_MULTI_SZ, Utf16Bytes(joined)};
}

}  // namespace

bool Session::WriteRegistryValues() {
  for (const Row& row : package_.registry) {
    if (!ComponentGoesLocal(row[5])) continue;
    RegistryPlace place;
    const std::string id = platform::WideToUtf8(row[0]);
    if (row[1] == u"-1") {
      place.root = Property(u"ALLUSERS").empty() ? 1 : 2;  // per user unless installed for all
    } else if (row[1].size() == 1 && row[1][0] >= u'0' && row[1][0] <= u'3') {
      place.root = row[1][0] - u'0';
    } else {
      return Fail("registry value " + id + " has no root");
    }
    place.key = FormatText(row[2], *this);
    place.name = FormatText(row[3], *this);
    if (place.key.empty() || HasLineBreakOrTab(place.key) || HasLineBreakOrTab(place.name))
      return Fail("registry value " + id + " has a bad key or name");
    // Comes before both branches below, as creating a bare key and writing a value can each make
    // missing keys.
    if (!BeforeNewKeys(place, true)) return false;
    if (row[4].empty()) {
      if (CreateRegistryKey(place) != ERROR_SUCCESS) return Fail("cannot create key of " + id);
      continue;
    }
    const std::optional<RegistryData> data = TypedValue(row[4], *this);
    if (!data) return Fail("registry value " + id + " is malformed");
    // The old value has to be in the journal before the write replaces it, or a rollback could not
    // restore it.
    if (!journal_.BeforeValue(place)) return Fail("cannot record " + id);
    if (WriteRegistryValue(place, *data) != ERROR_SUCCESS) return Fail("cannot write " + id);
    registry_.push_back(RegistryLine(place));
  }
  return true;
}

bool Session::BeforeNewKeys(const RegistryPlace& place, bool listed) {
  const std::optional<std::vector<RegistryPlace>> missing = MissingKeys(place);
  if (!missing) return Fail("cannot read the registry key " + platform::WideToUtf8(place.key));
  for (const RegistryPlace& key : *missing) {
    if (!journal_.BeforeKeyCreation(key)) return Fail("cannot record a new registry key");
    // Only keys that were missing are listed, so a removal does not treat a key that was there
    // before as the product's.
    if (listed) registry_.push_back(RegistryLine(key));
  }
  return true;
}

bool Session::RemoveRegistryValues() {
  if (!Removing() || !installed_) return true;
  std::vector<RegistryPlace> keys;
  for (const std::string& line : ReadKept(installed_->productCode, Kept::Registry)) {
    const std::optional<RegistryPlace> place = ParseRegistryLine(line);
    if (!place) continue;
    // Keys wait until the values are gone, because the test for emptiness below would still count
    // them.
    if (place->keyOnly) {
      keys.push_back(*place);
      continue;
    }
    if (!journal_.BeforeValue(*place)) return Fail("cannot record a registry value before its removal");
    DeleteRegistryPlace(*place);
  }
  // The keys the product made, deepest first, when nothing else is left in them.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.key.size() > b.key.size(); });
  for (const RegistryPlace& key : keys) {
    HKEY open = nullptr;
    if (RegOpenKeyExW(RootKey(key.root), key.key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) continue;
    DWORD subKeys = 0, values = 0;
    const LONG status = RegQueryInfoKeyW(open, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                         nullptr, nullptr, nullptr);
    RegCloseKey(open);
    // A key that still holds a subkey or a value stays, as does one whose counts cannot be read.
    if (status != ERROR_SUCCESS || subKeys || values) continue;
    if (!journal_.BeforeKeyRemoval(key)) return Fail("cannot record a registry key before its removal");
    DeleteRegistryPlace(key);
  }
  return true;
}

bool Session::ForceReboot() {
  restart_ = true;
  // A removal leaves nothing to resume: the cached package it would name is gone with the product.
  if (Removing()) return true;
  // The value that resumes the installation after the restart, named by the product code.
  const std::u16string code = Property(u"ProductCode");
  // Names the cached copy and not the package being run; Register puts the copy at this same path
  // later in the run.
  const std::optional<std::u16string> resume = platform::BuildCommandLine(
      {u"msiexec", u"/i", platform::Utf8ToWide(CachedPackage(code).string()), u"/qn", u"REBOOT=R"});
  RegistryPlace place{2, kRunOnceKey, code, false};
  // The order matters: the missing keys are recorded, then the old value, and only then is the new
  // one written.
  if (!resume || !BeforeNewKeys(place, true) || !journal_.BeforeValue(place) ||
      WriteRegistryValue(place, {REG_SZ, Utf16Bytes(*resume)}) != ERROR_SUCCESS)
    return Fail("cannot write the resume value");
  // Listed like the package's own values, so a later removal deletes it too.
  registry_.push_back(RegistryLine(place));
  return true;
}

}  // namespace msiexec
