/*
 * Loads the codec library, looks up its functions by name and wraps them as methods that take
 * string views and return strings. Bind must succeed before a wrapper is called, since the
 * wrappers call through the stored pointers without testing them. Each wrapper passes pointer and
 * length to the codec, then gives result, block and length to TakeOutput, which copies the text,
 * frees the block and turns a non-zero result into an exception.
 */
#include "codec_binding.h"

#include <limits>

#include "platform/error.h"
#include "platform/module.h"
#include "xwire_error.h"

namespace xwire {
namespace {

constexpr char kModule[] = "HttpXmlApp";
constexpr char kCodecLibrary[] = "tavcodec.dll";

DWORD Length(std::string_view text) {
  // The cast alone would drop the high bits: a text of 4294967297 bytes would be passed as length
  // 1.
  if (text.size() > std::numeric_limits<DWORD>::max()) throw Failure(kErrorOutOfMemory, "text too long");
  return static_cast<DWORD>(text.size());
}

}  // namespace

bool CodecBinding::Bind(const std::filesystem::path& folder, TraceLog& log) {
  Unbind();
  // The library's own folder first, then the system's search order.
  platform::Library codec = platform::Library::LoadFrom(folder, kCodecLibrary);
  if (!codec) {
    const DWORD code = GetLastError();
    log.SystemError(kModule, __LINE__, code ? code : ERROR_MOD_NOT_FOUND, kCodecLibrary);
    // Set again after logging, which may itself change the last error. A code of 0 is replaced so
    // that a failed load does not read as success.
    SetLastError(code ? code : ERROR_MOD_NOT_FOUND);
    return false;
  }
  const char* missing = nullptr;
  const auto bind = [&](const char* name, auto& function) {
    // After the first miss the remaining lookups are skipped, so the log names the first missing
    // function.
    if (!missing && !codec.Bind(name, function)) missing = name;
  };
  bind("QelXMLDecode", xmlDecode_);
  bind("QelXMLEncode", xmlEncode_);
  bind("QelURLEncode", urlEncode_);
  bind("QelBase64Encode", base64Encode_);
  bind("QelPasswordEncryptWithDateA", passwordEncryptWithDate_);
  bind("QelUTF8ToMBCS", utf8ToMbcs_);
  bind("QelMBCSToUTF8", mbcsToUtf8_);
  bind("QelCodecFree", codecFree_);
  if (missing) {
    log.SystemError(kModule, __LINE__, ERROR_PROC_NOT_FOUND, missing);
    // Clears the pointers already filled in, so that no half-bound state remains. The last error
    // is set afterwards, so the clean-up cannot overwrite it.
    Unbind();
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  // Stored last, so IsBound turns true only once all the functions are found.
  codec_ = std::move(codec);
  return true;
}

std::string CodecBinding::TakeOutput(int result, char* output, DWORD length, const char* function) const {
  // The codec hands over a block only on success; an empty input gives none.
  std::string text;
  if (result == 0 && output) {
    try {
      text.assign(output, length);
    } catch (...) {
      // The copy can run out of memory; the block is freed before the exception goes on, or it
      // would leak.
      codecFree_(output);
      throw;
    }
  }
  if (output) codecFree_(output);
  if (result != 0) throw CodecFailure(function);
  return text;
}

std::string CodecBinding::MBCSToUTF8(std::string_view text) const {
  // Starting from null and 0 lets a successful call that hands over no block come out as an empty
  // string.
  char* output = nullptr;
  DWORD length = 0;
  const int result = mbcsToUtf8_(text.data(), Length(text), &output, &length);
  return TakeOutput(result, output, length, "QelMBCSToUTF8");
}

std::string CodecBinding::UTF8ToMBCS(std::string_view text) const {
  char* output = nullptr;
  DWORD length = 0;
  const int result = utf8ToMbcs_(text.data(), Length(text), &output, &length);
  return TakeOutput(result, output, length, "QelUTF8ToMBCS");
}

std::string CodecBinding::XMLEncode(std::string_view text) const {
  char* output = nullptr;
  DWORD length = 0;
  const int result = xmlEncode_(text.data(), Length(text), &output, &length);
  return TakeOutput(result, output, length, "QelXMLEncode");
}

std::string CodecBinding::URLEncode(std::string_view text) const {
  char* output = nullptr;
  DWORD length = 0;
  const int result = urlEncode_(text.data(), Length(text), &output, &length);
  return TakeOutput(result, output, length, "QelURLEncode");
}

std::string CodecBinding::Base64Encode(std::string_view bytes) const {
  char* output = nullptr;
  DWORD length = 0;
  const int result = base64Encode_(bytes.data(), Length(bytes), &output, &length);
  return TakeOutput(result, output, length, "QelBase64Encode");
}

std::string CodecBinding::PasswordEncryptWithDate(std::string_view password, std::string_view dateKey) const {
  char* output = nullptr;
  DWORD length = 0;
  // Password and key each go with their own length, as a string view need not end in a zero byte.
  const int result =
      passwordEncryptWithDate_(password.data(), Length(password), dateKey.data(), Length(dateKey), &output, &length);
  return TakeOutput(result, output, length, "QelPasswordEncryptWithDate");
}

}  // namespace xwire
