/*
 * Starts and ends the web monitor helper. Both directions build the program path through the same
 * function, so the process that may be ended is one running the very file that is started here.
 */
#include "web_helper.h"

#include <array>

#include "platform/account.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "qelweb/qelweb.h"

namespace qx71xpui {

namespace {

std::filesystem::path HelperPath() { return platform::KnownFolder(platform::Folder::System) / qelweb::kProgram; }

}  // namespace

void StartWebHelper() {
  std::array<char16_t, 257> user{};
  DWORD size = user.size();
  // When the user name cannot be read the test is false and the helper is started.
  if (GetUserNameW(user.data(), &size) && std::u16string_view(user.data()) == u"SYSTEM") return;
  // Started hidden (it has no window); dropping the Process leaves it running.
  platform::StartProgram(HelperPath(), {});
}

BOOL TerminateWebMonitorHelper() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, qelweb::kMonitorKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD id = 0;
  DWORD size = sizeof(id);
  const LONG read = RegQueryValueExW(key, qelweb::kProcessIdValue, nullptr, &type, reinterpret_cast<BYTE*>(&id), &size);
  // Closed before the result is looked at, so the failure return below leaks no key.
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || size != sizeof(id)) return FALSE;
  return platform::TerminateProgramProcess(static_cast<int>(id), HelperPath()) ? TRUE : FALSE;
}

}  // namespace qx71xpui
