/*
 * Saves a scan box document: a worker thread downloads its pages and has them converted while a
 * modal progress dialog runs on the GUI thread. StartConversion empties the page folder, fills the
 * ConversionJob, starts ConvertThreadProc and stays in the dialog until it closes, then joins the
 * worker. The worker reports through ConversionJob::Update, whose notifier turns state and page
 * into an action posted to the dialog; the Cancel button answers through the job's cancel flag.
 * ConfirmSaveTargets separately tests the output folder and asks when an output already exists.
 */
#include "pagemill/conversion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <functional>
#include <new>
#include <system_error>
#include <vector>

#include "pagemill/convertor.h"
#include "pagemill/dialog_rules.h"
#include "pagemill/libraries.h"
#include "pagemill/message_boxes.h"
#include "pagemill/page_image.h"
#include "pagemill/scan_box_client.h"
#include "pagemill/settings.h"
#include "pagemill/texts.h"
#include "pagemill/work_folders.h"
#include "platform/error.h"
#include "platform/gui_thread.h"
#include "platform/text.h"
#include "widget_helpers.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

// "%2d" of printf: at least two places, blank-padded.
std::u16string TwoPlaces(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), ' ');
  return platform::Utf8ToWide(digits);
}

// Used before a run, so no pages of an earlier one remain, and again after an accepted run to
// remove the downloaded pages. CleanFolder keeps the folder itself.
void PrepareSaveFolder(const IConvertor& convertor) {
  CreateWorkFolders(ProgramFolder());
  if (!convertor.PageFolder().empty()) CleanFolder(convertor.PageFolder());
}

}  // namespace

void ConversionJob::Update(int newState, int newPage) {
  // A repeated report is dropped, so the dialog gets one action per change of state or page. The
  // notifier runs on the calling thread, which is the worker during a run.
  if (state.load() == newState && currentPage.load() == newPage) return;
  state = newState;
  currentPage = newPage;
  if (notifier != nullptr) notifier(owner);
}

// Assigns the fields directly instead of through Update, so nobody is notified. The thread member
// is left alone: StartConversion joins it before the final call.
void ConversionJob::Reset() {
  notifier = nullptr;
  owner = nullptr;
  state = kRunEnded;
  convertor = nullptr;
  documentIndex = -1;
  currentPage = 0;
  lastPage = 0;
  cancel = 0;
}

CConvertDlg::CConvertDlg(QWidget* parent) : QDialog(parent) {}

// Only raises a flag. The worker looks at it between pages, so a download under way finishes
// first.
void CConvertDlg::CancelConversion() { job_.cancel = 1; }

CProgressDlg::CProgressDlg(int mode, QWidget* parent, CConvertDlg* owner)
    : QDialog(parent), mode_(mode), owner_(owner) {
  setObjectName("CProgressDlg");
  setWindowTitle(QText(15101));
  // The user cannot close it: no close box, Esc ignored.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  text_ = new QLabel(this);
  text_->setObjectName("5101");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("5001");
  bar_->setTextVisible(false);
  ok_ = new QPushButton(QText(15201), this);
  ok_->setObjectName("5201");
  cancel_ = new QPushButton(QText(15202), this);
  cancel_->setObjectName("5202");
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setMinimumWidth(320);

  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (owner_ != nullptr) owner_->CancelConversion();
    // The dialog stays up after the click; it closes when the worker's kRunEnded report arrives.
    cancel_->setEnabled(false);
  });

  if (mode_ == kConversionMode) {
    ok_->setEnabled(false);
    text_->setText(QText(15003));
    bar_->setRange(0, upperBound_);
    bar_->setValue(0);
    return;
  }
  // The other modes have no job to follow: the dialog shows just a text, without usable buttons,
  // and appears at once instead of through exec.
  ok_->setEnabled(false);
  cancel_->setEnabled(false);
  bar_->hide();
  text_->setText(QText(mode_ == kPreparingMode ? 15002 : 15001));
  show();
  raise();
}

