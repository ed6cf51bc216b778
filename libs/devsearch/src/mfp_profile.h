#pragma once

// CMfpProfile: access to Findhawk.ini. Every read and write holds the file's named lock, which
// serialises all processes that use the file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "findhawk_settings.h"
#include "mfp_addr.h"

class CMfpProfile {
 public:
  explicit CMfpProfile(std::filesystem::path filePath);
  virtual ~CMfpProfile();

  const std::filesystem::path& FilePath() const { return filePath_; }

  // Reads the four settings, normalised; writes all four back when any was replaced.
  FindhawkSettings LoadSettings();
  void SaveSettings(const FindhawkSettings& settings);

  // The detected devices in index order.
  std::vector<CMfpAddr> ReadResults();
  // The stored last choice: the first detected device marked as chosen, else the typed address
  // with ports 80 and 443; nothing when neither is stored.
  std::optional<CMfpAddr> GetSelected();
  // Stores the user's choice (1 to 15 characters): marks the detected device with that IPv4
  // address, or keeps the text as the typed address.
  void SetSelected(const std::u16string& address);

 private:
  struct Entry {
    CMfpAddr address;
    unsigned status;
  };
  class Lock;

  std::vector<Entry> ReadEntries() const;
  void Write(const std::u16string& section, const char16_t* key, const char16_t* value) const;

  std::filesystem::path filePath_;
  std::u16string widePath_;
  std::string lockName_;
};
