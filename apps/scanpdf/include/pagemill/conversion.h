#pragma once

// The conversion run of a Save. A worker thread downloads the chosen pages of one scan box
// document into the save work folder, asking for each page's size and resolution, and hands them
// to the converter; the main dialog meanwhile runs the modal progress dialog, which shows the
// progress, reports a failure and offers Cancel.
//
// Threads: the job's cancel flag, state and page numbers are atomic. The worker reaches the
// progress dialog only by posting to the GUI thread (progress, error box, close request, in that
// order) and never waits for it; the GUI thread waits for the worker once the dialog has ended.
// A failed or cancelled run never shows "Saved successfully" nor enables OK.
#include <QDialog>
#include <QPointer>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pagemill {

class IConvertor;
class CConvertDlg;
class CProgressDlg;

// Run states.
inline constexpr int kRunStarted = 1;
inline constexpr int kRunDownloading = 2;
inline constexpr int kRunConverting = 3;
inline constexpr int kRunEnded = 4;
inline constexpr int kRunCancelled = 5;
inline constexpr int kRunDownloadFailed = 128;
inline constexpr int kRunConversionFailed = 129;

// Error ends of the progress dialog.
inline constexpr int kDownloadError = 602;
inline constexpr int kConversionError = 603;
inline constexpr int kFolderError = 604;

struct ConversionJob {
  std::atomic<int> cancel{0};
  std::atomic<int> state{kRunEnded};
  std::atomic<int> currentPage{0};
  std::atomic<int> lastPage{0};
  void (*notifier)(CConvertDlg*) = nullptr;
  CConvertDlg* owner = nullptr;
  std::thread thread;
  IConvertor* convertor = nullptr;
  int documentIndex = -1;

  // Stores the state and current page and calls the notifier when either changed.
  void Update(int newState, int newPage);
  // Back to no run (the thread must have been joined).
  void Reset();
};

// A dialog that runs conversions: it owns the job and the progress dialog of the running one.
class CConvertDlg : public QDialog {
 public:
  explicit CConvertDlg(QWidget* parent = nullptr);
  // The request to stop the running conversion: sets the job's cancel flag.
  virtual void CancelConversion();

  ConversionJob& Job() { return job_; }
  // Set by StartConversion for the run's length, on the GUI thread.
  QPointer<CProgressDlg> progress;

 private:
  ConversionJob job_;
};

class CProgressDlg : public QDialog {
 public:
  static constexpr int kConversionMode = 0;
  static constexpr int kPreparingMode = 1;  // "Now Preparing Simple Mode", shown at once
  static constexpr int kStartUpMode = 2;    // "Now Starting Application", shown at once

  CProgressDlg(int mode, QWidget* parent, CConvertDlg* owner = nullptr);
  void SetUpperBound(int bound) { upperBound_ = bound; }

  // Called on the GUI thread by the notifier's posts. Current above total: the run ended well.
  void ProgressUpdate(int current, int total);
  void ErrorEnd(int current, int code);
  // Ends the dialog with Cancel once the events posted before it have run.
  void PostCloseRequest();

  // Esc and the close box do nothing: only OK, a close request or the owner end the dialog.
  void reject() override {}

 private:
  int mode_;
  int upperBound_ = 100;
  CConvertDlg* owner_;
  bool ended_ = false;  // a failure or close request came: no progress shows any more
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Runs one conversion of the document at `documentIndex` (in the process's scan box tables) with
// `convertor` (opened, its page folder the save work folder, its options the page range): true
// when it ended with the user's OK after success.
bool StartConversion(CConvertDlg& owner, int documentIndex, IConvertor& convertor);
// The worker's body: 0, or 1 without a job.
int ConvertThreadProc(ConversionJob* job);
// Shows the job's state in the owner's progress dialog; called on the worker thread.
void ConversionProgressNotify(CConvertDlg* owner);

// Whether the converter's outputs may be written, asked before a run: the folder takes a probe
// file (else 21012) and a file with the longest output name (else 21017 with the error number);
// the first output that exists already asks 21003, whose Cancel refuses.
bool ConfirmSaveTargets(const IConvertor& convertor, QWidget* owner);

}  // namespace pagemill
