#pragma once

// The start-up progress dialog: a centred text over a bar of 0 to 100, the document's progress
// sink while it loads.
#include <QDialog>

#include "rollout/rollout_doc.h"

class QLabel;
class QProgressBar;

namespace rollout {

class CProgressDlg : public QDialog, public StartupDialog {
 public:
  CProgressDlg();

  void SetTitle(const char16_t* text);
  void SetText(const char16_t* text);
  void SetRange(int lower, int upper);
  void SetPos(int position);
  int GetPos() const;
  void OffsetPos(int delta);

  // StartupDialog
  bool IsCreated() const override { return created_; }
  void Create() override;
  void Close() override;
  int GetPosition() const override { return GetPos(); }
  void Advance(int amount) override { OffsetPos(amount); }
  void SetPosition(int position) override { SetPos(position); }

  bool IsClosed() const { return closed_; }

 protected:
  virtual void OnInitDialog();
  void reject() override { Close(); }

 private:
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool created_ = false;
  bool closed_ = false;
};

class CBootingDlg : public CProgressDlg {
 protected:
  void OnInitDialog() override;
};

}  // namespace rollout
