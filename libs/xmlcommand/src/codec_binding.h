#pragma once

// The codec library, bound by name once at start: its module and the eight functions the library
// does all its text work with. Every buffer the codec hands over is freed with its QelCodecFree as
// soon as it is copied.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "trace_log.h"

namespace xwire {

class CodecBinding {
 public:
  CodecBinding() = default;
  CodecBinding(const CodecBinding&) = delete;
  CodecBinding& operator=(const CodecBinding&) = delete;
  ~CodecBinding() { Unbind(); }

  // Loads "tavcodec.dll" from `folder`, else by its plain name, and binds the functions. On
  // failure logs a System Error line (with "tavcodec.dll" or the missing function's name), sets
  // the last error and returns false.
  bool Bind(const std::filesystem::path& folder, TraceLog& log);
  void Unbind();
  bool IsBound() const { return module_ != nullptr; }

  // Each throws CodecFailure with the function's name when the codec fails.
  std::string MBCSToUTF8(std::string_view text) const;
  std::string UTF8ToMBCS(std::string_view text) const;
  std::string XMLEncode(std::string_view text) const;
  std::string XMLDecode(std::string_view text) const;
  std::string URLEncode(std::string_view text) const;
  std::string Base64Encode(std::string_view bytes) const;
  // The 64 hexadecimal digits of a password scrambled with the date key text.
  std::string PasswordEncryptWithDate(std::string_view password, std::string_view dateKey) const;

 private:
  using TextFunction = int (*)(const char*, DWORD, char**, DWORD*);
  using BytesFunction = int (*)(const void*, DWORD, char**, DWORD*);
  using PasswordFunction = int (*)(const char*, DWORD, const char*, DWORD, char**, DWORD*);
  using FreeFunction = void (*)(void*);

  std::string TakeOutput(int result, char* output, DWORD length, const char* function) const;

  void* module_ = nullptr;
  TextFunction xmlDecode_ = nullptr;
  BytesFunction xmlEncode_ = nullptr;
  BytesFunction urlEncode_ = nullptr;
  BytesFunction base64Encode_ = nullptr;
  PasswordFunction passwordEncryptWithDate_ = nullptr;
  TextFunction utf8ToMbcs_ = nullptr;
  TextFunction mbcsToUtf8_ = nullptr;
  FreeFunction codecFree_ = nullptr;
};

}  // namespace xwire
