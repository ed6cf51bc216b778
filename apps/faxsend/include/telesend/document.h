#pragma once

// CTelesendDoc: where the saved send settings of this user and print queue live, and their
// reading and writing. The path is fixed when the document is made; the file is read once at the
// view's first update and written only on Save Setting.
#include <filesystem>
#include <optional>
#include <string>

#include "telesend/address_data_file.h"

namespace telesend {

class CTelesendDoc {
 public:
  // `programFile`: the running program (its folder holds qx71xfax.ini with the passphrase);
  // `driverName`: the print queue (/dn=). Builds the path under the user's local application data
  // folder and makes its folders; a queue, user or GUID that is no plain name, or a passphrase
  // setting that is not 19 printable ASCII characters, leaves the document without a file (logged).
  CTelesendDoc(const std::filesystem::path& programFile, const std::u16string& driverName);

  // The file, or nullopt when the document has none.
  const std::optional<std::filesystem::path>& Path() const { return path_; }

  // Reads the file into `settings` (values up to a damage stay read); false when there is no file,
  // it cannot be read or is damaged. Logged, never shown.
  bool ReadData(SendSettings& settings) const;
  // Writes `settings` as the whole new file; false (the old file kept) on any failure.
  bool WriteData(const SendSettings& settings) const;

 private:
  std::optional<std::filesystem::path> path_;
  std::u16string passphrase_;
};

// The passphrase setting: [AddressDataFile] Passphrase of qx71xfax.ini beside the program,
// kDefaultPassphrase when it is not set; nullopt when it is set to anything but 19 printable ASCII
// characters.
std::optional<std::u16string> ReadPassphraseSetting(const std::filesystem::path& programFile);

// The name of the user the process runs as; empty when it cannot be read.
std::u16string ProcessUserName();

}  // namespace telesend
