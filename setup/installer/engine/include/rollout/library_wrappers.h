#pragma once

// The suite libraries the installer uses without linking them: the security print test library,
// the device search library and the user authentication library. Each is loaded from the full
// path the media lookup finds and bound by name; a library that does not load or lacks a function
// stays unloaded, and the features that need it stay off.
//
// Load answers S_OK when loaded and bound, E_POINTER without a path, E_HANDLE when the file does
// not load and E_FAIL when a function is missing (the library is freed again). Every load unloads
// first.
#include <string>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/types.h"
#include "securityprint/toolface.h"
#include "tavfhawk/tavfhawk.h"
#include "tavugate/tavugate.h"

namespace rollout {

class SecurityPrintLibrary {
 public:
  HRESULT Load(const char16_t* path);
  void Unload();
  HMODULE Module() const { return library_.Handle(); }
  const std::u16string& Path() const { return path_; }
  PFN_TestSecurityPrintW TestSecurityPrint() const { return testSecurityPrint_; }

 private:
  std::u16string path_;
  platform::Library library_;
  PFN_TestSecurityPrintW testSecurityPrint_ = nullptr;
};

class DeviceSearchLibrary {
 public:
  DeviceSearchLibrary() = default;
  DeviceSearchLibrary(const DeviceSearchLibrary&) = delete;
  DeviceSearchLibrary& operator=(const DeviceSearchLibrary&) = delete;
  ~DeviceSearchLibrary() { Unload(); }

  HRESULT Load(const char16_t* path);
  // Frees the kept search result through the library that made it, then the library.
  void Unload();
  HMODULE Module() const { return library_.Handle(); }
  const std::u16string& Path() const { return path_; }

  // The library's search dialog starting from `address` (its 32-bit form, most significant byte
  // first); on the user's choice the chosen address (0 when it is no four-part address) and its
  // HTTP port. The library's answer; false without the library.
  bool SearchWithDialog(HWND window, DWORD& address, WORD& httpPort);
  // Searches without a dialog; the result (kept until the next search or unload) and its count,
  // none and 0 when nothing was found or without the library.
  tagFHAMFPADDRW* SearchDetected(HWND window, UINT& count);

 private:
  void FreeResult();

  std::u16string path_;
  platform::Library library_;
  tagFHAMFPADDRW* result_ = nullptr;
  UINT resultCount_ = 0;
  PFN_FHAGetSelectedMFPAddrW getSelected_ = nullptr;
  PFN_FHAGetDetectedMFPAddrW getDetected_ = nullptr;
  PFN_FHAFreeMFPAddrW free_ = nullptr;
};

class AuthenticationLibrary {
 public:
  HRESULT Load(const char16_t* path);
  void Unload();
  HMODULE Module() const { return library_.Handle(); }
  const std::u16string& Path() const { return path_; }
  // The library's function table (the post-install page uses the other slots).
  const AuthenticateApiTable& Table() const { return table_; }

  // The stored password of the printer's user (`userName`, or without one the printer's stored
  // user); false with an empty password when the library or a read fails. A password longer than
  // the first buffer is read again at the size the library names.
  bool GetUserPassword(const char16_t* printerName, const char16_t* userName, std::u16string& password) const;

 private:
  std::u16string path_;
  platform::Library library_;
  AuthenticateApiTable table_{};
};

}  // namespace rollout
