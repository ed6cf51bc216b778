#pragma once

// The installer's pages, one class a page.
#include <memory>

#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/first_pages.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/already_installed_pages.h"
#include "rollout_ui/form_accept_license.h"
#include "rollout_ui/form_network_set_after_installation.h"
#include "rollout_ui/form_now_installing.h"
#include "rollout_ui/form_select_menu.h"
#include "rollout_ui/form_setting.h"
#include "rollout_ui/install_end_pages.h"
#include "rollout_ui/install_folder_pages.h"
#include "rollout_ui/local_connect_usb.h"
#include "rollout_ui/network_input_ip.h"
#include "rollout_ui/program_folder_pages.h"
#include "rollout_ui/module_choice_pages.h"
#include "rollout_ui/manual_page.h"
#include "rollout_ui/update_end_page.h"
#include "rollout_ui/module_confirm_pages.h"
#include "rollout_ui/setup_choice_pages.h"

namespace rollout {

// A new page of the class at `index` (0 to 35); nullptr outside.
std::unique_ptr<CFormInstallerBase> CreatePage(int index);

}  // namespace rollout
