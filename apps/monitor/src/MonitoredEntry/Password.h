#pragma once

// A device password as the monitor keeps it: only encrypted, in memory and in data.dat, and
// decrypted where it is needed. The bytes are the codec library's MD5/RC4 encryption of the
// text's UTF-16LE code units under the stored-password key (ConfigSnapshot::StoredPasswordKey).
// The codec's failures become exceptions: std::bad_alloc for out of memory, bramble::fatal_error
// otherwise. The plain text is never logged or stored.
#include <cstdint>
#include <string>
#include <vector>

namespace Watchpost::MonitoredEntry {

using PasswordBytes = std::vector<std::uint8_t>;

struct PasswordCodec {
  static PasswordBytes Encrypt(const std::u16string& text);
  static std::u16string Decrypt(const PasswordBytes& bytes);
};

class Password {
 public:
  Password() = default;
  explicit Password(const std::u16string& text) : data_(PasswordCodec::Encrypt(text)) {}

  std::u16string ToString() const { return PasswordCodec::Decrypt(data_); }
  // The decrypted text is ASCII and shorter than 29 characters.
  bool IsValid() const;

  const PasswordBytes& GetData() const { return data_; }
  void SetData(PasswordBytes data) { data_ = std::move(data); }

  bool operator==(const Password&) const = default;

 private:
  PasswordBytes data_;
};

}  // namespace Watchpost::MonitoredEntry
