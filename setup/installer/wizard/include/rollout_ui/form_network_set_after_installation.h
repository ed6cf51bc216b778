#pragma once

// The post-install page after a network installation: logs the user in to the device for one of
// the new print queues and gives the other new queues the same user, sends a secured test page,
// and registers the device and user with the device monitor by starting it in its install mode.
// Close, Enter and Esc end the installer.
#include <string>

#include "rollout_ui/form_installer_base.h"
#include "tavugate/tavugate.h"

namespace rollout {

class CFormNetworkSetAfterInstallation : public CFormInstallerBase {
 public:
  CFormNetworkSetAfterInstallation();

  void SetupControls() override;
  void LoadFromDocument() override;
  void OnCancel() override;

  void OnUserAuthentication();
  void OnSecurityPrintTest();
  void OnMonitorSettings();
  // The module is selected in the chosen connection's list, ran in this run and is installed.
  bool IsModuleInstalled(int id);
  // The device monitor program below the network installation folder; empty when not there.
  std::u16string MonitorProgram();

  const AuthenticationUserInfoW& User() const { return user_; }
  const std::u16string& AuthenticatedQueue() const { return authenticatedQueue_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Enables or disables an action button and sets its caption colour to match.
  void EnableAction(int id, bool enabled);
  void HideAction(std::initializer_list<int> ids, bool& hidden);
  // The user record filled from the queue's stored user; whether the library had one.
  bool LookUpUser(const std::u16string& queue);
  int DeviceSsl();

  AuthenticationUserInfoW user_{};
  std::u16string authenticatedQueue_;
  bool monitorHidden_ = false;
  bool securityHidden_ = false;
};

}  // namespace rollout
