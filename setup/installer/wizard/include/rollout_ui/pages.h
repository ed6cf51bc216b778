#pragma once

// The installer's pages, one class a page; the pages not filled yet show only the frame's
// background.
#include <memory>

#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/first_pages.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/local_connect_usb.h"

namespace rollout {

class CFormSelectMenu : public CFormInstallerBase {
 public:
  CFormSelectMenu() : CFormInstallerBase("CFormSelectMenu", 202) {}
};

class CFormAcceptLicense : public CFormInstallerBase {
 public:
  CFormAcceptLicense() : CFormInstallerBase("CFormAcceptLicense", 205) {}
};

class CFormNetworkInputIP : public CFormInstallerProgressView {
 public:
  CFormNetworkInputIP() : CFormInstallerProgressView("CFormNetworkInputIP", 209) {}
};

class CFormNetworkConfirmInstallation : public CFormInstallerProgressView {
 public:
  CFormNetworkConfirmInstallation() : CFormInstallerProgressView("CFormNetworkConfirmInstallation", 210) {}
};

class CFormNetworkConfirmInstallationEnd : public CFormInstallerProgressView {
 public:
  CFormNetworkConfirmInstallationEnd() : CFormInstallerProgressView("CFormNetworkConfirmInstallationEnd", 211) {}
};

class CFormNowInstalling : public CFormInstallerProgressView {
 public:
  CFormNowInstalling() : CFormInstallerProgressView("CFormNowInstalling", 207) {}
};

class CFormNetworkSetAfterInstallation : public CFormInstallerProgressView {
 public:
  CFormNetworkSetAfterInstallation() : CFormInstallerProgressView("CFormNetworkSetAfterInstallation", 212) {}
};

class CFormNetworkSetDriversKind : public CFormInstallerProgressView {
 public:
  CFormNetworkSetDriversKind() : CFormInstallerProgressView("CFormNetworkSetDriversKind", 213) {}
};

class CFormNetworkSetInstallationFolder : public CFormInstallerProgressView {
 public:
  CFormNetworkSetInstallationFolder() : CFormInstallerProgressView("CFormNetworkSetInstallationFolder", 214) {}
};

class CFormNetworkSetProgramFolder : public CFormInstallerProgressView {
 public:
  CFormNetworkSetProgramFolder() : CFormInstallerProgressView("CFormNetworkSetProgramFolder", 215) {}
};

class CFormNetworkSetStartup : public CFormInstallerProgressView {
 public:
  CFormNetworkSetStartup() : CFormInstallerProgressView("CFormNetworkSetStartup", 216) {}
};

class CFormNetworkMakeShortCut : public CFormInstallerProgressView {
 public:
  CFormNetworkMakeShortCut() : CFormInstallerProgressView("CFormNetworkMakeShortCut", 217) {}
};

class CFormSetting : public CFormInstallerBase {
 public:
  CFormSetting() : CFormInstallerBase("CFormSetting", 208) {}
};

class CFormNetworkSelectAddOrUpdate : public CFormInstallerProgressView {
 public:
  CFormNetworkSelectAddOrUpdate() : CFormInstallerProgressView("CFormNetworkSelectAddOrUpdate", 218) {}
};

class CFormNetworkConfirmUpdate : public CFormInstallerProgressView {
 public:
  CFormNetworkConfirmUpdate() : CFormInstallerProgressView("CFormNetworkConfirmUpdate", 219) {}
};

class CFormNetworkSelectAddedDriver : public CFormInstallerProgressView {
 public:
  CFormNetworkSelectAddedDriver() : CFormInstallerProgressView("CFormNetworkSelectAddedDriver", 220) {}
};

class CFormLocalSelectAddOrUpdate : public CFormInstallerProgressView {
 public:
  CFormLocalSelectAddOrUpdate() : CFormInstallerProgressView("CFormLocalSelectAddOrUpdate", 223) {}
};

class CFormLocalSelectAddedDriver : public CFormInstallerProgressView {
 public:
  CFormLocalSelectAddedDriver() : CFormInstallerProgressView("CFormLocalSelectAddedDriver", 224) {}
};

class CFormLocalConfirmUpdate : public CFormInstallerProgressView {
 public:
  CFormLocalConfirmUpdate() : CFormInstallerProgressView("CFormLocalConfirmUpdate", 225) {}
};

class CFormLocalSetDriversKind : public CFormInstallerProgressView {
 public:
  CFormLocalSetDriversKind() : CFormInstallerProgressView("CFormLocalSetDriversKind", 226) {}
};

class CFormLocalSetInstallationFolder : public CFormInstallerProgressView {
 public:
  CFormLocalSetInstallationFolder() : CFormInstallerProgressView("CFormLocalSetInstallationFolder", 228) {}
};

class CFormLocalConfirmInstallation : public CFormInstallerProgressView {
 public:
  CFormLocalConfirmInstallation() : CFormInstallerProgressView("CFormLocalConfirmInstallation", 227) {}
};

class CFormLocalConfirmInstallationEnd : public CFormInstallerProgressView {
 public:
  CFormLocalConfirmInstallationEnd() : CFormInstallerProgressView("CFormLocalConfirmInstallationEnd", 230) {}
};

class CFormConfirmUpdateEnd : public CFormInstallerProgressView {
 public:
  CFormConfirmUpdateEnd() : CFormInstallerProgressView("CFormConfirmUpdateEnd", 232) {}
};

class CFormNetworkConfirmAlreadyInstallation : public CFormInstallerProgressView {
 public:
  CFormNetworkConfirmAlreadyInstallation()
      : CFormInstallerProgressView("CFormNetworkConfirmAlreadyInstallation", 221) {}
};

class CFormLocalConfirmAlreadyInstallation : public CFormInstallerProgressView {
 public:
  CFormLocalConfirmAlreadyInstallation() : CFormInstallerProgressView("CFormLocalConfirmAlreadyInstallation", 231) {}
};

class CFormManual : public CFormInstallerBase {
 public:
  CFormManual() : CFormInstallerBase("CFormManual", 206) {}
};

class CFormNetworkSetUtilitiesKind : public CFormInstallerProgressView {
 public:
  CFormNetworkSetUtilitiesKind() : CFormInstallerProgressView("CFormNetworkSetUtilitiesKind", 240) {}
};

class CFormNetworkSelectAddedUtility : public CFormInstallerProgressView {
 public:
  CFormNetworkSelectAddedUtility() : CFormInstallerProgressView("CFormNetworkSelectAddedUtility", 239) {}
};

class CFormLocalSetUtilitiesKind : public CFormInstallerProgressView {
 public:
  CFormLocalSetUtilitiesKind() : CFormInstallerProgressView("CFormLocalSetUtilitiesKind", 242) {}
};

class CFormLocalSelectAddedUtility : public CFormInstallerProgressView {
 public:
  CFormLocalSelectAddedUtility() : CFormInstallerProgressView("CFormLocalSelectAddedUtility", 241) {}
};

class CFormLocalSetProgramFolder : public CFormInstallerProgressView {
 public:
  CFormLocalSetProgramFolder() : CFormInstallerProgressView("CFormLocalSetProgramFolder", 244) {}
};

class CFormLocalMakeShortCut : public CFormInstallerProgressView {
 public:
  CFormLocalMakeShortCut() : CFormInstallerProgressView("CFormLocalMakeShortCut", 245) {}
};

// A new page of the class at `index` (0 to 35); nullptr outside.
std::unique_ptr<CFormInstallerBase> CreatePage(int index);

}  // namespace rollout
