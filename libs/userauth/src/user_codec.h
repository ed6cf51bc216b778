#pragma once

// CUserAuthenCodec: the codec library bound for one operation, for the stored password of a queue
// (scrambled with the user name as key text).
#include <optional>
#include <string>
#include <string_view>

#include "platform/module.h"
#include "platform/types.h"

namespace ugate {

class CUserAuthenCodec {
 public:
  // Loads "tavcodec.dll" from the library's folder, else by plain name.
  CUserAuthenCodec();

  bool Usable() const { return static_cast<bool>(codec_); }
  // Whether the codec can scramble `password` (at most 32 ASCII characters).
  bool IsValidPassword(std::u16string_view password) const;
  // The scrambled text, or nothing when the codec refuses.
  std::optional<std::u16string> EncryptPassword(std::u16string_view password, std::u16string_view key) const;
  std::optional<std::u16string> DecryptPassword(std::u16string_view scrambled, std::u16string_view key) const;

 private:
  template <class Crypt>
  std::optional<std::u16string> Run(Crypt crypt, std::u16string_view input, std::u16string_view key) const;

  platform::Library codec_;
};

}  // namespace ugate
