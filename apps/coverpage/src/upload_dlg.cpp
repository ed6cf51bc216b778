/*
 * Lets a user pick a stored cover page slot, see its image and replace it with the current
 * document. The dialog's constructor reads the server settings, builds the list and preview panes
 * and fetches the slot list; selecting a row enables the upload button and, with preview on,
 * downloads that row's image and hands it to the preview pane. The list, the pane and the dialog
 * find each other through file-level pointers set on construction and cleared on destruction, so
 * uses test them for null. Listing and storing run on a worker thread while the GUI is served;
 * image downloads block the caller.
 */
#include "leafwright/upload_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QApplication>
#include <condition_variable>
#include <cstdio>
#include <curl/curl.h>
#include <mutex>
#include <thread>

#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/localized_strings.h"
#include "leafwright/multipart_client.h"
#include "leafwright/page_image.h"
#include "leafwright/resources.h"
#include "leafwright/trace_log.h"
#include "leafwright/upload_settings.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kIdsLoadImageFail = 62577;
constexpr long kDownloadTimeoutMs = 180000;
// A stored page image is a compressed one-bit page: far below this.
constexpr curl_off_t kMaxImageBytes = 16 << 20;

CProView* g_proView = nullptr;
CUploadListView* g_listView = nullptr;
CUploadDlg* g_dialog = nullptr;

QString Text(int id) { return QString::fromStdString(CLrcText().GetString(id)); }

void Tell(QWidget* owner, const std::string& text) {
  const std::u16string wide = platform::Utf8ToWide(text);
  const std::u16string caption = platform::Utf8ToWide(CLrcText().GetString(resources::kIdsAppTitle));
  MessageBoxW(static_cast<HWND>(owner), wide.c_str(), caption.c_str(), MB_OK);
}

// Multiplying before dividing keeps the fraction of the ratio; an integer kUploadHeight /
// kUploadWidth would be cut to a whole number first.
int PreviewHeight(int width) { return width * kUploadHeight / kUploadWidth; }

}  // namespace

// The preview pane.

CProView::CProView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("CProView");
  g_proView = this;
  UpdateScrollSizes();
}

CProView::~CProView() {
  // A newer pane may have registered itself meanwhile, and its pointer must survive the end of
  // this one.
  if (g_proView == this) g_proView = nullptr;
}

CProView* CProView::Instance() { return g_proView; }

// Returns 1 when the new image has been taken over and 0 when the file cannot be loaded. The old
// image is dropped first, so a failed load leaves an empty pane rather than the picture of another
// slot.
int CProView::LoadImage(const std::filesystem::path& file) {
  image_.reset();
  auto image = std::make_unique<CPageImage>([this](const std::string& text) { Tell(this, text); });
  if (!image->Load(file)) {
    viewport()->update();
    Tell(this, CLrcText().GetString(kIdsLoadImageFail));
    return 0;
  }
  image_ = std::move(image);
  // The scroll range depends on image_, so it is worked out after the new image is in place.
  UpdateScrollSizes();
  viewport()->update();
  return 1;
}

// Turning preview on asks the list for the current row's image. Turning it off keeps the loaded
// image and just stops paintEvent from drawing it.
void CProView::SetPreview(bool preview) {
  preview_ = preview;
  if (preview && g_listView) g_listView->PreviewCurrent();
  viewport()->update();
}

void CProView::ClearImage() {
  image_.reset();
  viewport()->update();
}

void CProView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().base());
  if (!image_ || !preview_) return;
  const int width = viewport()->width();
  // Shifting the origin by the scroll offset lets the image be drawn at 0, 0: at a vertical offset
  // of 200, image row 200 lands on the pane's top row.
  painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  image_->Draw(painter, 0, 0, width, PreviewHeight(width));
}

void CProView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
}

// The image is fitted to the pane's width, so there is nothing to scroll sideways. Downward the
// range is the part that does not fit: an image 900 high in a pane 300 high gives 0 to 600, and
// one that fits gives 0 to 0.
void CProView::UpdateScrollSizes() {
  const int height = image_ ? PreviewHeight(viewport()->width()) : 100;
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setRange(0, 0);
}

// The list of storeSlots.

