/*
 * Checks, scrambles and unscrambles passwords through functions looked up by name in the codec
 * library, which the constructor loads. The functions are bound again for each call, and one that
 * cannot be bound gives false or an empty optional. Encrypting and decrypting differ only in the
 * function they hand to Run.
 */
#include "user_codec.h"

#include "tavcodec/tavcodec.h"

namespace ugate {

CUserAuthenCodec::CUserAuthenCodec() : codec_(platform::Library::Load("tavcodec.dll")) {}

bool CUserAuthenCodec::IsValidPassword(std::u16string_view password) const {
  const auto isValid = codec_.Bind<PFN_QelIsValidPasswordW>("QelIsValidPasswordW");
  return isValid && isValid(password.data(), static_cast<DWORD>(password.size())) == QELCODEC_SUCCESS;
}

std::optional<std::u16string> CUserAuthenCodec::EncryptPassword(std::u16string_view password,
                                                                std::u16string_view key) const {
  return Run(codec_.Bind<PFN_QelPasswordEncryptWithStringW>("QelPasswordEncryptWithStringW"), password, key);
}

std::optional<std::u16string> CUserAuthenCodec::DecryptPassword(std::u16string_view scrambled,
                                                                std::u16string_view key) const {
  return Run(codec_.Bind<PFN_QelPasswordDecryptWithStringW>("QelPasswordDecryptWithStringW"), scrambled, key);
}

template <class Crypt>
std::optional<std::u16string> CUserAuthenCodec::Run(Crypt crypt, std::u16string_view input,
                                                    std::u16string_view key) const {
  // Bound before the crypt call, so that no output is produced that could not be given back.
  const auto release = codec_.Bind<PFN_QelCodecFree>("QelCodecFree");
  if (!crypt || !release) return std::nullopt;
  WCHAR* output = nullptr;
  DWORD length = 0;
  const int result = crypt(input.data(), static_cast<DWORD>(input.size()), key.data(), static_cast<DWORD>(key.size()),
                           &output, &length);
  std::optional<std::u16string> text;
  if (result == QELCODEC_SUCCESS && output) text.emplace(output, length);
  // Freed by the codec's own function even when the call failed, and only after the text was
  // copied.
  if (output) release(output);
  return text;
}

}  // namespace ugate
