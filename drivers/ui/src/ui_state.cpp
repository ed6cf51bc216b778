/*
 * Holds the state shared across the module: its handle, the country code and the lists and caches,
 * each built on first use and handed out by reference. AttachProcess and DetachProcess change it
 * under GlobalLock, but the accessors take no lock themselves.
 */
#include "ui_state.h"

#include <cwchar>

#include "build_column.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

HINSTANCE moduleHandle = nullptr;
INT countryCode = -1;

}  // namespace

// Recursive, so a thread already holding it can lock again without deadlock.
std::recursive_mutex& GlobalLock() {
  static std::recursive_mutex lock;
  return lock;
}

void AttachProcess(HINSTANCE module) {
  LockGuard guard(GlobalLock());
  moduleHandle = module;
  OpenUiTextSources(module != nullptr ? platform::ModulePath(module) : platform::CurrentModulePath());
  ReadCountryCode();
}

void DetachProcess() {
  LockGuard guard(GlobalLock());
  moduleHandle = nullptr;
  CloseUiTextSources();
  FormNames().clear();
  Cached() = CachedGroups{};
  CustomPapers() = CustomPaperList{};
}

std::filesystem::path ModuleFolder() {
  // Without an attached module the current module's path serves instead.
  if (moduleHandle != nullptr) return platform::ModulePath(moduleHandle).parent_path();
  return platform::CurrentModulePath().parent_path();
}

std::u16string DriverIni() { return platform::Utf8ToWide((ModuleFolder() / Column().driverIni).string()); }

INT IniInt(const char16_t* section, const char16_t* key, INT fallback) {
  return static_cast<INT>(GetPrivateProfileIntW(section, key, fallback, DriverIni().c_str()));
}

// Returns -1 when the locale gives no plain number. The length counts the terminating null, so 1
// means empty text. "49" goes 0, 4, 49; testing code before multiplying caps it at 1000009, well
// within INT.
INT ReadCountryCode() {
  WCHAR text[16]{};
  INT code = -1;
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) > 1) {
    code = 0;
    for (const WCHAR* c = text; *c != 0; ++c) {
      if (*c < u'0' || *c > u'9' || code > 100000) {
        code = -1;
        break;
      }
      code = code * 10 + (*c - u'0');
    }
  }
  countryCode = code;
  return code;
}

INT CountryCode() { return countryCode; }

CustomPaperList& CustomPapers() {
  static CustomPaperList list;
  return list;
}

std::vector<driverrecord::PaperTable>& WorkingPapers() {
  static std::vector<driverrecord::PaperTable> papers;
  return papers;
}

CachedGroups& Cached() {
  static CachedGroups cached;
  return cached;
}

LastPaper& LastSeenPaper() {
  static LastPaper last;
  return last;
}

std::vector<std::u16string>& FormNames() {
  static std::vector<std::u16string> names;
  return names;
}

}  // namespace qx71xpui
