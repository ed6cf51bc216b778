// The job digest: the codec library's string-keyed password scramble of the job user's password,
// keyed by the byte length of the job's first data block in decimal.
#include <cstdio>
#include <cstring>
#include <string>

#include "debug_log.h"
#include "pjl_context.h"
#include "platform/module.h"
#include "platform/text.h"

namespace {

using EncryptWithString = int (*)(const char*, DWORD, const char*, DWORD, char**, DWORD*);
using CodecFree = void (*)(void*);

const char* ResultName(int code) {
  switch (code) {
    case 0:
      return "QELCODEC_SUCCESS";
    case 1:
      return "QELCODEC_ERROR_ALLOCATE_FAILURE";
    case 30:
    case 31:
    case 32:
      return "QELCODEC_ERROR_INVALID_PASSWORD";
    case 100:
      return "QELCODEC_ERROR_MD5_CRYPT_FAILURE";
    case 999:
      return "QELCODEC_ERROR";
    default:
      return "unknown";
  }
}

}  // namespace

using namespace pjlkit;

SUITE_EXPORT BOOL GetDigestA2(char* out, DWORD size, DWORD dataLength) {
  if (out == nullptr || size == 0) return FALSE;
  const pjlkit::PjlContext* context = Context();
  // The password in the ANSI code page, at most 64 bytes.
  std::string password = context != nullptr ? platform::WideToAnsi(context->userPassword) : std::string();
  if (password.size() > 64) password.resize(64);
  const std::string key = std::to_string(dataLength);

  HMODULE codec = LoadLibraryMyF(u"tavcodec.dll");
  if (codec == nullptr) {
    debuglog::Line("GetDigestA2: tavcodec.dll cannot be loaded\n");
    return FALSE;
  }
  auto encrypt = reinterpret_cast<EncryptWithString>(GetProcAddress(codec, "QelPasswordEncryptWithStringA"));
  auto release = reinterpret_cast<CodecFree>(GetProcAddress(codec, "QelCodecFree"));
  if (encrypt == nullptr || release == nullptr) {
    debuglog::Line("GetDigestA2: the codec library lacks its exports\n");
    FreeLibrary(codec);
    return TRUE;
  }
  char* result = nullptr;
  DWORD resultLength = 0;
  const int code = encrypt(password.data(), static_cast<DWORD>(password.size()), key.data(),
                           static_cast<DWORD>(key.size()), &result, &resultLength);
  debuglog::Line("GetDigestA2: password %s, key %s: %s\n", debuglog::kPasswordMask, key.c_str(), ResultName(code));
  if (code == 0 && result != nullptr) {
    const std::size_t n = std::min<std::size_t>(resultLength, size - 1);  // room for the terminator
    std::memcpy(out, result, n);
    out[n] = '\0';
  }
  release(result);
  FreeLibrary(codec);
  return TRUE;
}

SUITE_EXPORT BOOL GetDigest2(WCHAR* out, DWORD characters, DWORD dataLength) {
  if (out == nullptr || characters == 0 || dataLength < 2) return FALSE;
  char narrow[65] = {};
  const BOOL ok = GetDigestA2(narrow, sizeof narrow, dataLength);
  const std::u16string wide = platform::AnsiToWide(narrow);
  const std::size_t n = std::min<std::size_t>(wide.size(), characters - 1);
  std::memcpy(out, wide.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return ok;
}
