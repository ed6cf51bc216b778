#pragma once

// Movable global memory: blocks handed between modules by handle (TWAIN containers, clipboard-style
// buffers). The module that receives a handle frees it, whichever module allocated it, so the
// blocks live in the platform library. A handle that is not a live block is refused (0, null or
// the handle back) with ERROR_INVALID_HANDLE, never dereferenced.
#include "platform/export.h"
#include "platform/types.h"

using HGLOBAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

namespace platform {

// A new block of `bytes` (0 is allowed), zeroed with GMEM_ZEROINIT; nullptr with
// ERROR_NOT_ENOUGH_MEMORY. A fixed block (no GMEM_MOVEABLE) has its address as its handle.
PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes; each lock counts, GlobalUnlock gives it back (FALSE once no lock is held).
PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a handle that is not a live block.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);
// Frees the block: nullptr on success, the handle back on failure.
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace platform

using platform::GlobalAlloc;
using platform::GlobalFree;
using platform::GlobalLock;
using platform::GlobalSize;
using platform::GlobalUnlock;