CUploadListView::CUploadListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("CUploadListView");
  g_listView = this;
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Sorting stays off because an item's position in the tree serves as its index into rows_.
  setSortingEnabled(false);
  header()->setSectionsClickable(false);
  setHeaderLabels({"ID", Text(62459), Text(62460)});
  header()->setStretchLastSection(false);
  header()->resizeSection(0, 30);
  header()->resizeSection(1, 155);
  header()->resizeSection(2, 135);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });
}

CUploadListView::~CUploadListView() {
  if (g_listView == this) g_listView = nullptr;
  std::error_code ignored;
  // The list deletes the image files it downloaded; an empty localFile marks a row that was not
  // fetched.
  for (const UploadListRow& row : rows_)
    if (!row.localFile.empty()) std::filesystem::remove(row.localFile, ignored);
}

CUploadListView* CUploadListView::Instance() { return g_listView; }

// Fills rows_ and the tree in step, so that one index means the same slot in both. An empty slot
// list leaves the view as it is.
void CUploadListView::ShowList(const std::vector<CoverPageEntry>& storeSlots) {
  if (storeSlots.empty()) return;
  // With signals blocked, OnItemChanged does not run while rows_ and the tree disagree.
  const QSignalBlocker quiet(this);
  clear();
  rows_.clear();
  for (const CoverPageEntry& slot : storeSlots) {
    rows_.push_back({slot.slotId, slot.imagePath, slot.name, slot.timeStamp, {}});
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::number(slot.slotId));
    item->setText(1, QString::fromStdU16String(slot.name));
    item->setText(2, QString::fromStdU16String(slot.timeStamp));
  }
}

void CUploadListView::mousePressEvent(QMouseEvent* event) {
  // A click beside the rows leaves no row selected.
  if (!itemAt(event->position().toPoint())) clearSelection();
  QTreeWidget::mousePressEvent(event);
}

// Turns the selection into an index into rows_. Picking the current row again does not reload it,
// and losing the selection disables the upload button but leaves current_ at the last row.
void CUploadListView::OnItemChanged() {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  const int row = selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
  if (row >= 0 && row != current_) {
    current_ = row;
    PreviewCurrent();
  }
  if (g_dialog) g_dialog->EnableUpload(row >= 0);
}

// Brings the pane in line with current_: the row's image when preview is on and the row has one,
// otherwise an empty pane. FetchImage comes before LoadImage because it fills in localFile.
// LoadImage reports an unreadable file itself, so the message here covers a failed fetch.
void CUploadListView::PreviewCurrent() {
  if (!g_proView || current_ < 0 || current_ >= int(rows_.size())) return;
  const UploadListRow& row = rows_[std::size_t(current_)];
  if (preview_ && !row.imagePath.empty()) {
    if (FetchImage(current_)) {
      g_proView->LoadImage(rows_[std::size_t(current_)].localFile);
    } else {
      g_proView->ClearImage();
      Tell(this, CLrcText().GetString(kIdsLoadImageFail));
    }
  } else {
    g_proView->ClearImage();
  }
  setFocus();
}

void CUploadListView::SetPreview(bool preview) {
  // Set before the pane is told, because the pane calls back into PreviewCurrent, which reads this
  // flag and would clear the pane on the old value.
  preview_ = preview;
  if (g_proView) g_proView->SetPreview(preview);
  setFocus();
}

// Gives the slot of the row at current_, or else the lowest id from 2 up that the list does not
// use: with slots 2, 3 and 5 that is 4.
std::int32_t CUploadListView::GetUploadSlot() const {
  if (current_ >= 0 && current_ < int(rows_.size())) return rows_[std::size_t(current_)].slotId;
  for (std::int32_t id = 2;; ++id)
    if (std::none_of(rows_.begin(), rows_.end(), [id](const UploadListRow& row) { return row.slotId == id; }))
      return id;
}

// Returns 1 when the row's image is on disk, 0 otherwise. A successful download is remembered in
// localFile, so coming back to the row costs no second request; a failure leaves it empty, and the
// next attempt asks the server again.
int CUploadListView::FetchImage(int index) {
  if (index < 0 || index >= int(rows_.size())) return 0;
  UploadListRow& row = rows_[std::size_t(index)];
  if (!row.localFile.empty()) return 1;
  const std::filesystem::path file = NewImageFileName(g_dialog ? g_dialog->WorkFolder() : std::filesystem::path());
  if (file.empty() || !DownloadFile(UploadServer().address, row.imagePath, file)) return 0;
  row.localFile = file;
  return 1;
}

