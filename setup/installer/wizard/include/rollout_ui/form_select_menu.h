#pragma once

// The top menu: install, the optional installer, machine settings and manuals as menu buttons
// that explain themselves while hovered, the language and model lists, Exit, and the opening
// animation (a folder of bitmaps, else the opening movie) in the description area.
#include <cstddef>

#include "platform/locale.h"
#include "rollout_ui/animate_ctrl.h"
#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/menu_controls.h"

class QComboBox;

namespace rollout {

class CFormSelectMenu : public CFormInstallerBase {
 public:
  CFormSelectMenu();

  void OnInitialUpdate(CRolloutDoc* document) override;
  void ApplyFonts(std::span<const ControlPair> fonts) override;
  void SetupControls() override;
  // Exit: ends the installer without asking.
  void OnQuit() override;

  void OnInstall();
  void OnMachineSettings();
  void OnManual();
  void OnInstallOptions();
  void OnLanguageChange();
  void OnModelChange();
  void OnAnimationStop();

  void SetDescriptions();
  void ArrangeButtons();
  void SetupOpeningBitmaps();
  void StartOpeningAnimation();
  void StopOpeningAnimation();
  void SetFrameTitle();
  void FillLanguageList();
  void FillModelList();
  void ApplyLanguage();
  void ApplyModel();
  void CheckLanguageChanged();
  void CheckModelChanged();
  bool IsPlaying() const { return playing_; }

 private:
  void LeaveFor(int page);

  CInstallerMenuButton<CFormSelectMenu>* install_;
  CInstallerMenuButton<CFormSelectMenu>* options_;
  CInstallerMenuButton<CFormSelectMenu>* settings_;
  CInstallerMenuButton<CFormSelectMenu>* manual_;
  CAnimateCtrl* movie_;
  CAnimationStaticEx<CFormSelectMenu>* bitmaps_;
  QComboBox* languages_;
  QComboBox* models_;
  bool playing_ = false;
  LANGID seenLangId_ = 0;
  std::size_t seenDevice_ = 0;
};

}  // namespace rollout
