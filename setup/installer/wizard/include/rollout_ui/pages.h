#pragma once

// The installer's pages, one class a page; the pages not filled yet show only the frame's
// background.
#include <memory>

#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/first_pages.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/already_installed_pages.h"
#include "rollout_ui/form_accept_license.h"
#include "rollout_ui/form_select_menu.h"
#include "rollout_ui/form_setting.h"
#include "rollout_ui/install_end_pages.h"
#include "rollout_ui/install_folder_pages.h"
#include "rollout_ui/network_input_ip.h"
#include "rollout_ui/program_folder_pages.h"
#include "rollout_ui/module_choice_pages.h"
#include "rollout_ui/manual_page.h"
#include "rollout_ui/update_end_page.h"
#include "rollout_ui/module_confirm_pages.h"
#include "rollout_ui/setup_choice_pages.h"

namespace rollout {

class CFormNowInstalling : public CFormInstallerProgressView {
 public:
  CFormNowInstalling() : CFormInstallerProgressView("CFormNowInstalling", 207) {}
};

class CFormNetworkSetAfterInstallation : public CFormInstallerProgressView {
 public:
  CFormNetworkSetAfterInstallation() : CFormInstallerProgressView("CFormNetworkSetAfterInstallation", 212) {}
};

class CFormLocalConnectUSB : public CFormInstallerProgressView {
 public:
  CFormLocalConnectUSB() : CFormInstallerProgressView("CFormLocalConnectUSB", 229) {}
};

// A new page of the class at `index` (0 to 35); nullptr outside.
std::unique_ptr<CFormInstallerBase> CreatePage(int index);

}  // namespace rollout
