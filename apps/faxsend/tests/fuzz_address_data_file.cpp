// The address data file's reader on any bytes: decrypted and read up to the first damage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "telesend/address_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  telesend::SendSettings settings;
  telesend::ReadArchive(bytes, settings);
  std::string decrypted = bytes;
  telesend::DecryptData(decrypted, u"%K47ola85?bin61Qrs%");
  telesend::ReadArchive(decrypted, settings);
  return 0;
}
