/*
 * Builds the content of the send window, moves values between its controls and `settings_`, and
 * answers the fax job. ShowValues writes the settings to the two pages and four destination lists;
 * StoreValues reads them back before they are sent, saved or counted. A worker thread fetches the
 * device's data and reaches the controls through methods that run their work on the GUI thread.
 * Send and Cancel both end in CloseAfterAnswer, so that the closing frame does not send a second
 * answer.
 */
#include "telesend/telesend_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "addr_dlg.h"
#include "address_list.h"
#include "etc_dlg.h"
#include "platform/dialog_units.h"
#include "platform/gui_thread.h"
#include "platform/text.h"
#include "telesend/debug_log.h"
#include "telesend/fax_reply.h"
#include "telesend/service_pipe.h"
#include "telesend/telesend_app.h"
#include "platform/qt_text.h"

namespace telesend {
namespace {

using platform::gui::Q;

}  // namespace

CTelesendView::CTelesendView(CTelesendApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName("CTelesendView");
  const CTextSet& texts = app.Texts();
  const QSize form = platform::gui::DialogUnitRect(*this, 0, 0, 560, 330).size();
  // The layout below uses fixed pixel positions, so the view is at least 945 by 630 however small
  // the dialog units come out.
  setFixedSize(std::max(form.width(), 945), std::max(form.height(), 630));

  tab_ = new QTabWidget(this);
  tab_->setObjectName("1001");
  tab_->setGeometry(7, 7, 570, height() - 14);
  etc_ = new CEtcDlg(texts, tab_);
  etc_->StoreValues(settings_);  // its initial values

  auto* group = new QLabel(Q(texts.Text(2004)), this);
  group->setObjectName("1002");
  group->setGeometry(588, 10, 343, 20);
  static const char* const kCaptionNames[] = {"1003", "1004", "1005", "1006"};
  static const char* const kListNames[] = {"FaxList", "ToList", "CcList", "BccList"};
  // `k` selects the list, its texts and its place: each block is 130 pixels below the last. For k
  // = 2 the caption is text 2012 at y = 300 and the list runs from 320 to 425.
  for (int k = 0; k < 4; ++k) {
    auto* caption = new QLabel(Q(texts.Text(2010 + k)), this);
    caption->setObjectName(kCaptionNames[k]);
    caption->setGeometry(588, 40 + 130 * k, 343, 18);
    CAt* list = new CAt(this);
    list->setObjectName(kListNames[k]);
    list->setGeometry(QRect(QPoint(588, 60 + 130 * k), QPoint(931, 165 + 130 * k)));
    // The fax list shows the fax number and hides the mail address; the other three do the
    // reverse.
    const std::u16string address = texts.Text(k == kFaxList ? 2093 : 2094);
    const std::u16string other = texts.Text(k == kFaxList ? 2094 : 2093);
    // These four columns get width 0: the rows carry the fields, but the user sees only company,
    // name and address.
    list->InsertFieldColumn(Q(kColumnId), 0, kFieldId);
    list->InsertFieldColumn(Q(kColumnCompanyKana), 0, kFieldCompanyKana);
    list->InsertFieldColumn(Q(kColumnNameKana), 0, kFieldNameKana);
    list->InsertFieldColumn(Q(other), 0, k == kFaxList ? kFieldMail : kFieldFax);
    list->InsertFieldColumn(Q(texts.Text(2091)), 100, kFieldCompany);
    list->InsertFieldColumn(Q(texts.Text(2092)), 100, kFieldName);
    // The address takes what the two 100-pixel columns leave, 344 - 200 = 144, so the list's
    // geometry has to be set before this.
    list->InsertFieldColumn(Q(address), list->width() - 200, k == kFaxList ? kFieldFax : kFieldMail);
    list->SetSortColumn(4);
    list->SortItems();
    lists_[k] = list;
  }

  CAddrDlg::ViewLinks links;
  links.book = [this](int book) -> const CAIList& { return app_.AddressBook(book); };
  links.destinations = lists_;
  links.listsChanged = [this] { UpdateSendButton(); };
  links.retry = [this] {
    // StartWorker assigns to `worker_`, and assigning to a std::thread that is still joinable ends
    // the program; the old thread is joined first.
    JoinWorker();
    StartWorker();
  };
  addrDlg_ = new CAddrDlg(texts, app.Index(), std::move(links), tab_);
  addrDlg_->StoreValues(settings_);
  tab_->addTab(addrDlg_, Q(texts.Text(2002)));
  tab_->addTab(etc_, Q(texts.Text(2003)));
  // Connected after both pages are added, so adding them does not run the handler; OnInitialUpdate
  // calls it once itself.
  connect(tab_, &QTabWidget::currentChanged, this, &CTelesendView::OnTcnSelchangeTab);

  const auto button = [&](const char* name, UINT text, int x, int y, void (CTelesendView::*handler)()) {
    auto* control = new QPushButton(Q(texts.Text(text)), this);
    control->setObjectName(name);
    control->setGeometry(x, y, 82, 28);
    connect(control, &QPushButton::clicked, this, handler);
    return control;
  };
  delete_ = button("1011", 2005, 588, 564, &CTelesendView::OnBnClickedBtnDelete);
  save_ = button("1012", 2008, 674, 564, &CTelesendView::OnBnClickedBtnSave);
  clear_ = button("1013", 2009, 760, 564, &CTelesendView::OnBnClickedBtnClear);
  // Save's text is the row's longest: its button takes what it needs, Clear moves along.
  save_->resize(std::max(save_->width(), save_->sizeHint().width()), save_->height());
  // With Save at its normal 82 pixels its right edge is 755 and Clear stays at 760; if Save needs
  // 100, the edge is 773 and Clear moves to 778.
  clear_->move(std::max(clear_->x(), save_->geometry().right() + 5), clear_->y());
  send_ = button("1014", 2006, 760, 596, &CTelesendView::OnBnClickedBtnSend);
  cancel_ = button("1015", 2007, 849, 596, &CTelesendView::OnBnClickedBtnCancel);
  send_->setDefault(true);
  send_->setEnabled(false);
}

// The frame's destructor has normally joined already; a second call finds nothing joinable and
// returns.
CTelesendView::~CTelesendView() { JoinWorker(); }

const ManualCounters& CTelesendView::Counters() const { return addrDlg_->Counters(); }

void CTelesendView::JoinWorker() {
  if (!worker_.joinable()) return;
  // The worker's steps run on this (the GUI) thread: serve them while waiting.
  while (workerThreadAlive_) platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10));
  worker_.join();
}