// The download.

namespace {

// Passed from DownloadFile to WriteBody through CURLOPT_WRITEDATA; bytes adds up what arrived over
// all calls of one transfer.
struct Download {
  std::FILE* file = nullptr;
  curl_off_t bytes = 0;
};

// libcurl aborts the transfer when the return value differs from the length it handed over, so
// both the size limit and a short write end in a failed download. Counting here also covers
// replies that do not announce their length: the piece that would pass 16777216 bytes is not
// written.
size_t WriteBody(char* data, size_t size, size_t count, void* context) {
  auto& download = *static_cast<Download*>(context);
  const size_t length = size * count;
  download.bytes += curl_off_t(length);
  if (download.bytes > kMaxImageBytes) return 0;
  return std::fwrite(data, 1, length, download.file);
}

}  // namespace

// Returns true once the complete image is in localFile. If the transfer fails, the partial file is
// removed, so the caller does not find half an image under that name.
bool DownloadFile(const std::u16string& host, const std::u16string& path, const std::filesystem::path& localFile) {
  if (!IsRequestableImagePath(path)) return false;
  CoverPageRequest request;
  request.host = host;
  request.objectPath = path;
  request.port = StorePort();
  const std::string url = PostUrl(request);
  if (url.empty()) return false;
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  Download download;
  download.file = std::fopen(localFile.c_str(), "wb");
  bool ok = false;
  if (download.file) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Watchpost Session");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kDownloadTimeoutMs);
    // This limit covers the whole transfer including the connection, so the two limits do not add
    // up to 360 seconds.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kDownloadTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, kMaxImageBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &download);
    long status = 0;
    // FAILONERROR turns replies of 400 and up into errors. The test for 200 also rejects the rest,
    // such as a redirect, which is not followed here and whose body is not the image.
    ok = curl_easy_perform(easy) == CURLE_OK && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
         status == 200;
    // fclose stands first so that the file is closed whatever ok holds. Its result counts because
    // buffered data may first fail to reach the disk here.
    ok = std::fclose(download.file) == 0 && ok;
  }
  curl_easy_cleanup(easy);
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(localFile, ignored);
  }
  return ok;
}

// The frame.

CViewFrameWnd::CViewFrameWnd(QWidget* parent) : QWidget(parent) {
  setObjectName("CViewFrameWnd");
  setWindowTitle("UpLoad Frame Window");
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* list = new CUploadListView(splitter);
  auto* preview = new CProView(splitter);
  splitter->addWidget(list);
  splitter->addWidget(preview);
  splitter->setChildrenCollapsible(true);
  splitter->setSizes({340, 220});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
}

// The dialog.

CUploadDlg::CUploadDlg(CDrawView& view, QWidget* parent) : QDialog(parent), view_(view) {
  setObjectName("130");
  preview_ = new QCheckBox(this);
  preview_->setObjectName("1045");
  upload_ = new QPushButton(this);
  upload_->setObjectName("1002");
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("IDCANCEL");
  connect(preview_, &QCheckBox::clicked, this, [this] { OnPreview(); });
  connect(upload_, &QPushButton::clicked, this, [this] { OnUpload(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  OnInitDialog();
}

// The child windows are deleted later, by the QWidget destructor. Clearing the pointer here keeps
// the list from calling a dialog that is already partly gone.
CUploadDlg::~CUploadDlg() {
  if (g_dialog == this) g_dialog = nullptr;
}

CUploadDlg* CUploadDlg::Instance() { return g_dialog; }

// The order matters: the server settings are read before LoadList uses them, and the frame is
// built before LoadList because the slots go into the list inside it.
void CUploadDlg::OnInitDialog() {
  g_dialog = this;
  setWindowTitle(Text(62641));
  upload_->setText(Text(62642));
  cancel_->setText(Text(62628));
  preview_->setText(Text(62644));
  ServerSettings(false);
  resize(587, 390);
  for (QWidget* widget :
       {static_cast<QWidget*>(preview_), static_cast<QWidget*>(upload_), static_cast<QWidget*>(cancel_)})
    widget->resize(widget->sizeHint());
  preview_->move(345, 310);
  upload_->move(345, 334);
  cancel_->move(460, 334);
  frame_ = new CViewFrameWnd(this);
  frame_->setGeometry(QRect(QPoint(10, 10), QPoint(570, 300)));
  frame_->show();
  EnableUpload(false);
  listFailed_ = !LoadList();
}

// Runs command on a worker thread and returns its result, while this thread alternates between
// serving the GUI and waiting up to 5 ms for the end. Because the GUI stays live, the dialog is
// disabled and busy_ blocks reject(), so the user can neither start a second command nor close the
// window. An exception must not leave command: on the worker thread it would end the program.
int CUploadDlg::RunCommand(const std::function<int()>& command) {
  busy_ = true;
  const bool enabled = isEnabled();
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int result = -1;
  std::thread worker([&] {
    const int answer = command();
    // Both values change under the mutex, so the waiting side cannot see done without the matching
    // result.
    const std::lock_guard lock(mutex);
    result = answer;
    done = true;
    finished.notify_one();
  });
  for (;;) {
    platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10));
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; })) break;
  }
  // The worker refers to the mutex, the condition and the result on this stack, so it must have
  // ended before they go.
  worker.join();
  QApplication::restoreOverrideCursor();
  setEnabled(enabled);
  busy_ = false;
  return result;
}

