/*
 * Runs a caller's step on the Print key, and where asked on the local ports key too, inside one
 * transaction of the machine hive. The four store entry points differ only in access and in which
 * keys they ask OnMachineHive to make, and the step's answer decides whether its changes are kept.
 * Within a step, the key helpers walk, create, copy and delete keys, and the value helpers turn
 * typed values into the hive's raw bytes and back. Typed writers all end in SetValue, while typed
 * readers treat a value of the wrong type or size as absent.
 */
#include "spooler_store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/text.h"
#include "registry_tree.h"

namespace platform::spooler {
namespace {

constexpr std::u16string_view kPrintPath = u"SYSTEM\\CurrentControlSet\\Control\\Print";
constexpr std::u16string_view kLocalPortsPath = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegDword = 4;
constexpr DWORD kRegMultiSz = 7;

// One static instance, so the reference handed to a read step stays valid and a step never has to
// test for a missing key.
const Key& EmptyKey() {
  static const Key empty;
  return empty;
}

// Copies the code units as they lie in memory and adds no NUL; callers append theirs first.
std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The Print key and the local ports key with everything below them, read (or, for a write, made
// where `makePorts` says) in one transaction of the machine hive; a write keeps what the step
// changed when it answers ERROR_SUCCESS.
DWORD OnMachineHive(registry::Access access, bool makePorts,
                    const std::function<DWORD(Hive& hive, Key* print, Key* localPorts)>& step) {
  // The order here fixes the order of `tops` below: Print first, local ports second. The flag
  // beside each path says whether a write makes the key.
  const registry::SubtreePath paths[] = {{kPrintPath, true}, {kLocalPortsPath, makePorts}};
  DWORD result = ERROR_SUCCESS;
  const LONG error = registry::WithSubtrees(registry::kMachineHive, access, paths,
                                            [&](Hive& hive, std::span<Key* const> tops) -> LONG {
                                              result = step(hive, tops[0], tops[1]);
                                              return static_cast<LONG>(result);
                                            });
  // A store failure wins over the step's success: when the step answers ERROR_SUCCESS but the
  // store then fails with ERROR_CANTWRITE, the caller gets ERROR_CANTWRITE.
  return error == static_cast<LONG>(result) ? result : static_cast<DWORD>(error);
}

}  // namespace

DWORD ReadStore(const ReadStep& step) {
  return OnMachineHive(registry::Access::Read, false,
                       [&](Hive&, Key* print, Key*) { return step(print ? *print : EmptyKey()); });
}

DWORD WriteStore(const WriteStep& step) {
  // `print` needs no null check, because a write always asks for the Print key to be made. The
  // ports key is not asked for here and is therefore ignored.
  return OnMachineHive(registry::Access::Write, false,
                       [&](Hive& hive, Key* print, Key*) { return step(hive, *print); });
}

DWORD ReadPorts(const PortsReadStep& step) {
  return OnMachineHive(registry::Access::Read, false, [&](Hive&, Key* print, Key* ports) {
    return step(print ? *print : EmptyKey(), ports ? *ports : EmptyKey());
  });
}

DWORD WritePorts(const PortsWriteStep& step) {
  // Both pointers can be followed because `makePorts` is true.
  return OnMachineHive(registry::Access::Write, true,
                       [&](Hive& hive, Key* print, Key* ports) { return step(hive, *print, *ports); });
}

const Key* Child(const Key& key, std::u16string_view name) { return key.FindSubkey(name); }
Key* Child(Key& key, std::u16string_view name) { return key.FindSubkey(name); }

// Takes one name per turn: for "A\B" it finds "A", drops two characters, then finds "B" and drops
// the last one. An empty path answers `key` itself, and the first absent name ends the walk with
// null.
const Key* ChildPath(const Key& key, std::u16string_view path) {
  const Key* at = &key;
  while (at && !path.empty()) {
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    at = at->FindSubkey(path.substr(0, end));
    // Clamped because the last name has no "\" after it, and remove_prefix must not go past the
    // end.
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return at;
}

Key* ChildPath(Key& key, std::u16string_view path) {
  // Casting const away is sound here, since the walk started from a key the caller may change.
  return const_cast<Key*>(ChildPath(static_cast<const Key&>(key), path));
}

// Keys made before an invalid name is met stay in the hive copy, so a step that gets null should
// answer an error to have them dropped.
Key* EnsurePath(Hive& hive, Key& key, std::u16string_view path) {
  Key* at = &key;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    const std::u16string_view name = path.substr(0, end);
    // Depth is tested before each descent, so no key is added below the deepest level allowed.
    if (!registry::IsValidKeyName(name) || at->depth >= registry::kMaxDepth) return nullptr;
    Key* next = at->FindSubkey(name);
    at = next ? next : &hive.AddSubkey(*at, name, registry::FileTimeNow());
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return at;
}

bool RemoveChild(Hive& hive, Key& key, std::u16string_view name) {
  // Looked up first because RemoveSubkey takes the child itself, not its name.
  const Key* child = key.FindSubkey(name);
  if (!child) return false;
  hive.RemoveSubkey(key, *child);
  return true;
}

// Values of `to` are replaced but subkeys are added without looking for one of the same name, so
// `to` should have no subkeys yet. It must not lie inside `from`, whose subkeys are being walked
// as new ones are added.
void CopyKey(Hive& hive, const Key& from, Key& to) {
  to.Touch();
  to.values = from.values;
  for (const auto& sub : from.subkeys) CopyKey(hive, *sub, hive.AddSubkey(to, sub->name, registry::FileTimeNow()));
}

std::optional<std::u16string> GetString(const Key& key, std::u16string_view name) {
  const registry::Value* value = key.FindValue(name);
  if (!value || value->type != kRegSz || value->data.size() % 2 != 0) return std::nullopt;
  std::u16string text(value->data.size() / 2, u'\0');
  std::memcpy(text.data(), value->data.data(), value->data.size());
  // Cuts at the first NUL; data without one is taken whole, since the npos from find is clamped to
  // the size.
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

std::u16string GetStringOr(const Key& key, std::u16string_view name, std::u16string_view fallback) {
  auto text = GetString(key, name);
  return text ? *text : std::u16string(fallback);
}

std::optional<DWORD> GetDword(const Key& key, std::u16string_view name) {
  const registry::Value* value = key.FindValue(name);
  if (!value || value->type != kRegDword || value->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number = 0;
  // Copied rather than cast, as the bytes of a string carry no alignment promise for a DWORD.
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

DWORD GetDwordOr(const Key& key, std::u16string_view name, DWORD fallback) {
  return GetDword(key, name).value_or(fallback);
}

// For "A", NUL, "B", NUL, NUL the texts start at 0 and 2, and the NUL at 4 gives an empty text,
// which ends the list. A last text without its NUL is still taken.
std::vector<std::u16string> GetMultiString(const Key& key, std::u16string_view name) {
  std::vector<std::u16string> texts;
  const registry::Value* value = key.FindValue(name);
  if (!value || value->type != kRegMultiSz || value->data.size() % 2 != 0) return texts;
  std::u16string all(value->data.size() / 2, u'\0');
  std::memcpy(all.data(), value->data.data(), value->data.size());
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = std::min(all.find(u'\0', start), all.size());
    if (end == start) break;
    texts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

void SetValue(Key& key, std::u16string_view name, DWORD type, std::string data) {
  key.Touch();
  // An existing value keeps its name as stored and its place in the list; only type and data
  // change.
  if (registry::Value* value = key.FindValue(name)) {
    value->type = type;
    value->data = std::move(data);
  } else {
    key.values.push_back({std::u16string(name), type, std::move(data)});
  }
  key.lastWrite = registry::FileTimeNow();
}

// An empty text is stored as a lone NUL of two bytes, so the value exists and reads back as empty
// rather than absent.
void SetString(Key& key, std::u16string_view name, std::u16string_view text) {
  std::u16string withNul(text);
  withNul.push_back(u'\0');
  SetValue(key, name, kRegSz, Utf16Bytes(withNul));
}

void SetDword(Key& key, std::u16string_view name, DWORD value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  SetValue(key, name, kRegDword, std::move(bytes));
}

// Each text gets its NUL and the list one more. An empty text in the middle would end the list
// early for GetMultiString.
void SetMultiString(Key& key, std::u16string_view name, const std::vector<std::u16string>& texts) {
  std::u16string all;
  for (const auto& text : texts) {
    all += text;
    all.push_back(u'\0');
  }
  all.push_back(u'\0');
  SetValue(key, name, kRegMultiSz, Utf16Bytes(all));
}

bool RemoveValue(Key& key, std::u16string_view name) {
  key.Touch();
  return std::erase_if(key.values, [&](const registry::Value& v) { return CompareNoCase(v.name, name) == 0; }) > 0;
}

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

bool SameName(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

// Length counts UTF-16 units, so a character outside the basic plane counts as two.
bool IsValidName(std::u16string_view name, std::size_t maxLength) {
  return !name.empty() && name.size() <= maxLength &&
         std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'\\' || c < 0x20 || c == 0x7F; });
}

std::u16string MachineName() {
  WCHAR name[256] = {};
  DWORD size = 256;
  GetComputerNameW(name, &size);
  return u"\\\\" + std::u16string(name);
}

// A name without its leading "\\" is not recognised as local, even when it is this machine's own.
bool IsLocalServer(LPCWSTR serverName) {
  const std::u16string name = Text(serverName);
  if (name.empty()) return true;
  return SameName(name, MachineName()) || SameName(name, u"\\\\localhost") || SameName(name, u"\\\\127.0.0.1");
}

std::u16string UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // The entry's strings lie in `buffer`, so the name is converted before returning. A user without
  // an entry, or one whose entry does not fit, is named by number, such as "1000".
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return Utf8ToWide(found->pw_name);
  return Utf8ToWide(std::to_string(::geteuid()));
}

}  // namespace platform::spooler