void CProgressDlg::ProgressUpdate(int current, int total) {
  if (ended_ || total <= 0) return;
  bar_->setRange(0, upperBound_);
  // A page past the last one is the signal for a finished run: the notifier sends last + 1. Only
  // here does OK become available, so an accepted dialog means the run was completed.
  if (current > total) {
    text_->setText(QText(15004));
    ok_->setEnabled(true);
    ok_->setDefault(true);
    ok_->setFocus();
    cancel_->setEnabled(false);
    cancel_->setDefault(false);
    bar_->setValue(upperBound_);  // last: whoever watches the bar sees the finished dialog
    return;
  }
  // Downloads fill the bar up to 90 and the rest is left for the conversion. The total is the last
  // page number, not the number of pages: for pages 3 to 5, page 3 already gives 54.
  bar_->setValue(static_cast<int>(90LL * current / total));
}

void CProgressDlg::ErrorEnd(int current, int code) {
  if (ended_) return;
  // Set before the message box, whose own event loop can deliver the worker's following kRunEnded;
  // ProgressUpdate would otherwise show the failed run as finished.
  ended_ = true;
  std::u16string text;
  std::u16string caption = Text(20002);
  if (code == kDownloadError) {
    text = Text(21004);
    caption = Text(20001);
  } else if (code == kConversionError) {
    // Page 0 means the failure belongs to no single page, so the text without a number is used.
    text = current != 0 ? FillFormat(Text(21006), u"%2d", TwoPlaces(current)) : Text(21005);
  } else if (code == kFolderError) {
    text = Text(21012);
  }
  if (!text.empty() && !caption.empty()) ShowMessage(this, text, caption, MB_ICONERROR);
  text_->setText(QText(21005));
  PostCloseRequest();
}

