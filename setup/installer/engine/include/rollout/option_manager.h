#pragma once

// The optional programs the media carries besides the catalogue's modules, each with an installer
// ready to start from the top menu.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/types.h"

namespace rollout {

struct OptionCatalogueEntry {
  int id;
  DWORD nameId;
  DWORD descriptionId;
  const char16_t* key;
};

namespace OptionCatalogue {
inline constexpr int kCount = 1;
const OptionCatalogueEntry* Rows();
}  // namespace OptionCatalogue

// Messages of the option button.
inline constexpr DWORD kOptionAlreadyRunningId = 40172;  // "Setup Already Running"
inline constexpr DWORD kOptionCannotLaunchId = 40173;    // "Can't launch setup program."

// The installer of an option: a setup program, or a package run through msiexec.
class OptionInstaller {
 public:
  virtual ~OptionInstaller() = default;
  virtual HRESULT Open(const char16_t* path) = 0;
  virtual void Close() = 0;
  virtual int Run() = 0;
  virtual bool IsRunning() const = 0;
};

// What the option manager asks of the media.
class OptionMedia {
 public:
  virtual ~OptionMedia() = default;
  // The option folder of `key`, ending in a separator; empty when the media has none.
  virtual std::u16string GetOptionFolder(const std::u16string& key) = 0;
  // The name of the first entry of `folder` matching `pattern`; empty when none.
  virtual std::u16string FindFirstFileName(const std::u16string& folder, const std::u16string& pattern) = 0;
};

class COptionManager {
 public:
  struct DATA {
    const OptionCatalogueEntry* entry = nullptr;
    std::unique_ptr<OptionInstaller> installer;
  };
  // Makes the installer of a setup program, or of a package when `package`.
  using InstallerFactory = std::function<std::unique_ptr<OptionInstaller>(bool package)>;

  COptionManager(OptionMedia& media, InstallerFactory makeInstaller)
      : media_(media), makeInstaller_(std::move(makeInstaller)) {}
  ~COptionManager() { Clear(); }
  COptionManager(const COptionManager&) = delete;
  COptionManager& operator=(const COptionManager&) = delete;

  // Rebuilds the list from the media's option folders.
  void Build();
  const std::vector<DATA>& Options() const { return options_; }
  bool IsEmpty() const { return options_.empty(); }

 private:
  void Clear();

  OptionMedia& media_;
  InstallerFactory makeInstaller_;
  std::vector<DATA> options_;
};

}  // namespace rollout
