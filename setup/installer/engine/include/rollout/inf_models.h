#pragma once

// The model names of a driver package's INF files and each model's USB hardware identifier, read
// from the models section that the INF's Manufacturer line decorates for the running Windows.
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/inf_file.h"
#include "rollout/os_code.h"

namespace rollout {

// The running Windows as a models section decoration: platform "NT" or empty, architecture
// "x86", "amd64", "ia64" or empty, version "major.minor".
struct InfDecoration {
  std::string platform;
  std::string architecture;
  std::string version;
};

// Splits an item of the Manufacturer line after the first (case-sensitive searches).
InfDecoration ParseInfDecoration(const std::string& item);
// The running system as the version service plays it; false when the version cannot be read.
bool RunningInfDecoration(InfDecoration& running);

class InfFile {
 public:
  InfFile() = default;
  InfFile(const InfFile&) = delete;
  InfFile& operator=(const InfFile&) = delete;
  ~InfFile() { Close(); }

  // Opens `file` as an INF of `setupClass` ("Printer" or "Image"), closing a previous one first.
  // E_POINTER without a file, E_HANDLE when it cannot be read or is of another class.
  HRESULT Open(const char* file, const char* setupClass);
  void Close();
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }

  // The fields after the key of the first Manufacturer line, joined by commas.
  std::string GetManufacturerText() const;
  // The models section that fits the running system; empty without a Manufacturer line.
  std::string GetModelsSection() const;
  // The same for a given running system (a null one for an unreadable version).
  std::string GetModelsSection(const InfDecoration* running) const;
  // Appends each non-empty model key of the models section not yet among `names`.
  int GetModelNames(std::vector<std::string>& names) const;
  // The "USBPRINT\" (else "USB\") identifier of `model`'s line; empty when none.
  std::string GetHardwareId(const std::string& model) const;

 private:
  std::string path_;
  platform::InfFile inf_;
  bool open_ = false;
};

// The INF of a package on the media: (catalogue key, setup class, subfolder or null) to its path,
// empty when there is none.
using InfFinder = std::function<std::string(const std::string& key, const char* setupClass, const char* subfolder)>;

// What GetInfModels needs of a catalogue row.
struct InfModuleRow {
  int id = 0;
  unsigned kind = 0;
  std::string key;
  const char* subkey = nullptr;
};

// Appends the model names of the module's printer or fax INF and (except on NT 6 servers) of its
// scanner INF; with `hardwareIds`, each appended name's identifier at the same position. Returns
// how many names it appended.
int AppendInfModels(const InfModuleRow& row, const InfFinder& find, DWORD osCode, std::vector<std::string>& names,
                    std::vector<std::string>* hardwareIds);

}  // namespace rollout
