/*
 * Serves string resources by module and numeric id. A ModuleStringTable adds its entries to a
 * process-wide Registry when constructed and takes them out when destroyed; lookups search there
 * under one mutex. A null module stands for the main program. The LoadString functions cut the
 * text to the buffer, end it with a NUL and avoid leaving half a character.
 */
#include "platform/string_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/text.h"

namespace platform {
namespace {

using SortedTable = std::vector<std::pair<UINT, std::u16string_view>>;

struct Registration {
  // Used only as the key for Remove; it is never dereferenced here.
  const ModuleStringTable* owner;
  HMODULE module;
  SortedTable texts;  // by id; views into the module's static data
};

// Every loaded module's tables, in registration order. Never destroyed: modules may unregister
// from their own static destructors after this library's have run.
class Registry {
 public:
  static Registry& Instance() {
    static Registry* registry = new Registry;
    return *registry;
  }

  void Add(const ModuleStringTable* owner, HMODULE module, std::span<const StringTableEntry> entries) {
    // Built and sorted before the lock is taken, so lookups in other threads wait only for the
    // push.
    SortedTable texts;
    texts.reserve(entries.size());
    for (const StringTableEntry& entry : entries) texts.emplace_back(entry.id, entry.text);
    // Stable, so that of two equal ids the first one declared is found.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::lock_guard lock(mutex_);
    registrations_.push_back({owner, module, std::move(texts)});
  }

  void Remove(const ModuleStringTable* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [owner](const Registration& r) { return r.owner == owner; });
  }

  // Copies the text out under the lock: the module may be unloaded right after.
  bool Find(HMODULE module, UINT id, std::u16string* text) const {
    std::lock_guard lock(mutex_);
    for (const Registration& r : registrations_) {
      // A module can own several tables, so the search goes on past one that lacks the id; the
      // earliest registered match wins.
      if (r.module != module) continue;
      const auto it = std::lower_bound(r.texts.begin(), r.texts.end(), id,
                                       [](const auto& entry, UINT key) { return entry.first < key; });
      if (it != r.texts.end() && it->first == id) {
        // A null text asks only whether the id exists.
        if (text) text->assign(it->second);
        return true;
      }
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Registration> registrations_;
};

HMODULE MainProgram() {
  static HMODULE main = ::dlopen(nullptr, RTLD_LAZY);
  return main;
}

HMODULE Resolve(HMODULE module) { return module ? module : MainProgram(); }

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

bool IsWholeAnsiText(const char* text, std::size_t size) {
  // The check is an internal probe, so an error it sets must not reach the caller.
  const DWORD saved = GetLastError();
  const bool whole = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), nullptr, 0) > 0;
  SetLastError(saved);
  return whole;
}

}  // namespace

ModuleStringTable::ModuleStringTable(std::span<const StringTableEntry> entries)
    : module_(ModuleFromAddress(entries.data())) {
  Registry::Instance().Add(this, module_, entries);
}

ModuleStringTable::~ModuleStringTable() { Registry::Instance().Remove(this); }

bool LoadModuleString(HMODULE module, UINT id, std::u16string& text) {
  return Registry::Instance().Find(Resolve(module), id, &text);
}

HMODULE FindStringResourceHandle(std::span<const HMODULE> chain, UINT id) {
  // Earlier modules take precedence; the handle is returned as it stands in the chain.
  for (HMODULE module : chain)
    if (Registry::Instance().Find(Resolve(module), id, nullptr)) return module;
  return nullptr;
}

int LoadStringW(HMODULE module, UINT id, WCHAR* buffer, int bufferMax) {
  if (!buffer || bufferMax < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  // The result is not checked: an unknown id leaves the text empty, which gives an empty buffer
  // and a length of 0.
  LoadModuleString(module, id, text);
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(bufferMax - 1));
  // With 'a' and a surrogate pair in a buffer of 3, the length is first 2 and would end on the
  // high half; it drops to 1.
  if (length < text.size() && length > 0 && IsHighSurrogate(text[length - 1])) --length;
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = 0;
  return static_cast<int>(length);
}

int LoadStringA(HMODULE module, UINT id, char* buffer, int bufferMax) {
  if (!buffer || bufferMax < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  LoadModuleString(module, id, text);
  return CopyAnsiText(WideToAnsi(text), buffer, bufferMax);
}

int CopyAnsiText(std::string_view text, char* buffer, int bufferMax) {
  if (!buffer || bufferMax < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One place is reserved for the NUL, so a buffer of 1 receives only that.
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(bufferMax - 1));
  if (length < text.size()) {
    // Back off a character cut in two (at most three bytes of one); a text that is not whole
    // anyway is cut where it is.
    std::size_t cut = length;
    // If the ANSI code page is UTF-8, "ab" and a three-byte character in a buffer of 5 start with
    // a length of 4. Cuts at 4 and 3 split the character, the cut at 2 is whole, and "ab" is
    // copied.
    for (int i = 0; i < 3 && cut > 0 && !IsWholeAnsiText(text.data(), cut); ++i) --cut;
    // Zero is tested separately because IsWholeAnsiText reports false for an empty text.
    if (cut == 0 || IsWholeAnsiText(text.data(), cut)) length = cut;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
  return static_cast<int>(length);
}

}  // namespace platform
