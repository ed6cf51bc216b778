#pragma once

// "Add Monitored Users Wizard": adds one entry. The user picks a device (from the device search's
// last results, or typed), the wizard asks the device how it names its users and goes on to the
// device's user list (policy 0) or to typing an account ID (policy 1), takes the password, and on
// Finish appends the entry in one transaction. With "Select notification items." on it then
// waits for the new entry's subscription and opens the device's notification page (IFM 4) for the
// user. The working entry starts as the settings' default entry; nothing reaches the entry
// manager before Finish. Pages are found by their dialog numbers: 107 machine, 108 user list,
// 109 account, 110 commit.
#include <QWizard>
#include <QWizardPage>
#include <memory>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::UI::EntryWizard {

class Wizard;

class Page : public QWizardPage {
 public:
  // Wizard buttons of SetWizardButtons.
  static constexpr int kBack = 1;
  static constexpr int kNext = 2;
  static constexpr int kFinish = 4;

  int GetID() const { return id_; }
  const QString& GetTitle() const { return title_; }
  // The page the user last came forward from (0 until then).
  int GetPrevious() const { return previous_; }

  virtual int GetNextPageID() const = 0;
  // On activation: the buttons the page's state allows.
  virtual void UpdateWizardButtons() = 0;
  // On Next: false keeps the page.
  virtual bool ValidateAndStore() = 0;

  // The settings' default entry property.
  static const MonitoredEntry::EntryProperty& GetDefaultEntryProperty();
  // The wizard's working entry property; SystemError without a wizard.
  const MonitoredEntry::EntryProperty& GetEntryProperty() const;
  void SetEntryProperty(const MonitoredEntry::EntryProperty& property);
  void SetWizardButtons(int flags);
  int GetWizardButtons() const { return flags_; }
  // The wizard's page `id`; SystemError without a wizard or such a page.
  Page& GetPage(int id) const;

  // The wizard shows the page: its buttons, then its title.
  virtual void OnSetActive();

  int nextId() const override;
  bool validatePage() override;
  bool isComplete() const override;

 protected:
  Page(int id, int step);
  Wizard& GetWizard() const;

 private:
  friend class Wizard;
  int id_;
  QString title_;
  int previous_ = 0;
  int flags_ = 0;
};

class MachineSelectPage : public Page {
 public:
  MachineSelectPage();
  // Fills the list from the device search's last results; fields cleared.
  void OnInitDialog();
  int GetNextPageID() const override;
  void UpdateWizardButtons() override;
  bool ValidateAndStore() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class UserSelectPage : public Page {
 public:
  UserSelectPage();
  ~UserSelectPage() override;
  void OnInitDialog();
  int GetNextPageID() const override { return 110; }
  void UpdateWizardButtons() override;
  bool ValidateAndStore() override;
  // Loads the device's users when the host changed since the last load.
  void OnSetActive() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class UserInputPage : public Page {
 public:
  UserInputPage();
  int GetNextPageID() const override { return 110; }
  void UpdateWizardButtons() override;
  bool ValidateAndStore() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class CommitPage : public Page {
 public:
  explicit CommitPage(MonitoredEntry::EntryManager& manager);
  int GetNextPageID() const override { return -1; }
  void UpdateWizardButtons() override { SetWizardButtons(kBack | kFinish); }
  bool ValidateAndStore() override { return OnWizardFinish(); }
  // Appends the entry; whether the wizard may close.
  bool OnWizardFinish();

 private:
  MonitoredEntry::EntryManager& manager_;
  bool selectNotification_ = true;
};

class Wizard : public QWizard {
 public:
  // Reads the device search's last results; their failures pass on.
  explicit Wizard(MonitoredEntry::EntryManager& manager, QWidget* parent = nullptr);
  ~Wizard() override;
  Wizard(const Wizard&) = delete;
  Wizard& operator=(const Wizard&) = delete;

  const MonitoredEntry::EntryProperty& GetEntryProperty() const;
  void SetEntryProperty(const MonitoredEntry::EntryProperty& property);

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI::EntryWizard