// Fills the controls once the window is shown and then starts the worker. The saved settings come
// before the worker, whose request takes the cover page position from them.
void CTelesendView::OnInitialUpdate() {
  WriteFuncLog("CTelesendView::OnInitialUpdate", "Start\n");
  OnTcnSelchangeTab(tab_->currentIndex());
  send_->setEnabled(false);
  if (!app_.GetUserInfoAndPriIPAddress()) {
    WriteFuncLog("CTelesendView::OnInitialUpdate", "no device user: the fax is cancelled\n");
    // This sends the cancel and closes the frame, so nothing after it may run and no worker is
    // started.
    OnBnClickedBtnCancel();
    return;
  }
  // If nothing is read, `settings_` keeps the initial values that the constructor took from the
  // two pages.
  if (app_.Document() != nullptr) app_.Document()->ReadData(settings_);
  ShowValues();
  addrDlg_->Counters() = CountManualRows(settings_);
  (settings_.coverPage == 1) ? etc_->OnBnClickedRadioCover() : etc_->OnBnClickedRadioNoCover();
  UpdateSendButton();
  if (QWidget* frame = window()) {
    frame->raise();
    frame->activateWindow();
  }
  StartWorker();
}

void CTelesendView::StartWorker() {
  // The request is filled on the GUI thread and moved into the worker, which then works on its own
  // object and not on `settings_`.
  auto request = std::make_unique<DeviceDataRequest>();
  request->target = app_.Target();
  request->user = app_.UserInfo();
  request->coverPagePosition = settings_.coverPagePosition;
  // Both flags are set before the thread exists; set afterwards, they could overwrite the false of
  // a worker that had already finished.
  workerRunning_ = true;
  workerThreadAlive_ = true;
  EnableCommands(false);
  worker_ = std::thread([this, request = std::move(request)] {
    // A failed retrieval offers the retry, whose handler joins this thread and starts another.
    if (!RecvDeviceData(*request, *this, app_.Texts()))
      platform::gui::RunOnGuiThread([this] { addrDlg_->ShowRetry(); });
    workerRunning_ = false;
    workerThreadAlive_ = false;
  });
}

