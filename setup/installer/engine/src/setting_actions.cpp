/*
 * Turns the text of setting actions into values the registry calls accept, and finds free names
 * for printers. A line is first cut into fields at its commas. Other helpers then look up a root
 * name, read the flags number and, steered by those flags, convert the data text into a registry
 * type with its bytes. Numbers go through ReadLeadingInteger with the 0x prefix allowed. The
 * printer part stands apart and works on the current list of local printers.
 */
#include "rollout/setting_actions.h"

#include "platform/text.h"
#include "rollout/text_fields.h"

namespace rollout {
namespace {

// Bits 1 to 15 have no say in the type: 0x00010003 selects the same case as 0x00010001.
constexpr DWORD kTypeMask = 0xFFFF0001;
constexpr int kLastSuffix = 255;

bool IsBinarySeparator(char16_t c) {
  return c == u',' || c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\\';
}

// The local printers' names, or nothing when they cannot be listed.
std::optional<std::vector<std::u16string>> LocalPrinterNames() {
  std::vector<BYTE> buffer;
  DWORD needed = 0, returned = 0;
  // The first call has no room and only reports the size needed. It loops because a printer added
  // between two calls can raise that size again.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                        &returned)) {
    // Retrying makes sense only when more room is asked for; without the size test the loop could
    // go on forever.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return std::nullopt;
    buffer.resize(needed);
  }
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // The names are copied because the pointers lead into the buffer, which ends with this function.
  for (DWORD index = 0; index < returned; ++index)
    if (printers[index].pPrinterName != nullptr) names.emplace_back(printers[index].pPrinterName);
  return names;
}

}  // namespace

void SplitActionFields(std::u16string_view line, std::vector<std::u16string>& fields) {
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(u',', at);
    if (end == std::u16string_view::npos) end = line.size();
    // Length is tested before trimming, so "a,,b" gives two fields while "a, ,b" gives three, the
    // middle one empty.
    if (end > at) fields.emplace_back(StripQuotes(TrimWhiteSpace(line.substr(at, end - at))));
    at = end + 1;
  }
}

const std::array<RegistryRootName, 14>& RegistryRootNames() {
  static const std::array<RegistryRootName, 14> names{{
      {u"HKCR", HKEY_CLASSES_ROOT},
      {u"HKCU", HKEY_CURRENT_USER},
      {u"HKLM", HKEY_LOCAL_MACHINE},
      {u"HKU", HKEY_USERS},
      {u"HKPD", HKEY_PERFORMANCE_DATA},
      {u"HKDD", HKEY_DYN_DATA},
      {u"HKCC", HKEY_CURRENT_CONFIG},
      {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
      {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {u"HKEY_USERS", HKEY_USERS},
      {u"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {u"HKEY_DYN_DATA", HKEY_DYN_DATA},
      {u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  }};
  return names;
}

// Case is ignored but blanks are not trimmed; an unknown name gives null.
HKEY FindRegistryRoot(std::u16string_view name) {
  for (const RegistryRootName& row : RegistryRootNames())
    if (row.name.size() == name.size() && platform::CompareNoCase(row.name, name) == 0) return row.root;
  return nullptr;
}

// Text without a leading number gives 0, which ConvertActionData treats as REG_SZ.
DWORD ReadActionFlags(std::u16string_view field) {
  return static_cast<DWORD>(ReadLeadingInteger(field, true).value_or(0));
}

std::vector<BYTE> CopyStringActionData(std::u16string_view text, bool multi) {
  std::vector<BYTE> bytes;
  bytes.reserve((text.size() + 2) * 2);
  // Low byte first, the order in which the registry keeps UTF-16 text.
  auto append = [&](char16_t c) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  };
  for (char16_t c : text) append(c);
  append(0);
  // A multi-string list ends with a second terminator: "a" becomes 61 00 00 00 00 00.
  if (multi) append(0);
  return bytes;
}

// "0x1F, 20" gives the bytes 1F 14. Runs of separators count as one, a piece that does not start
// with a number rejects the whole text, and empty text gives an empty value rather than nothing.
std::optional<std::vector<BYTE>> ParseBinaryActionData(std::u16string_view text) {
  std::vector<BYTE> bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && !IsBinarySeparator(text[end])) ++end;
    if (end > at) {
      const auto value = ReadLeadingInteger(text.substr(at, end - at), true);
      if (!value) return std::nullopt;
      bytes.push_back(static_cast<BYTE>(*value & 0xFF));
    }
    at = end + 1;
  }
  return bytes;
}

std::optional<std::vector<BYTE>> ParseDwordActionData(std::u16string_view text) {
  const auto value = ReadLeadingInteger(text, true);
  if (!value) return std::nullopt;
  const auto number = static_cast<DWORD>(*value);
  // Little-endian order: 0x12345678 is stored as 78 56 34 12.
  return std::vector<BYTE>{static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                           static_cast<BYTE>(number >> 24)};
}

std::optional<ActionData> ConvertActionData(DWORD flags, std::u16string_view data) {
  switch (flags & kTypeMask) {
    case 0x00010000:
      return ActionData{REG_MULTI_SZ, CopyStringActionData(data, true)};
    case 0x00020000:
      return ActionData{REG_EXPAND_SZ, CopyStringActionData(data, false)};
    case 0x00000001:
      if (auto bytes = ParseBinaryActionData(data)) return ActionData{REG_BINARY, std::move(*bytes)};
      return std::nullopt;
    case 0x00010001:
      if (auto bytes = ParseDwordActionData(data)) return ActionData{REG_DWORD, std::move(*bytes)};
      return std::nullopt;
    case 0x00020001:
      return ActionData{REG_NONE, CopyStringActionData(data, false)};
    default:
      return ActionData{REG_SZ, CopyStringActionData(data, false)};
  }
}

// False means the structure was left alone: the printer already has the name, the printers could
// not be listed, or every suffix is taken.
bool MakeUniquePrinterName(PRINTER_INFO_2W& information, const std::u16string& newName, std::u16string& nameHolder) {
  if (information.pPrinterName != nullptr && platform::CompareNoCase(information.pPrinterName, newName) == 0)
    return false;
  const auto names = LocalPrinterNames();
  if (!names) return false;
  auto taken = [&](const std::u16string& candidate) {
    for (const std::u16string& name : *names)
      if (platform::CompareNoCase(name, candidate) == 0) return true;
    return false;
  };
  std::u16string candidate = newName;
  // For "Office" this tries "Office", "Office(1)" and so on up to "Office(255)".
  for (int n = 1; taken(candidate); ++n) {
    if (n > kLastSuffix) return false;
    candidate = newName + u"(" + platform::Utf8ToWide(std::to_string(n)) + u")";
  }
  nameHolder = std::move(candidate);
  // The structure now points into nameHolder, so the caller must keep that string alive and
  // unchanged while the structure is in use.
  information.pPrinterName = nameHolder.data();
  return true;
}

}  // namespace rollout
