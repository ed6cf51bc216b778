#pragma once

// The spooler's store: keys and values of the machine hive under
// "SYSTEM\CurrentControlSet\Control\Print", read or changed in one step in one transaction of the
// hive, on a copy of those keys in memory (registry_tree.h). Private to the spooler.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry_hive.h"
#include "platform/types.h"

namespace platform::spooler {

using registry::Hive;
using registry::Key;

inline constexpr std::u16string_view kPrintersKey = u"Printers";
inline constexpr std::u16string_view kEnvironmentsKey = u"Environments";
inline constexpr std::u16string_view kMonitorsKey = u"Monitors";
inline constexpr std::u16string_view kJobsKey = u"Jobs";
inline constexpr std::u16string_view kTcpMonitor = u"Standard TCP/IP Port";
inline constexpr std::u16string_view kLocalMonitor = u"Local Port";

// A step on the Print key. A read step sees an empty key when the store holds nothing yet.
using ReadStep = std::function<DWORD(const Key& print)>;
// A write step may change the hive freely: what it changed is kept only when it answers
// ERROR_SUCCESS.
using WriteStep = std::function<DWORD(Hive& hive, Key& print)>;

// Both answer the step's result, or the store's error (ERROR_BADDB, ERROR_CANTWRITE ...).
DWORD ReadStore(const ReadStep& step);
DWORD WriteStore(const WriteStep& step);
// The same on the key of the local ports ("SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports")
// together with the Print key.
using PortsReadStep = std::function<DWORD(const Key& print, const Key& localPorts)>;
using PortsWriteStep = std::function<DWORD(Hive& hive, Key& print, Key& localPorts)>;
DWORD ReadPorts(const PortsReadStep& step);
DWORD WritePorts(const PortsWriteStep& step);

// Keys by name or "\"-separated path; null when absent.
const Key* Child(const Key& key, std::u16string_view name);
Key* Child(Key& key, std::u16string_view name);
const Key* ChildPath(const Key& key, std::u16string_view path);
Key* ChildPath(Key& key, std::u16string_view path);
// The key, created with the keys above it when missing; null for a path with an invalid name.
Key* EnsurePath(Hive& hive, Key& key, std::u16string_view path);
// Removes `name` below `key` with everything under it; false when there was none.
bool RemoveChild(Hive& hive, Key& key, std::u16string_view name);
// A deep copy of `from`'s values and subkeys into `to`.
void CopyKey(Hive& hive, const Key& from, Key& to);

// Typed values. Strings are REG_SZ in UTF-16 with their NUL; a value of another type or size
// reads as absent.
std::optional<std::u16string> GetString(const Key& key, std::u16string_view name);
std::u16string GetStringOr(const Key& key, std::u16string_view name, std::u16string_view fallback = {});
std::optional<DWORD> GetDword(const Key& key, std::u16string_view name);
DWORD GetDwordOr(const Key& key, std::u16string_view name, DWORD fallback);
std::vector<std::u16string> GetMultiString(const Key& key, std::u16string_view name);
void SetValue(Key& key, std::u16string_view name, DWORD type, std::string data);
void SetString(Key& key, std::u16string_view name, std::u16string_view text);
void SetDword(Key& key, std::u16string_view name, DWORD value);
void SetMultiString(Key& key, std::u16string_view name, const std::vector<std::u16string>& texts);
bool RemoveValue(Key& key, std::u16string_view name);

// Helpers on caller texts.
std::u16string Text(LPCWSTR text);  // empty for null
bool SameName(std::u16string_view a, std::u16string_view b);
// A name the store can keep as a key name: 1 to `maxLength` characters, no "\" and no control
// character.
bool IsValidName(std::u16string_view name, std::size_t maxLength);

// Whether `serverName` (null, empty, or "\\" and a name) is this machine.
bool IsLocalServer(LPCWSTR serverName);
// "\\" and this machine's host name.
std::u16string MachineName();
// The name of the user running this process.
std::u16string UserName();

}  // namespace platform::spooler
