// SetupCopyOEMInfA over the platform's INF store. Paths are in the ANSI code page.
#include <cstring>

#include "export_failure.h"
#include "platform/error.h"
#include "platform/export.h"
#include "platform/export_guard.h"
#include "platform/inf_store.h"
#include "platform/text.h"

SUITE_EXPORT BOOL SetupCopyOEMInfA(LPCSTR sourceInfFileName, LPCSTR /*mediaLocation*/, DWORD /*mediaType*/,
                                   DWORD copyStyle, LPSTR destination, DWORD destinationSize, LPDWORD requiredSize,
                                   LPSTR* destinationComponent) {
  return platform::GuardExport(
      [&]() -> BOOL {
        // The buffer and its size must come together: null with 0 asks for no name, while null
        // with a size, or a buffer of size 0, is refused before anything is stored.
        if (!sourceInfFileName || !*sourceInfFileName || (destination == nullptr) != (destinationSize == 0)) {
          platform::SetLastError(ERROR_INVALID_PARAMETER);
          return FALSE;
        }
        std::filesystem::path stored;
        const DWORD error =
            platform::StoreOemInf(platform::WideToUtf8(platform::AnsiToWide(sourceInfFileName)), copyStyle, stored);
        // The store can name a file and report an error too, as when the INF is already there, so
        // the name is handed back before `error` is looked at.
        if (!stored.empty()) {
          const std::string name = platform::WideToAnsi(platform::Utf8ToWide(stored.string()));
          if (requiredSize) *requiredSize = static_cast<DWORD>(name.size() + 1);
          if (destination) {
            // StoreOemInf has already run here, so this failure concerns only the returned name.
            if (name.size() + 1 > destinationSize) {
              platform::SetLastError(ERROR_INSUFFICIENT_BUFFER);
              return FALSE;
            }
            std::memcpy(destination, name.c_str(), name.size() + 1);
            // Points into the caller's own buffer: for "/inf/oem0.inf" the last slash is at 4, so
            // the component starts at 5.
            if (destinationComponent) *destinationComponent = destination + name.rfind('/') + 1;
          }
        }
        platform::SetLastError(error);
        return error == 0;
      },
      setupapi::Failed);
}
