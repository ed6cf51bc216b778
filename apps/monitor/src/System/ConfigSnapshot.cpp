/*
 * Keeps the password key in one process-wide string and builds the per-user folder paths on the
 * system's folders.
 */
#include "System/ConfigSnapshot.h"

#include "System/System.h"
#include "bramble/exception.h"

namespace Watchpost::ConfigSnapshot {
namespace {

// A function-local static is initialized on first use, so start-up order across source files
// doesn't matter.
std::string& Key() {
  static std::string key = kDefaultStoredPasswordKey;
  return key;
}

}  // namespace

const std::string& StoredPasswordKey() { return Key(); }

void SetStoredPasswordKey(const std::string& key) {
  if (key.size() != 10) BOOST_THROW_EXCEPTION(bramble::defective_config());
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass.
  for (const char c : key)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') BOOST_THROW_EXCEPTION(bramble::defective_config());
  Key() = key;
}

}  // namespace Watchpost::ConfigSnapshot

namespace Watchpost {

std::u16string GetDataDir() { return System::GetLocalAppDataDir() + u"KVO/Watchpost/"; }

std::u16string GetWorkTempDir() { return System::GetTempDir() + u"KVO/Watchpost/"; }

}  // namespace Watchpost
