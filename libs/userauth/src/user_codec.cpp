#include "user_codec.h"

#include "platform/module.h"

namespace ugate {

CUserAuthenCodec::CUserAuthenCodec() {
  codecModule_ = platform::LoadLibraryFrom(platform::CurrentModulePath().parent_path(), "tavcodec.dll");
}

CUserAuthenCodec::~CUserAuthenCodec() {
  if (codecModule_) FreeLibrary(codecModule_);
}

bool CUserAuthenCodec::IsValidPassword(std::u16string_view password) const {
  using IsValid = int (*)(const WCHAR*, DWORD);
  if (!codecModule_) return false;
  auto* isValid = reinterpret_cast<IsValid>(GetProcAddress(codecModule_, "QelIsValidPasswordW"));
  return isValid && isValid(password.data(), static_cast<DWORD>(password.size())) == 0;
}

std::optional<std::u16string> CUserAuthenCodec::EncryptPassword(std::u16string_view password,
                                                                std::u16string_view key) const {
  return Run("QelPasswordEncryptWithStringW", password, key);
}

std::optional<std::u16string> CUserAuthenCodec::DecryptPassword(std::u16string_view scrambled,
                                                                std::u16string_view key) const {
  return Run("QelPasswordDecryptWithStringW", scrambled, key);
}

std::optional<std::u16string> CUserAuthenCodec::Run(const char* function, std::u16string_view input,
                                                    std::u16string_view key) const {
  using Free = void (*)(void*);
  if (!codecModule_) return std::nullopt;
  auto* crypt = reinterpret_cast<Crypt>(GetProcAddress(codecModule_, function));
  auto* release = reinterpret_cast<Free>(GetProcAddress(codecModule_, "QelCodecFree"));
  if (!crypt || !release) return std::nullopt;
  WCHAR* output = nullptr;
  DWORD length = 0;
  const int result = crypt(input.data(), static_cast<DWORD>(input.size()), key.data(), static_cast<DWORD>(key.size()),
                           &output, &length);
  std::optional<std::u16string> text;
  if (result == 0 && output) text.emplace(output, length);
  if (output) release(output);
  return text;
}

}  // namespace ugate
