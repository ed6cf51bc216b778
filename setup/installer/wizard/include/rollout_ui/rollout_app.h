#pragma once

// The installer application: the page array by page number, the page on show, the history for
// "< Back", the single-instance lock and the start-up dialog the document drives while it loads.
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

#include "platform/single_instance.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/int_stack.h"
#include "rollout_ui/main_frame.h"
#include "rollout_ui/progress_dlg.h"

namespace rollout {

inline constexpr char kInstanceName[] = "MutexTervaneInstaller";

// The screen's size as the frame's clipping sees it; tests may set another.
QSize ScreenSize();
void SetScreenSizeForTesting(std::function<QSize()> screenSize);

class CRolloutApp {
 public:
  // Makes the document, driving `startup` while it loads.
  using DocumentFactory = std::function<std::unique_ptr<CRolloutDoc>(StartupDialog* startup)>;

  CRolloutApp();
  ~CRolloutApp();
  CRolloutApp(const CRolloutApp&) = delete;
  CRolloutApp& operator=(const CRolloutApp&) = delete;

  // The application object of this process, null before one is made.
  static CRolloutApp* Current();

  // Start-up; false when another instance runs (it is raised) or the document could not be made.
  bool InitInstance(const DocumentFactory& makeDocument);

  CFormInstallerBase* GoToPage(int index);
  CFormInstallerBase* SwitchView(int index);
  // "< Back": the newest page of the history, or the top menu.
  void Back();
  // Back to Top: the module selections and new printer names reset, the top menu shown and the
  // other pages dropped; the history keeps its entries.
  void BackToTop();
  bool BuildPages(CRolloutDoc* document);
  bool DestroyPages();
  bool CreatePages();
  bool CreatePageWindows(CRolloutDoc* document);
  bool InitialUpdatePages();
  void ResetPageArray();
  void SetMainTitle();
  void SizeMainWindow();
  void ExitInstaller();

  CRolloutDoc* GetDocument() const { return document_.get(); }
  CMainFrame* GetMainFrame() const { return frame_.get(); }
  CBootingDlg& BootingDialog() { return booting_; }
  int CurrentIndex() const { return currentIndex_; }
  const CIntStack& History() const { return history_; }
  std::size_t PageCount() const { return pages_.size(); }
  CFormInstallerBase* Page(int index) const;
  bool ReturnedToTop() const { return returnedToTop_; }
  bool HoldsInstanceLock() const { return lock_ != nullptr && lock_->Held(); }

 private:
  std::unique_ptr<CRolloutDoc> document_;
  std::unique_ptr<CMainFrame> frame_;
  std::vector<std::unique_ptr<CFormInstallerBase>> pages_;
  int currentIndex_ = 0;
  CIntStack history_;
  std::unique_ptr<platform::NamedLock> lock_;
  std::unique_ptr<platform::InstanceChannel> channel_;
  bool returnedToTop_ = false;
  CBootingDlg booting_;
};

}  // namespace rollout
