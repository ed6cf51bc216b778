#include "spooler_store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "registry_store.h"
#include "platform/error.h"
#include "platform/text.h"

namespace platform::spooler {
namespace {

constexpr std::u16string_view kPrintPath = u"SYSTEM\\CurrentControlSet\\Control\\Print";
constexpr std::u16string_view kLocalPortsPath = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegDword = 4;
constexpr DWORD kRegMultiSz = 7;

std::int64_t Now() {
  using namespace std::chrono;
  // FILETIME units: 100 ns since 1601-01-01.
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() * 10 + 116444736000000000LL;
}

const Key& EmptyKey() {
  static const Key empty;
  return empty;
}

std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// One hive step on the machine hive; `write` steps keep their changes only on success.
DWORD OnMachineHive(bool write, const std::function<DWORD(Hive&)>& step) {
  DWORD result = ERROR_SUCCESS;
  const LONG error =
      registry::WithHive(registry::kMachineHive, write ? registry::Access::Write : registry::Access::Read,
                         [&](Hive& hive, bool& changed) -> LONG {
                           result = step(hive);
                           changed = write;
                           return static_cast<LONG>(result);
                         });
  return error == static_cast<LONG>(result) ? result : static_cast<DWORD>(error);
}

}  // namespace

DWORD ReadStore(const ReadStep& step) {
  return OnMachineHive(false, [&](Hive& hive) {
    const Key* print = ChildPath(hive.Root(), kPrintPath);
    return step(print ? *print : EmptyKey());
  });
}

DWORD WriteStore(const WriteStep& step) {
  return OnMachineHive(true, [&](Hive& hive) {
    Key* print = EnsurePath(hive, hive.Root(), kPrintPath);
    return print ? step(hive, *print) : ERROR_BADDB;
  });
}

DWORD ReadPorts(const PortsReadStep& step) {
  return OnMachineHive(false, [&](Hive& hive) {
    const Key* print = ChildPath(hive.Root(), kPrintPath);
    const Key* ports = ChildPath(hive.Root(), kLocalPortsPath);
    return step(print ? *print : EmptyKey(), ports ? *ports : EmptyKey());
  });
}

DWORD WritePorts(const PortsWriteStep& step) {
  return OnMachineHive(true, [&](Hive& hive) {
    Key* print = EnsurePath(hive, hive.Root(), kPrintPath);
    Key* ports = EnsurePath(hive, hive.Root(), kLocalPortsPath);
    return print && ports ? step(hive, *print, *ports) : ERROR_BADDB;
  });
}

const Key* Child(const Key& key, std::u16string_view name) { return key.FindSubkey(name); }
Key* Child(Key& key, std::u16string_view name) { return key.FindSubkey(name); }

const Key* ChildPath(const Key& key, std::u16string_view path) {
  const Key* at = &key;
  while (at && !path.empty()) {
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    at = at->FindSubkey(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return at;
}

Key* ChildPath(Key& key, std::u16string_view path) {
  return const_cast<Key*>(ChildPath(static_cast<const Key&>(key), path));
}

Key* EnsurePath(Hive& hive, Key& key, std::u16string_view path) {
  Key* at = &key;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    const std::u16string_view name = path.substr(0, end);
    if (!registry::IsValidKeyName(name) || at->depth >= registry::kMaxDepth) return nullptr;
    Key* next = at->FindSubkey(name);
    at = next ? next : &hive.AddSubkey(*at, name, Now());
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return at;
}

bool RemoveChild(Hive& hive, Key& key, std::u16string_view name) {
  const Key* child = key.FindSubkey(name);
  if (!child) return false;
  hive.RemoveSubkey(key, *child);
  return true;
}

void CopyKey(Hive& hive, const Key& from, Key& to) {
  to.values = from.values;
  for (const auto& sub : from.subkeys) CopyKey(hive, *sub, hive.AddSubkey(to, sub->name, Now()));
}

std::optional<std::u16string> GetString(const Key& key, std::u16string_view name) {
  const registry::Value* value = key.FindValue(name);
  if (!value || value->type != kRegSz || value->data.size() % 2 != 0) return std::nullopt;
  std::u16string text(value->data.size() / 2, u'\0');
  std::memcpy(text.data(), value->data.data(), value->data.size());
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
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

DWORD GetDwordOr(const Key& key, std::u16string_view name, DWORD fallback) {
  return GetDword(key, name).value_or(fallback);
}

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
  if (registry::Value* value = key.FindValue(name)) {
    value->type = type;
    value->data = std::move(data);
  } else {
    key.values.push_back({std::u16string(name), type, std::move(data)});
  }
  key.lastWrite = Now();
}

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
  return std::erase_if(key.values, [&](const registry::Value& v) { return CompareNoCase(v.name, name) == 0; }) > 0;
}

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

bool SameName(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

bool IsValidName(std::u16string_view name, std::size_t maxLength) {
  return !name.empty() && name.size() <= maxLength &&
         std::none_of(name.begin(), name.end(), [](char16_t c) { return c == u'\\' || c < 0x20 || c == 0x7F; });
}

std::u16string MachineName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
  return u"\\\\" + Utf8ToWide(host);
}

bool IsLocalServer(LPCWSTR serverName) {
  const std::u16string name = Text(serverName);
  if (name.empty()) return true;
  return SameName(name, MachineName()) || SameName(name, u"\\\\localhost") || SameName(name, u"\\\\127.0.0.1");
}

std::u16string UserName() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return Utf8ToWide(found->pw_name);
  return Utf8ToWide(std::to_string(::geteuid()));
}

}  // namespace platform::spooler
