#pragma once

// The codec library, bound by name once at start: its module and the eight functions the library
// does all its text work with. Every buffer the codec hands over is freed with its QelCodecFree as
// soon as it is copied.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/module.h"
#include "platform/types.h"
#include "tavcodec/tavcodec.h"
#include "trace_log.h"

namespace xwire {

class CodecBinding {
 public:
  // Loads "tavcodec.dll" from `folder`, else by its plain name, and binds the functions. On
  // failure logs a System Error line (with "tavcodec.dll" or the missing function's name), sets
  // the last error and returns false.
  bool Bind(const std::filesystem::path& folder, TraceLog& log);
  void Unbind() { *this = CodecBinding(); }
  bool IsBound() const { return static_cast<bool>(codec_); }

  // Each throws CodecFailure with the function's name when the codec fails.
  std::string MBCSToUTF8(std::string_view text) const;
  std::string UTF8ToMBCS(std::string_view text) const;
  std::string XMLEncode(std::string_view text) const;
  std::string URLEncode(std::string_view text) const;
  std::string Base64Encode(std::string_view bytes) const;
  // The 64 hexadecimal digits of a password scrambled with the date key text.
  std::string PasswordEncryptWithDate(std::string_view password, std::string_view dateKey) const;

 private:
  std::string TakeOutput(int result, char* output, DWORD length, const char* function) const;

  platform::Library codec_;
  // Bound with the others, as the start-up requires, though replies decode their references
  // themselves (to UTF-8, which the codec's decoder does not give).
  PFN_QelXMLDecode xmlDecode_ = nullptr;
  PFN_QelXMLEncode xmlEncode_ = nullptr;
  PFN_QelURLEncode urlEncode_ = nullptr;
  PFN_QelBase64Encode base64Encode_ = nullptr;
  PFN_QelPasswordEncryptWithDateA passwordEncryptWithDate_ = nullptr;
  PFN_QelUTF8ToMBCS utf8ToMbcs_ = nullptr;
  PFN_QelMBCSToUTF8 mbcsToUtf8_ = nullptr;
  PFN_QelCodecFree codecFree_ = nullptr;
};

}  // namespace xwire