void CTelesendView::OnTcnSelchangeTab(int page) {
  addrDlg_->setVisible(page == 0);
  etc_->setVisible(page == 1);
}

void CTelesendView::StoreValues() {
  addrDlg_->StoreValues(settings_);
  etc_->StoreValues(settings_);
  for (int k = 0; k < 4; ++k) {
    // Each list is rebuilt in display order, so row r here matches row r of the control.
    // OnBnClickedBtnSend relies on that match.
    settings_.lists[k].clear();
    for (int row = 0; row < lists_[k]->ItemCount(); ++row)
      settings_.lists[k].push_back(EntryToRow(lists_[k]->GetAddressItem(row), k));
  }
}

void CTelesendView::ShowValues() {
  addrDlg_->ShowValues(settings_);
  etc_->ShowValues(settings_);
  for (int k = 0; k < 4; ++k) {
    lists_[k]->clear();
    CAIList entries;
    for (const DestinationRow& row : settings_.lists[k]) entries.push_back(RowToEntry(row, k));
    lists_[k]->AddItemList(entries);
    lists_[k]->SortItems();
  }
}

void CTelesendView::UpdateSendButton() {
  const bool any = std::any_of(lists_.begin(), lists_.end(), [](const CAt* list) { return list->ItemCount() > 0; });
  // A destination alone is not enough: Send stays off until the worker's data is in.
  send_->setEnabled(any && !workerRunning_);
}

void CTelesendView::CloseAfterAnswer() {
  if (CMainFrame* frame = app_.MainFrame()) {
    // Must come before close(): closeEvent sends a cancel for a frame that is not marked as
    // answered.
    frame->SetAnswered();
    frame->close();
  }
}

void CTelesendView::OnBnClickedBtnSend() {
  WriteFuncLog("CTelesendView::OnBnClickedBtnSend", "Start\n");
  StoreValues();
  const SendOutcome outcome = SendFaxReply(settings_, etc_->SelectedCoverPageId(), app_.AddressBook(0),
                                           app_.AddressBook(1), addrDlg_->Counters(), app_.ServerName(),
                                           app_.GetPipeNameLocalID(), app_.StartedBy(), app_.GetClock());
  // Rows the re-check turned into typed-in ones show it.
  for (int k = 0; k < 4; ++k)
    for (int row = 0; row < lists_[k]->ItemCount(); ++row)
      if (settings_.lists[k][static_cast<std::size_t>(row)][kRowId] == kManualEntryId)
        lists_[k]->ReplaceItemId(row, kManualEntryId);
  // Without a destination the window stays open for another try. Without a block the job is
  // cancelled, which also closes the window. An undelivered reply closes it with no cancel, as the
  // frame is then marked as answered.
  switch (outcome) {
    case SendOutcome::kNoDestination:
      return;
    case SendOutcome::kNoBlock:
      ShowError(app_.Texts().Text(2204));
      OnBnClickedBtnCancel();
      return;
    case SendOutcome::kNotDelivered:
      ShowError(app_.Texts().Text(2202));
      break;
    case SendOutcome::kReplied:
      break;
  }
  CloseAfterAnswer();
}

