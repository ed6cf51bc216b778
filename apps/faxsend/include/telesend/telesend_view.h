#pragma once

// CTelesendView: the form that fills the main frame. Left, the tab control with the address book
// page and the other settings page; right, the four destination lists FAX, TO, CC and BCC and the
// buttons Delete, Save Setting, Clear, Send and Cancel. Send answers the driver with the fax
// parameter block, Cancel with "Cancel"; both end the program, and the frame's close then writes
// nothing more (another job of the user may already wait on the same pipe name).
#include <QWidget>
#include <array>
#include <atomic>
#include <thread>

#include "telesend/address_data_file.h"
#include "telesend/device_worker.h"

class QPushButton;
class QTabWidget;
class QLabel;

namespace telesend {

class CTelesendApp;
class CAt;
class CEtcDlg;
class CAddrDlg;

class CTelesendView : public QWidget, public DeviceDataView {
 public:
  explicit CTelesendView(CTelesendApp& app, QWidget* parent = nullptr);
  ~CTelesendView() override;

  // The set-up after the frame exists: the device user (its failure cancels the fax), the saved
  // settings, the Send rule, then the worker that fetches cover pages and address books.
  void OnInitialUpdate();

  void OnTcnSelchangeTab(int page);
  void OnBnClickedBtnDelete();
  void OnBnClickedBtnSave();
  void OnBnClickedBtnClear();
  void OnBnClickedBtnSend();
  void OnBnClickedBtnCancel();

  CAt* List(int list) const { return lists_[list]; }
  CEtcDlg* EtcDlg() const { return etc_; }
  CAddrDlg* AddrDlg() const { return addrDlg_; }
  // The address book page's manual-entry counters.
  const ManualCounters& Counters() const;
  // Waits for the worker (tests; the frame's end).
  void JoinWorker();

  // DeviceDataView: each step runs on the GUI thread.
  void EnableCommands(bool enabled) override;
  bool CoverPageListEmpty() override;
  void SetCoverPages(std::vector<CoverPageItem> pages, int position) override;
  void SetProgressRange(int low, int high) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;
  void HandOverBooks(CAIList personal, CAIList shared) override;
  void ShowAddressBooks() override;
  void ShowError(const std::u16string& text) override;

 private:
  // The values of the controls into settings_, and back.
  void StoreValues();
  void ShowValues();
  void UpdateSendButton();
  // Starts the worker that fetches cover pages and address books; ReTry is offered when it fails.
  void StartWorker();
  // Ends the program after the view's own answer: the frame's close writes nothing more.
  void CloseAfterAnswer();

  CTelesendApp& app_;
  SendSettings settings_;
  QTabWidget* tab_;
  CAddrDlg* addrDlg_;
  CEtcDlg* etc_;
  std::array<CAt*, 4> lists_{};
  QPushButton* delete_;
  QPushButton* save_;
  QPushButton* clear_;
  QPushButton* send_;
  QPushButton* cancel_;
  std::atomic<bool> workerRunning_ = false;
  // Until the worker's last step on the GUI thread (ReTry after a failure) has run.
  std::atomic<bool> workerThreadAlive_ = false;
  std::thread worker_;
};

}  // namespace telesend
