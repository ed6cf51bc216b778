#pragma once

// The installer's single document: every piece of installer state, loaded at construction while
// the start-up dialog shows progress, and rebuilt when the user picks another language or model.
#include <functional>
#include <memory>
#include <string>

#include "rollout/config_file_handler.h"
#include "rollout/font_table.h"
#include "rollout/install_choices.h"
#include "rollout/installed_fonts.h"
#include "rollout/library_wrappers.h"
#include "rollout/module_manager.h"
#include "rollout/option_manager.h"
#include "rollout/progress_sink.h"
#include "rollout/resource_library.h"
#include "rollout/selections.h"

namespace rollout {

class CManualManager;

// The start-up dialog as the document drives it.
class StartupDialog : public ProgressSink {
 public:
  virtual bool IsCreated() const = 0;
  virtual void Create() = 0;
  virtual void Close() = 0;
};

// The media lookups the document hands its managers: they answer for the selections the media
// object was made with.
class RolloutMedia : public ModuleMedia, public OptionMedia {
 public:
  // Forgets what it found for the previous language or model.
  virtual void Build() = 0;
  virtual std::u16string GetResourceLibraryPath() = 0;
  virtual std::u16string FindUtilityFile(const std::u16string& name) = 0;
  // Copies the common resource library into the system folder; `target` its path there (empty
  // when the medium has none). Whether the system folder is known; a medium without files: false.
  virtual bool CopyCommonResource(std::u16string& target) {
    target.clear();
    return false;
  }
  virtual std::u16string GetAuthenticationLibraryName() = 0;
  virtual std::u16string GetDeviceSearchLibraryName() = 0;
  virtual std::u16string GetSecurityPrintLibraryName() = 0;
  // Rebuilds the list of the media's manuals.
  virtual void BuildManuals(ProgressSink* progress, int span) = 0;
  // What the first pages show: the licence candidates (0 and 1), the read-me, the opening movie
  // and bitmap folder (empty when the media has none) and the number of manuals listed.
  virtual std::u16string GetLicenseFile(int) { return {}; }
  virtual std::u16string GetReadmeFile() { return {}; }
  virtual std::u16string GetOpeningMovie() { return {}; }
  virtual std::u16string GetOpeningFolder() { return {}; }
  virtual std::size_t GetManualCount() { return 0; }
  // The manual list with the media's file lookups; null for a media without one.
  virtual CManualManager* ManualList() { return nullptr; }
};

struct RolloutServices {
  std::function<std::unique_ptr<RolloutMedia>(const CConfigFileHandler&, const DeviceSelection&,
                                              const LanguageSelection&, const OSSelection&)>
      makeMedia;
  ProductStore* products = nullptr;
  COptionManager::InstallerFactory makeInstaller;
  const InstalledFonts* fonts = nullptr;
  StartupDialog* startup = nullptr;  // none: no progress shown
  std::u16string settingFile = u"setting.ini";
};

class CRolloutDoc {
 public:
  explicit CRolloutDoc(RolloutServices services);
  ~CRolloutDoc();
  CRolloutDoc(const CRolloutDoc&) = delete;
  CRolloutDoc& operator=(const CRolloutDoc&) = delete;

  // After the top menu changed the language: module, manual and option lists, the language
  // library and the suite libraries, the fonts. The choices are kept.
  void ReloadForLanguage();
  // After the top menu changed the model: module and manual lists, the libraries, the choices
  // from the media's defaults, the fonts.
  void ReloadForDevice();

  CConfigFileHandler& Config() { return config_; }
  RolloutMedia& Media() { return *media_; }
  ResourceLibrary& Resources() { return resources_; }
  DeviceSelection& Devices() { return devices_; }
  LanguageSelection& Language() { return language_; }
  OSSelection& OS() { return os_; }
  InstallChoices& Choices() { return choices_; }
  CInstallerModuleManager& Modules() { return *modules_; }
  COptionManager& Options() { return *options_; }
  InstallerFontTable& Fonts() { return fonts_; }
  AuthenticationLibrary& Authentication() { return authentication_; }
  DeviceSearchLibrary& DeviceSearch() { return deviceSearch_; }
  SecurityPrintLibrary& SecurityPrint() { return securityPrint_; }
  // The media's manuals and file lookups (the manual list's file manager); null without them.
  CManualManager* Manuals() { return media_->ManualList(); }
  // The user's choice on the update end page: restart Windows when the installer ends.
  bool RestartNow() const { return restartNow_; }
  void SetRestartNow(bool restart) { restartNow_ = restart; }

 private:
  void SetPosition(int position);
  void ResetChoices();
  void LoadLanguageLibrary();
  void LoadSuiteLibraries();
  void LoadFonts();

  RolloutServices services_;
  CConfigFileHandler config_;
  ResourceLibrary resources_;
  DeviceSelection devices_{config_};
  LanguageSelection language_{config_};
  OSSelection os_{config_};
  InstallChoices choices_{devices_, config_};
  std::unique_ptr<RolloutMedia> media_;
  std::unique_ptr<CInstallerModuleManager> modules_;
  std::unique_ptr<COptionManager> options_;
  InstallerFontTable fonts_;
  AuthenticationLibrary authentication_;
  DeviceSearchLibrary deviceSearch_;
  SecurityPrintLibrary securityPrint_;
  bool restartNow_ = false;
};

}  // namespace rollout
