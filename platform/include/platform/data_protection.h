#pragma once

// The per-user data protection: a secret sealed with a key only its user holds, for settings
// that keep a password. The key is 32 random bytes in "<root>/protect/<user SID>.key" (mode 0600
// in a 0700 folder), made on first use; the blob is sealed with AES-256-GCM under it, the user's
// SID and the optional entropy bound in as associated data. A blob of another user (another key),
// with other entropy, or damaged in any byte does not unprotect (ERROR_INVALID_DATA). A key file
// that is not 32 bytes, not the user's own or a link is refused (ERROR_INVALID_DATA), never
// replaced: what it sealed would be lost.
//
// Blob: "SDP1", a 12-byte nonce, the sealed (description length (4 bytes, little-endian, in
// UTF-16 units), description, data), a 16-byte tag. Output and description are allocated by the
// call and released with LocalFree.
#include "platform/export.h"
#include "platform/types.h"

using HLOCAL = HANDLE;

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using CRYPT_INTEGER_BLOB = DATA_BLOB;

// Accepted and ignored: there is no user interface and every blob is the user's own.
inline constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;

namespace platform {

PLATFORM_API BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, void* reserved,
                                   void* prompt, DWORD flags, DATA_BLOB* dataOut);
// `description` may be null; when not, it receives the description given at protection.
PLATFORM_API BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, void* reserved,
                                     void* prompt, DWORD flags, DATA_BLOB* dataOut);
// Frees what the calls above allocated; answers null.
PLATFORM_API HLOCAL LocalFree(HLOCAL memory);

}  // namespace platform

using platform::CryptProtectData;
using platform::CryptUnprotectData;
using platform::LocalFree;