// Returns false after the user has been told of the failure. The worker writes storeSlots and this
// thread reads it after RunCommand has joined the worker, so it needs no lock of its own.
bool CUploadDlg::LoadList() {
  SetStorePort(UploadServer().port);
  std::vector<CoverPageEntry> storeSlots;
  const std::filesystem::path folder = folder_.Path();
  const std::u16string host = UploadServer().address;
  platform::Clock& clock = *Editor().clock;
  if (RunCommand([&] { return ListCoverPages(folder, host, storeSlots, TraceLog::Instance(), clock); }) != 0) {
    Fail(resources::kIdsUploadFail);
    return false;
  }
  if (g_listView) g_listView->ShowList(storeSlots);
  return true;
}

// reject() does nothing while busy_ is set, so this must be called after RunCommand has returned.
void CUploadDlg::Fail(int textId) {
  Tell(this, CLrcText().GetString(textId));
  reject();
}

// When loading the list fails in the constructor, reject() has run before exec() starts and would
// not stop the dialog from opening. The flag makes exec() return Rejected at once.
int CUploadDlg::exec() { return listFailed_ ? QDialog::Rejected : QDialog::exec(); }

void CUploadDlg::OnPreview() {
  if (g_listView) g_listView->SetPreview(preview_->isChecked());
}

void CUploadDlg::EnableUpload(bool enable) { upload_->setEnabled(enable); }

void CUploadDlg::reject() {
  // A running command ends by itself, within its time-out; the dialog waits for it.
  if (busy_) return;
  if (frame_) frame_->close();
  QDialog::reject();
}

// CreateCoverPage has to come before SendCoverPageImage, because it supplies the serviceId the
// image is sent with. The three outcomes let the user be told whether storing failed outright or
// the slot was stored without its image; the dialog is accepted when both steps succeed.
void CUploadDlg::OnUpload() {
  FieldLayout layout = view_.GetDocument().BuildFieldLayout();
  if (g_listView) layout.coverPageId = g_listView->GetUploadSlot();
  // The page image first: when it cannot be made the device is asked nothing and the slot keeps
  // what it holds (an empty or earlier file must not go up).
  if (!RenderUploadPage(view_, folder_.Path())) return Fail(resources::kIdsUploadFail);
  const std::filesystem::path folder = folder_.Path();
  const std::u16string host = UploadServer().address;
  const std::filesystem::path image = UploadServer().imagePath;
  platform::Clock& clock = *Editor().clock;
  enum { kStored, kSlotUnchanged, kStoredWithoutImage };
  // The device replaces the slot on CREATE: once it has, a failed image cannot be undone.
  const int outcome = RunCommand([&] {
    std::uint32_t serviceId = 0;
    if (CreateCoverPage(folder, host, layout, serviceId, TraceLog::Instance(), clock) != 0) return kSlotUnchanged;
    if (SendCoverPageImage(folder, host, image, serviceId, TraceLog::Instance(), clock) != 0)
      return kStoredWithoutImage;
    return kStored;
  });
  if (outcome == kSlotUnchanged) return Fail(resources::kIdsUploadFail);
  if (outcome == kStoredWithoutImage) return Fail(resources::kIdsUploadFailWithoutImage);
  if (frame_) frame_->close();
  accept();
}

}  // namespace leafwright
