#pragma once

// A module's string table: the numbered texts compiled into a module, which LoadString reads and
// a localized string file overrides. A module declares its table once, as a static array and a
// static registration beside it:
//
//   const platform::StringTableEntry kStrings[] = {{101, u"About"}, {102, u"Cancel"}};
//   const platform::ModuleStringTable g_strings(kStrings);
//
// The registration finds the module that holds the array, so the table belongs to that module
// while it is loaded and leaves with it. Ids are unique within a module; a module may register
// several arrays, searched in the order they were registered.
#include <span>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

struct StringTableEntry {
  UINT id;
  std::u16string_view text;
};

class PLATFORM_API ModuleStringTable {
 public:
  // `entries` must be static data of the registering module.
  explicit ModuleStringTable(std::span<const StringTableEntry> entries);
  ~ModuleStringTable();
  ModuleStringTable(const ModuleStringTable&) = delete;
  ModuleStringTable& operator=(const ModuleStringTable&) = delete;

  HMODULE Module() const { return module_; }

 private:
  HMODULE module_;
};

// Below, a null module names the main program, as on Windows.

// The text `id` of the module's table; false when the table has no such id.
PLATFORM_API bool LoadModuleString(HMODULE module, UINT id, std::u16string& text);

// The first module of a resource chain whose table holds `id`, or nullptr.
PLATFORM_API HMODULE FindStringResourceHandle(std::span<const HMODULE> chain, UINT id);

// LoadString: copies the text into `buffer` (at most bufferMax - 1 units, never half a
// character, NUL-terminated) and returns its length; 0 when the id is missing or its text empty.
// A null buffer or a size below 1 gives 0 and ERROR_INVALID_PARAMETER. The A form converts to the
// process-wide ANSI code page.
PLATFORM_API int LoadStringW(HMODULE module, UINT id, WCHAR* buffer, int bufferMax);
PLATFORM_API int LoadStringA(HMODULE module, UINT id, char* buffer, int bufferMax);

// The copy rule of LoadStringA, for ANSI texts from other sources: at most bufferMax - 1 bytes,
// never half a character of the ANSI code page, NUL-terminated; returns the bytes copied.
PLATFORM_API int CopyAnsiText(std::string_view text, char* buffer, int bufferMax);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::LoadStringA;
using platform::LoadStringW;