void CProgressDlg::PostCloseRequest() {
  ended_ = true;
  // Queued, so the dialog closes only after the handler now running has returned.
  QMetaObject::invokeMethod(
      this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void ConversionProgressNotify(CConvertDlg* owner) {
  if (owner == nullptr) return;
  const QPointer<CProgressDlg> dialog = owner->progress;
  if (dialog.isNull()) return;
  // State and pages are copied into the action because the worker goes on changing the job before
  // the GUI thread runs it.
  const ConversionJob& job = owner->Job();
  const int state = job.state;
  const int current = job.currentPage;
  const int last = job.lastPage;
  std::function<void(CProgressDlg&)> action;
  if (job.cancel == 0) {
    if (state == kRunDownloadFailed)
      action = [current](CProgressDlg& d) { d.ErrorEnd(current, kDownloadError); };
    else if (state == kRunConversionFailed)
      action = [current](CProgressDlg& d) { d.ErrorEnd(current, kConversionError); };
    else if (state == kRunEnded)
      action = [last](CProgressDlg& d) { d.ProgressUpdate(last + 1, last); };
    else if (last > 0)
      action = [current, last](CProgressDlg& d) { d.ProgressUpdate(current, last); };
  } else if (state == kRunEnded) {
    // After a cancel, failures and progress are no longer shown; only the end of the run closes
    // the dialog.
    action = [](CProgressDlg& d) { d.PostCloseRequest(); };
  }
  if (!action) return;
  // Runs only while that dialog is still up; one that ended (or went) takes nothing more.
  platform::gui::PostToGuiThread([dialog, action] {
    if (!dialog.isNull() && dialog->isVisible()) action(*dialog);
  });
}

int ConvertThreadProc(ConversionJob* job) {
  if (job == nullptr) return 1;
  IConvertor& convertor = *job->convertor;
  const int first = convertor.FirstPage();
  const int last = convertor.LastPage();
  const int document = job->documentIndex;
  ScanBoxClient client(GetMfpInfo(), Libraries().xml, Libraries().stillImage);
  const ScanBoxTables& tables = client.Tables();

  // A range the page fields cannot hold, or a document the table does not have, is a failed run
  // before any download; so is a page table that cannot be had.
  std::vector<PageImageInfo> pages;
  // A documentCount of -1, no folder listed, fails here for any index.
  bool sound = first >= 1 && last >= first && last <= kMaxPageNumber && document >= 0 &&
               document < tables.documentCount && document < static_cast<int>(kBoxDocumentRecords);
  if (sound) {
    try {
      // Indexed by page number, hence one extra entry: pages 3 to 5 need six, with 0 to 2 left
      // unused.
      pages.resize(static_cast<std::size_t>(last) + 1);
    } catch (const std::bad_alloc&) {
      sound = false;
    }
  }
  if (!sound) {
    job->Update(kRunConversionFailed, 0);
  } else {
    // Set before the first report, since the notifier posts no progress while the last page is 0.
    job->lastPage = last;
    job->Update(kRunDownloading, 0);
    bool stopped = false;
    // Refers into the transport's process-wide table, so the listing must not change during the
    // run.
    const BoxDocumentRecord& record = tables.documents[static_cast<std::size_t>(document)];
    for (int page = first; page <= last; ++page) {
      // A page whose data ended early or is damaged is a failed download: nothing is saved, and
      // the document stays on the device.
      if (client.LoadPage(document, page, pages[static_cast<std::size_t>(page)]) != 1 ||
          !PageFileIsWhole(GetWorkFolders().save, record.fileId, page, record.imageFormat != 0)) {
        job->Update(kRunDownloadFailed, page);
        stopped = true;
        break;
      }
      if (job->cancel != 0) {
        job->Update(kRunCancelled, job->currentPage);
        CleanFolder(convertor.PageFolder());
        stopped = true;
        break;
      }
      job->Update(kRunDownloading, page);
    }
    if (!stopped && job->cancel == 0) {
      job->Update(kRunConverting, job->currentPage);
      if (FAILED(convertor.Convert(pages.data(), record.fileId))) {
        job->Update(kRunConversionFailed, 0);
        CleanFolder(convertor.PageFolder());
      } else {
        job->Update(kRunConverting, last);
      }
    }
  }
  // Sent however the run went: it enables OK after success, closes the dialog after a cancel, and
  // is ignored after an error, which has already ended the dialog.
  job->Update(kRunEnded, job->currentPage);
  return 0;
}

bool StartConversion(CConvertDlg& owner, int documentIndex, IConvertor& convertor) {
  PrepareSaveFolder(convertor);
  ConversionJob& job = owner.Job();
  job.Reset();
  if (documentIndex < 0) return false;
  job.convertor = &convertor;
  job.documentIndex = documentIndex;
  job.owner = &owner;
  job.notifier = ConversionProgressNotify;

  CProgressDlg dialog(CProgressDlg::kConversionMode, &owner, &owner);
  dialog.SetUpperBound(100);
  owner.progress = &dialog;
  // Assigned without Update, which would call the notifier.
  job.state = kRunStarted;  // nothing to show yet: the dialog is not up
  try {
    job.thread = std::thread(ConvertThreadProc, &job);
  } catch (const std::system_error&) {
    owner.progress = nullptr;
    job.Reset();
    return false;
  }
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The worker uses the job, the convertor and owner.progress until it returns, so these are
  // cleared only after the join.
  job.thread.join();
  owner.progress = nullptr;
  if (ok) PrepareSaveFolder(convertor);
  job.Reset();
  return ok;
}

bool ConfirmSaveTargets(const IConvertor& convertor, QWidget* owner) {
  if (convertor.Outputs().empty()) return false;
  const fs::path& first = convertor.Outputs().front();
  std::error_code error;
  const fs::path folder = fs::is_directory(first, error) ? first : first.parent_path();
  if (folder.empty()) return false;
  if (!CheckFolderWritable(folder)) {
    ShowError(owner, 21012, 20002);
    return false;
  }
  // Cleared first, so that an error number left by an earlier call is not shown as the cause.
  errno = 0;
  if (!TestFolderWritable(folder, LongestOutputNameLength(convertor))) {
    const DWORD number = errno != 0 ? platform::ErrorFromErrno(errno) : ERROR_ACCESS_DENIED;
    ShowMessage(owner, FillFormat(Text(21017), u"%d", platform::Utf8ToWide(std::to_string(number))), Text(20002),
                MB_ICONERROR);
    return false;
  }
  for (const fs::path& output : convertor.Outputs()) {
    // symlink_status does not follow links, so a link whose target is gone counts as existing too.
    // The first output found decides: one question stands for all of them.
    if (!fs::exists(fs::symlink_status(output, error))) continue;
    return ShowMessage(owner, Text(21003), Text(20002), MB_ICONWARNING | MB_OKCANCEL) == IDOK;
  }
  return true;
}

}  // namespace pagemill
