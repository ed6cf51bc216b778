#pragma once

// Activation contexts, kept as handles without effect: a module's manifest changes nothing here,
// but code written against the Windows calls creates, passes and releases its handle as there.
#include "platform/export.h"
#include "platform/types.h"

struct ACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  WORD wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
};

inline constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
inline const HANDLE INVALID_ACTCTX_HANDLE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

namespace platform {

// A new handle; INVALID_ACTCTX_HANDLE with ERROR_INVALID_PARAMETER without a record or source.
PLATFORM_API HANDLE CreateActCtxW(const ACTCTXW* context);
// Releases a handle CreateActCtxW gave; other values are ignored.
PLATFORM_API void ReleaseActCtx(HANDLE context);

}  // namespace platform

using platform::CreateActCtxW;
using platform::ReleaseActCtx;