void CTelesendView::OnBnClickedBtnCancel() {
  // Whether the cancel arrived is not checked; the window closes in either case.
  SendCancel(app_.ServerName(), app_.GetPipeNameLocalID(), app_.StartedBy(), app_.GetClock());
  CloseAfterAnswer();
}

void CTelesendView::OnBnClickedBtnDelete() {
  // Rows are taken from the bottom up, as removing one shifts those below it: taking row 1 first
  // would turn row 2 into row 1 and the loop would miss it. A taken item belongs to the caller,
  // hence the delete.
  for (CAt* list : lists_)
    for (int row = list->ItemCount() - 1; row >= 0; --row)
      if (list->topLevelItem(row)->isSelected()) delete list->takeTopLevelItem(row);
  // The counters are worked out from `settings_`, so the shortened lists are stored before
  // counting.
  StoreValues();
  addrDlg_->Counters() = CountManualRows(settings_);
  UpdateSendButton();
}

void CTelesendView::OnBnClickedBtnClear() {
  for (CAt* list : lists_) {
    list->clear();
    list->SetSortColumn(-1);
    list->SetSortColumn(4);
  }
  addrDlg_->InitialValue();
  etc_->InitialValue();
  // The book choice is read after InitialValue has reset the page, so the tabs are refilled from
  // the book then selected.
  addrDlg_->InsertItemList(app_.AddressBook(addrDlg_->BookChoice()));
  StoreValues();
  UpdateSendButton();
}

void CTelesendView::OnBnClickedBtnSave() {
  StoreValues();
  const CTelesendDoc* document = app_.Document();
  // A missing document is reported like a failed write.
  if (document == nullptr || !document->WriteData(settings_)) ShowError(app_.Texts().Text(2203));
}

// Called from either thread. Turning commands off also blocks closing the frame, so the user
// cannot end the job while the worker starts.
void CTelesendView::EnableCommands(bool enabled) {
  platform::gui::RunOnGuiThread([&] {
    if (CMainFrame* frame = app_.MainFrame()) frame->EnableClose(enabled);
    cancel_->setEnabled(enabled);
    if (enabled) {
      // Cleared before UpdateSendButton, which would otherwise keep Send off; the thread itself
      // may still be finishing.
      workerRunning_ = false;
      UpdateSendButton();
    } else {
      send_->setEnabled(false);
    }
  });
}

bool CTelesendView::CoverPageListEmpty() {
  bool empty = true;
  // The call returns only after the GUI thread has run the step, so the local captured by
  // reference is valid and filled.
  platform::gui::RunOnGuiThread([&] { empty = etc_->CoverPageListEmpty(); });
  return empty;
}

void CTelesendView::SetCoverPages(std::vector<CoverPageItem> pages, int position) {
  platform::gui::RunOnGuiThread([&] {
    // The page's present values are kept before its cover page list is replaced.
    etc_->StoreValues(settings_);
    etc_->SetCoverPages(pages, position);
  });
}

void CTelesendView::SetProgressRange(int low, int high) {
  platform::gui::RunOnGuiThread([&] { addrDlg_->SetProgressRange(low, high); });
}
void CTelesendView::StepProgress() {
  platform::gui::RunOnGuiThread([&] { addrDlg_->StepProgress(); });
}
void CTelesendView::SetProgressPosition(int position) {
  platform::gui::RunOnGuiThread([&] { addrDlg_->SetProgressPosition(position); });
}

void CTelesendView::HandOverBooks(CAIList personal, CAIList shared) {
  // The books are swapped on the GUI thread because the address page reads them there by
  // reference.
  platform::gui::RunOnGuiThread([&] { app_.SetAddressBooks(std::move(personal), std::move(shared)); });
}

void CTelesendView::ShowAddressBooks() {
  platform::gui::RunOnGuiThread([&] { addrDlg_->ShowAddressBooks(); });
}

void CTelesendView::ShowError(const std::u16string& text) { app_.ShowError(text); }

}  // namespace telesend
