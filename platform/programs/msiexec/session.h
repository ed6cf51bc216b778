#pragma once

// One installation or removal of a package: the properties, the states of its features and
// components, and the InstallExecuteSequence run in sequence order with each action's condition.
// A failing action rolls back what the run changed.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "journal.h"
#include "log.h"
#include "package.h"
#include "platform/installed_products.h"
#include "platform/types.h"
#include "scope.h"

namespace msiexec {

inline constexpr DWORD kInstallFailure = 1603;
inline constexpr DWORD kRestartNeeded = 3010;

class Session : public Scope {
 public:
  // `properties` are the package's with the command line's over them; `installed` the product as
  // the store holds it, when it does. REMOVE=ALL makes the run a removal.
  Session(Package package, std::filesystem::path packagePath, std::map<std::u16string, std::u16string> properties,
          std::optional<platform::InstalledProduct> installed, Log& log);

  // Runs the sequence and records the product (or forgets it after a removal): 0, 3010 when a
  // restart is due, 1603 after a failure (rolled back).
  DWORD Run();

  std::u16string Property(std::u16string_view name) const override;
  std::optional<int> ComponentInstalled(std::u16string_view name) const override;
  std::optional<int> ComponentAction(std::u16string_view name) const override;
  std::optional<int> FeatureInstalled(std::u16string_view name) const override;
  std::optional<int> FeatureAction(std::u16string_view name) const override;
  std::u16string FilePath(std::u16string_view file) const override;
  std::u16string ComponentFolder(std::u16string_view component) const override;

 private:
  bool Removing() const;
  std::vector<Row> Sequence() const;
  // The actions in order, then the product recorded or forgotten; false after a failure.
  bool RunSequence();
  bool RunAction(const std::u16string& action);
  bool Fail(const std::string& why);

  // Costing: target folders (each also a property) and the feature and component states.
  bool Cost();
  bool ChooseFeatures();

  // Standard actions.
  bool InstallFiles();
  bool RemoveFiles(bool shortcuts);
  bool WriteRegistryValues();
  bool RemoveRegistryValues();
  bool CreateShortcuts();
  bool ForceReboot();
  bool RunCustomAction(const Row& action);
  bool RunProgram(const std::filesystem::path& program, std::vector<std::string> arguments,
                  const std::filesystem::path& folder, int type);
  // Makes the folder of a file or shortcut, keeping the folders made for the product's list.
  bool MakeFolder(const std::filesystem::path& folder);
  // Records the keys a write at `place` makes, and lists them with the product's values when
  // `listed`, so that a removal takes them away again.
  bool BeforeNewKeys(const RegistryPlace& place, bool listed);
  // The installed product store and the product's Uninstall values, recorded before they change.
  bool BeforeStoreChange(const std::u16string& productCode);
  bool Register();
  bool Unregister();

  const Row* FindRow(const std::vector<Row>& rows, std::u16string_view key) const;
  bool ComponentGoesLocal(std::u16string_view component) const;
  // A file's bytes from beside the package or from its cabinet; nullopt (logged) when they cannot be had.
  std::optional<std::string> SourceBytes(const Row& file);
  std::optional<std::string> NoBytes(const std::string& why);

  Package package_;
  std::filesystem::path packagePath_;
  std::map<std::u16string, std::u16string> properties_;
  std::optional<platform::InstalledProduct> installed_;
  Log& log_;
  Journal journal_;

  bool costed_ = false;
  std::map<std::u16string, std::filesystem::path> folders_;
  std::map<std::u16string, int> featureActions_;
  std::map<std::u16string, int> componentActions_;
  std::map<std::u16string, std::map<std::string, std::string>> cabinets_;  // cabinet -> its files
  bool restart_ = false;

  // What this run put down, for the product's lists.
  std::vector<std::string> files_;
  std::vector<std::string> shortcuts_;
  std::vector<std::string> registry_;
  std::vector<std::string> foldersMade_;
  std::vector<platform::InstalledComponent> components_;
};

}  // namespace msiexec
