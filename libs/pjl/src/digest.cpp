// The job digest: the codec library's string-keyed password scramble of the job user's password,
// keyed by the byte length of the job's first data block in decimal.
#include <cstdio>
#include <cstring>
#include <string>

#include "debug_log.h"
#include "export_guard.h"
#include "pjl_context.h"
#include "platform/module.h"
#include "platform/text.h"
#include "tavcodec/tavcodec.h"

namespace {

// Encrypts the job user's password into the digest in two layers. GetDigestA2 takes the password
// from the PJL context, binds the codec's functions at run time and copies the result out as
// narrow text; GetDigest2 calls it and widens the answer. The context must still be open at the
// call, since without one an empty password is encrypted, which is why TerminateImage asks for the
// digest before EndPjlCmd.
const char* ResultName(int code) {
  switch (code) {
    case QELCODEC_SUCCESS:
      return "QELCODEC_SUCCESS";
    case QELCODEC_ERROR_ALLOCATE_FAILURE:
      return "QELCODEC_ERROR_ALLOCATE_FAILURE";
    case QELCODEC_ERROR_INVALID_PASSWORD:
    case QELCODEC_ERROR_PASSWORD_TOO_LONG:
    case QELCODEC_ERROR_PASSWORD_NOT_ASCII:
      return "QELCODEC_ERROR_INVALID_PASSWORD";
    case QELCODEC_ERROR_MD5_CRYPT_FAILURE:
      return "QELCODEC_ERROR_MD5_CRYPT_FAILURE";
    case QELCODEC_ERROR:
      return "QELCODEC_ERROR";
    default:
      return "unknown";
  }
}

}  // namespace

using namespace pjlkit;

SUITE_EXPORT BOOL GetDigestA2(char* out, DWORD size, DWORD dataLength) {
  return Guarded("GetDigestA2", FALSE, [&]() -> BOOL {
    if (out == nullptr || size == 0) return FALSE;
    const pjlkit::PjlContext* context = Context();
    // The password in the ANSI code page, at most 64 bytes.
    std::string password = context != nullptr ? platform::WideToAnsi(context->userPassword) : std::string();
    if (password.size() > 64) password.resize(64);
    // The key is the number's text, not its binary form: a data length of 4096 gives the four
    // bytes "4096".
    const std::string key = std::to_string(dataLength);

    const platform::Library codec(LoadLibraryMyF(u"tavcodec.dll"));
    if (!codec) {
      debuglog::Line("GetDigestA2: tavcodec.dll cannot be loaded\n");
      return FALSE;
    }
    const auto encrypt = codec.Bind<PFN_QelPasswordEncryptWithStringA>("QelPasswordEncryptWithStringA");
    const auto release = codec.Bind<PFN_QelCodecFree>("QelCodecFree");
    if (encrypt == nullptr || release == nullptr) {
      debuglog::Line("GetDigestA2: the codec library lacks its exports\n");
      return TRUE;
    }
    char* result = nullptr;
    DWORD resultLength = 0;
    const int code = encrypt(password.data(), static_cast<DWORD>(password.size()), key.data(),
                             static_cast<DWORD>(key.size()), &result, &resultLength);
    // The log gets the fixed mask in place of the password, while the key and the result's name
    // are written as they are.
    debuglog::Line("GetDigestA2: password %s, key %s: %s\n", debuglog::kPasswordMask, key.c_str(), ResultName(code));
    if (code == QELCODEC_SUCCESS && result != nullptr) {
      // A result too long for the buffer is cut: with size 65 and a result of 100 bytes, 64 are
      // copied and out[64] takes the terminator.
      const std::size_t n = std::min<std::size_t>(resultLength, size - 1);  // room for the terminator
      std::memcpy(out, result, n);
      out[n] = '\0';
    }
    release(result);
    return TRUE;
  });
}

SUITE_EXPORT BOOL GetDigest2(WCHAR* out, DWORD characters, DWORD dataLength) {
  return Guarded("GetDigest2", FALSE, [&]() -> BOOL {
    // TerminateImage passes 0 when no first data block was recorded; the call then fails here and
    // leaves out untouched.
    if (out == nullptr || characters == 0 || dataLength < 2) return FALSE;
    // Zeroed because GetDigestA2 can return without writing to it; the widened text is then empty.
    char narrow[65] = {};
    const BOOL ok = GetDigestA2(narrow, sizeof narrow, dataLength);
    const std::u16string wide = platform::AnsiToWide(narrow);
    const std::size_t n = std::min<std::size_t>(wide.size(), characters - 1);
    std::memcpy(out, wide.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return ok;
  });
}
