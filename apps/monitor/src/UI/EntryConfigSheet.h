#pragma once

// "Detail Settings": the modal sheet that edits one stored entry on three pages, the machine
// (EntryConfigMFPDlg), the user's password (EntryConfigUserDlg) and the monitoring settings
// (EntryConfigSettingDlg). A page reads its part of the entry when it is first shown and keeps a
// copy while the user edits; OK writes every page that was shown, in page order, each in a
// transaction of its own; pages never shown are neither read nor written. OK is enabled only
// while every shown page is valid. An entry removed meanwhile closes the sheet and nothing is
// written. A change that would leave two monitored entries on one host stores the entry with
// monitoring off.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::UI {

class EntryConfigSheet;

// The settings page's values as an entry configuration: the minutes and seconds turned into
// milliseconds; nothing when a value is not set or a product leaves 32 bits.
std::optional<MonitoredEntry::Config> MakeEntryConfig(const MonitoredEntry::OptionalInt& logMax,
                                                      const MonitoredEntry::OptionalInt& intervalMinutes, bool notice,
                                                      const MonitoredEntry::OptionalInt& eraseSeconds, bool eventRead,
                                                      bool deleteMsg);

class EntryConfigPage : public QWidget {
 public:
  // Whether all pages of the sheet hold valid values; SystemError without a sheet.
  bool IsAllValidParams() const;
  // Enables or disables the sheet's button `id` (IDOK); SystemError without a sheet.
  void EnableSheetButton(int id, bool enable) const;
  // Closes the sheet as Cancel does, once the current handler has returned.
  void OnErasedEntry() const;

  // Whether the page's values are valid; a page never shown is.
  virtual bool IsValid() const = 0;
  // Reads the entry and fills the controls; once, when the page is first shown.
  virtual void OnInitDialog() = 0;
  // Writes the page's part of the entry (only called for a page that was shown).
  virtual void OnOK() = 0;

 protected:
  EntryConfigPage(MonitoredEntry::EntryManager& manager, const ID& id);

  MonitoredEntry::EntryManager& GetManager() const { return manager_; }
  const ID& GetEntryID() const { return id_; }
  // After any change: OK follows the validity of every page.
  void UpdateSheetButton() const { EnableSheetButton(1, IsAllValidParams()); }
  // Reads the entry's property under the entry lock; OnErasedEntry and false when the entry is gone.
  bool Read(const std::function<void(const MonitoredEntry::EntryProperty&)>& read) const;
  // Changes a copy of the entry in one transaction and stores it, with monitoring off when another
  // monitored entry has the host; OnErasedEntry when the entry is gone. DuplicateEntry ignored.
  void Apply(const std::function<void(MonitoredEntry::Entry&)>& change) const;

 private:
  friend class EntryConfigSheet;
  MonitoredEntry::EntryManager& manager_;
  ID id_;
  EntryConfigSheet* sheet_ = nullptr;
};

class EntryConfigMFPDlg : public EntryConfigPage {
 public:
  EntryConfigMFPDlg(MonitoredEntry::EntryManager& manager, const ID& id);
  bool IsValid() const override;
  void OnInitDialog() override;
  void OnOK() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class EntryConfigUserDlg : public EntryConfigPage {
 public:
  EntryConfigUserDlg(MonitoredEntry::EntryManager& manager, const ID& id);
  bool IsValid() const override;
  void OnInitDialog() override;
  void OnOK() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class EntryConfigSettingDlg : public EntryConfigPage {
 public:
  EntryConfigSettingDlg(MonitoredEntry::EntryManager& manager, const ID& id);
  bool IsValid() const override;
  void OnInitDialog() override;
  void OnOK() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class EntryConfigSheet : public QDialog {
 public:
  EntryConfigSheet(MonitoredEntry::EntryManager& manager, const ID& id, QWidget* parent = nullptr);
  ~EntryConfigSheet() override;
  EntryConfigSheet(const EntryConfigSheet&) = delete;
  EntryConfigSheet& operator=(const EntryConfigSheet&) = delete;

  bool IsAllValidParams() const;
  void EnableButton(int id, bool enable);
  // Writes the shown pages, then closes with OK (Cancel when the entry was removed meanwhile); a
  // failure is shown in the box 61473 and the sheet stays open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class EntryConfigPage;
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
