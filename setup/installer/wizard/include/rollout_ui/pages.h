#pragma once

// The installer's pages, one class a page; the pages not filled yet show only the frame's
// background.
#include <memory>

#include "rollout_ui/form_installer_base.h"

namespace rollout {

class CFormSelectMenu : public CFormInstallerBase {
 public:
  CFormSelectMenu() : CFormInstallerBase("CFormSelectMenu", 202) {}
};

class CFormAcceptLicense : public CFormInstallerBase {
 public:
  CFormAcceptLicense() : CFormInstallerBase("CFormAcceptLicense", 205) {}
};

class CFormSelectConnection : public CFormInstallerBase {
 public:
  CFormSelectConnection() : CFormInstallerBase("CFormSelectConnection", 203) {}
};

class CFormSelectInstallation : public CFormInstallerBase {
 public:
  CFormSelectInstallation() : CFormInstallerBase("CFormSelectInstallation", 204) {}
};

class CFormNetworkInputIP : public CFormInstallerBase {
 public:
  CFormNetworkInputIP() : CFormInstallerBase("CFormNetworkInputIP", 209) {}
};

class CFormNetworkConfirmInstallation : public CFormInstallerBase {
 public:
  CFormNetworkConfirmInstallation() : CFormInstallerBase("CFormNetworkConfirmInstallation", 210) {}
};

class CFormNetworkConfirmInstallationEnd : public CFormInstallerBase {
 public:
  CFormNetworkConfirmInstallationEnd() : CFormInstallerBase("CFormNetworkConfirmInstallationEnd", 211) {}
};

class CFormNowInstalling : public CFormInstallerBase {
 public:
  CFormNowInstalling() : CFormInstallerBase("CFormNowInstalling", 207) {}
};

class CFormNetworkSetAfterInstallation : public CFormInstallerBase {
 public:
  CFormNetworkSetAfterInstallation() : CFormInstallerBase("CFormNetworkSetAfterInstallation", 212) {}
};

class CFormNetworkSetDriversKind : public CFormInstallerBase {
 public:
  CFormNetworkSetDriversKind() : CFormInstallerBase("CFormNetworkSetDriversKind", 213) {}
};

class CFormNetworkSetInstallationFolder : public CFormInstallerBase {
 public:
  CFormNetworkSetInstallationFolder() : CFormInstallerBase("CFormNetworkSetInstallationFolder", 214) {}
};

class CFormNetworkSetProgramFolder : public CFormInstallerBase {
 public:
  CFormNetworkSetProgramFolder() : CFormInstallerBase("CFormNetworkSetProgramFolder", 215) {}
};

class CFormNetworkSetStartup : public CFormInstallerBase {
 public:
  CFormNetworkSetStartup() : CFormInstallerBase("CFormNetworkSetStartup", 216) {}
};

class CFormNetworkMakeShortCut : public CFormInstallerBase {
 public:
  CFormNetworkMakeShortCut() : CFormInstallerBase("CFormNetworkMakeShortCut", 217) {}
};

class CFormSetting : public CFormInstallerBase {
 public:
  CFormSetting() : CFormInstallerBase("CFormSetting", 208) {}
};

class CFormNetworkSelectAddOrUpdate : public CFormInstallerBase {
 public:
  CFormNetworkSelectAddOrUpdate() : CFormInstallerBase("CFormNetworkSelectAddOrUpdate", 218) {}
};

class CFormNetworkConfirmUpdate : public CFormInstallerBase {
 public:
  CFormNetworkConfirmUpdate() : CFormInstallerBase("CFormNetworkConfirmUpdate", 219) {}
};

class CFormNetworkSelectAddedDriver : public CFormInstallerBase {
 public:
  CFormNetworkSelectAddedDriver() : CFormInstallerBase("CFormNetworkSelectAddedDriver", 220) {}
};

class CFormLocalSelectAddOrUpdate : public CFormInstallerBase {
 public:
  CFormLocalSelectAddOrUpdate() : CFormInstallerBase("CFormLocalSelectAddOrUpdate", 223) {}
};

class CFormLocalSelectAddedDriver : public CFormInstallerBase {
 public:
  CFormLocalSelectAddedDriver() : CFormInstallerBase("CFormLocalSelectAddedDriver", 224) {}
};

class CFormLocalConfirmUpdate : public CFormInstallerBase {
 public:
  CFormLocalConfirmUpdate() : CFormInstallerBase("CFormLocalConfirmUpdate", 225) {}
};

class CFormLocalSetDriversKind : public CFormInstallerBase {
 public:
  CFormLocalSetDriversKind() : CFormInstallerBase("CFormLocalSetDriversKind", 226) {}
};

class CFormLocalSetInstallationFolder : public CFormInstallerBase {
 public:
  CFormLocalSetInstallationFolder() : CFormInstallerBase("CFormLocalSetInstallationFolder", 228) {}
};

class CFormLocalConfirmInstallation : public CFormInstallerBase {
 public:
  CFormLocalConfirmInstallation() : CFormInstallerBase("CFormLocalConfirmInstallation", 227) {}
};

class CFormLocalConfirmInstallationEnd : public CFormInstallerBase {
 public:
  CFormLocalConfirmInstallationEnd() : CFormInstallerBase("CFormLocalConfirmInstallationEnd", 230) {}
};

class CFormLocalConnectUSB : public CFormInstallerBase {
 public:
  CFormLocalConnectUSB() : CFormInstallerBase("CFormLocalConnectUSB", 229) {}
};

class CFormConfirmUpdateEnd : public CFormInstallerBase {
 public:
  CFormConfirmUpdateEnd() : CFormInstallerBase("CFormConfirmUpdateEnd", 232) {}
};

class CFormNetworkConfirmAlreadyInstallation : public CFormInstallerBase {
 public:
  CFormNetworkConfirmAlreadyInstallation() : CFormInstallerBase("CFormNetworkConfirmAlreadyInstallation", 221) {}
};

class CFormLocalConfirmAlreadyInstallation : public CFormInstallerBase {
 public:
  CFormLocalConfirmAlreadyInstallation() : CFormInstallerBase("CFormLocalConfirmAlreadyInstallation", 231) {}
};

class CFormManual : public CFormInstallerBase {
 public:
  CFormManual() : CFormInstallerBase("CFormManual", 206) {}
};

class CFormNetworkSetUtilitiesKind : public CFormInstallerBase {
 public:
  CFormNetworkSetUtilitiesKind() : CFormInstallerBase("CFormNetworkSetUtilitiesKind", 240) {}
};

class CFormNetworkSelectAddedUtility : public CFormInstallerBase {
 public:
  CFormNetworkSelectAddedUtility() : CFormInstallerBase("CFormNetworkSelectAddedUtility", 239) {}
};

class CFormLocalSetUtilitiesKind : public CFormInstallerBase {
 public:
  CFormLocalSetUtilitiesKind() : CFormInstallerBase("CFormLocalSetUtilitiesKind", 242) {}
};

class CFormLocalSelectAddedUtility : public CFormInstallerBase {
 public:
  CFormLocalSelectAddedUtility() : CFormInstallerBase("CFormLocalSelectAddedUtility", 241) {}
};

class CFormLocalSetProgramFolder : public CFormInstallerBase {
 public:
  CFormLocalSetProgramFolder() : CFormInstallerBase("CFormLocalSetProgramFolder", 244) {}
};

class CFormLocalMakeShortCut : public CFormInstallerBase {
 public:
  CFormLocalMakeShortCut() : CFormInstallerBase("CFormLocalMakeShortCut", 245) {}
};

// A new page of the class at `index` (0 to 35); nullptr outside.
std::unique_ptr<CFormInstallerBase> CreatePage(int index);

}  // namespace rollout
