/*
 * Shows one event of a device in a modal dialog, with its thumbnail and the entry's unread count,
 * and runs the actions on its document. The constructor builds the controls; SetEntry must come
 * before exec, which reads the entry's settings and fetches the thumbnail before the window opens.
 * Preview, print and delete talk to the device directly on the GUI thread. Saving uses a worker
 * thread instead, which meets the GUI thread in the Download struct through two flags. The caller
 * reads the results after exec.
 */
#include "UI/EventDlg.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "HTTP/Errors.h"
#include "IS/Config.h"
#include "IS/InformationServer.h"
#include "System/ConfigSnapshot.h"
#include "System/System.h"
#include "UI/BitmapStretcher.h"
#include "UI/EntryListCtrl.h"
#include "UI/Handler.h"
#include "UI/Icons.h"
#include "UI/Message.h"
#include "UI/Resources.h"
#include "UI/Shell.h"
#include "UI/Strings.h"
#include "UI/Utility.h"
#include "bramble/filesystem/unique_entry.h"
#include "platform/dialog_units.h"
#include "platform/gui_thread.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Watchpost::UI {
namespace {

namespace fs = std::filesystem;

QString Text(UINT id) { return QString::fromStdU16String(LoadLrcString(id)); }

// Notices a quit request of the application while the dialog waits for a download.
class QuitWatcher : public QObject {
 public:
  QuitWatcher() { qApp->installEventFilter(this); }
  ~QuitWatcher() override { qApp->removeEventFilter(this); }
  bool quit = false;

 protected:
  // The filter sits on the application and so sees events for other objects too; only a Quit sent
  // to qApp itself is held back. quit stays true afterwards, and OnSave reads it to send the
  // request again.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::Quit) {
      quit = true;
      return true;  // posted again once the download has ended
    }
    return false;
  }
};

// Swallows user input to `dialog` and its controls while it lives: a download's wait keeps
// painting and timers going, but no second Save, Print or Delete starts.
class InputShield : public QObject {
 public:
  explicit InputShield(QWidget& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~InputShield() override { qApp->removeEventFilter(this); }

 protected:
  // Returning true drops the event. Shortcut is tested by itself because isInputEvent does not
  // cover it. Input to widgets outside the dialog's window passes, as do paint and timer events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!event->isInputEvent() && event->type() != QEvent::Shortcut) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && (widget == &dialog_ || dialog_.isAncestorOf(widget));
  }

 private:
  QWidget& dialog_;
};

// The save dialog's filter for a document's extension.
QString SaveFilter(const std::u16string& extension) {
  // The extension includes its dot and is compared exactly: ".pdf" gives "PDF (*.pdf)", while
  // ".PDF" or an empty extension falls through to the last line.
  const QString ext = QString::fromStdU16String(extension);
  if (extension == u".jpeg") return QString("JPEG (*%1)").arg(ext);
  if (extension == u".pdf") return QString("PDF (*%1)").arg(ext);
  if (extension == u".tif") return QString("TIFF (*%1)").arg(ext);
  if (extension == u".xml") return QString("XML (*%1)").arg(ext);
  return "Unknown Typeed File (*)";
}

}  // namespace

struct EventDlg::Pimpl {
  EventDlg& dialog;
  MachineEvent::Event event;
  MonitoredEntry::EntryManager* manager = nullptr;
  ID entryID;
  ID eventID;

  std::int32_t eraseTime = 0;
  bool markRead = false;
  bool confirmDelete = false;
  bool eventLogRequested = false;

  // A save's download, shared with its thread: the thread writes, then raises the flag.
  struct Download {
    // typeKnown ends the first phase, with the extension or with an error; done ends the second,
    // the transfer into the temporary file. done is not raised after a failed first phase, so it
    // may be waited for only once that phase has succeeded.
    std::atomic<bool> typeKnown{false};
    std::atomic<bool> done{false};
    std::u16string extension;
    fs::path temporary;
    int error = 0;  // 1 device or HTTP, 2 system, 3 no temporary file

    // The running download's client, so that a quit can close its connection.
    std::mutex lock;
    std::condition_variable raised;
    std::optional<IS::InformationServer> client;

    void Register(const std::optional<IS::InformationServer>& running) {
      const std::lock_guard guard(lock);
      client = running;
    }
    // Closes the running download's connection: its thread ends at once.
    void Abort() {
      const std::lock_guard guard(lock);
      if (client) client->CloseConnection();
      client.reset();
    }
    // Raises `flag` and wakes the GUI thread waiting for it.
    void Raise(std::atomic<bool>& flag) {
      {
        const std::lock_guard guard(lock);
        flag = true;
      }
      raised.notify_all();
    }
    // Sleeps until `flag` is raised, for at most `most`.
    void Await(const std::atomic<bool>& flag, std::chrono::milliseconds most) {
      std::unique_lock guard(lock);
      raised.wait_for(guard, most, [&] { return flag.load(); });
    }
  };

  QGroupBox* eventGroup = nullptr;
  QGroupBox* frame = nullptr;
  QLabel* picture = nullptr;
  QLabel* unreadIcon = nullptr;
  QLabel* unreadCount = nullptr;
  QPushButton* login = nullptr;
  QPushButton* preview = nullptr;
  QPushButton* print = nullptr;
  QPushButton* save = nullptr;
  QPushButton* remove = nullptr;
  QCheckBox* markReadBox = nullptr;
  QPushButton* close = nullptr;

  Pimpl(EventDlg& d, const MachineEvent::Event& e) : dialog(d), event(e) {}

  const MonitoredEntry::EventProperty& Property() const { return event.event.GetProperty(); }
  bool HasDocument() const { return Property().GetDocID().has_value(); }
  IS::InformationServer Client() const { return IS::InformationServer::Create(event.MFP); }
  // Dereferences the optional, so it may be called only when HasDocument is true; Initialize keeps
  // to this by disabling the buttons that use it.
  const std::u16string& DocID() const { return *Property().GetDocID(); }

  template <class W>
  W* Make(const char* name, int x, int y, int width, int height) {
    auto* control = new W(&dialog);
    control->setObjectName(name);
    platform::gui::PlaceByDialogUnits(*control, x, y, width, height);
    return control;
  }
  QLabel* Label(const char* name, int x, int y, int width, int height, const QString& text) {
    auto* label = Make<QLabel>(name, x, y, width, height);
    // Plain text keeps QLabel from reading markup in texts that come from the event.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
  }
  QPushButton* Button(const char* name, int x, int y, UINT textId) {
    auto* button = Make<QPushButton>(name, x, y, 72, 16);
    button->setText(Text(textId));
    button->setAutoDefault(false);
    return button;
  }

  // The two buttons at the top right, each wide enough for its text in the platform's face: the
  // right one keeps its right edge, the left one follows it.
  void FitAtRight(QPushButton& left, QPushButton& right) {
    // Qt's right() is x + width - 1, hence the + 1 terms. With the right button at 400 and the
    // left at 290, both 100 wide, rightEdge is 499 and gap 11. Texts that need 120 and 110 put the
    // right button at 500 - 120 = 380 and the left one at 380 - 11 + 1 - 110 = 260. The gap must
    // be taken before the first setGeometry.
    const auto fit = [](QPushButton& button) { return std::max(button.width(), button.sizeHint().width()); };
    const int rightEdge = right.geometry().right();
    const int gap = right.x() - left.geometry().right();
    right.setGeometry(rightEdge + 1 - fit(right), right.y(), fit(right), right.height());
    left.setGeometry(right.x() - gap + 1 - fit(left), left.y(), fit(left), left.height());
  }

  void CreateControls() {
    Make<QGroupBox>("IDC_STATIC", 6, 0, 315, 28);
    Label("1124", 13, 12, 78, 8, Text(210));
    unreadIcon = Make<QLabel>("1125", 103, 11, 8, 8);
    unreadCount = Label("1126", 125, 12, 24, 8, {});
    login = Button("1127", 165, 8, 195);
    FitAtRight(*login, *Button("1128", 241, 8, 183));
    eventGroup = Make<QGroupBox>("1129", 6, 30, 315, 283);
    const MonitoredEntry::EventProperty& property = Property();
    const struct {
      const char* label;
      const char* value;
      UINT text;
      std::u16string shown;
    } rows[] = {
        {"1068", "1073", 121, GetMachineText(event.MFP)},
        {"1069", "1074", 122, GetUserText(event.User)},
        {"1070", "1075", 123, property.GetCategory()},
        {"1071", "1076", 124, property.GetInfo()},
        {"1072", "1077", 125, FormatEventTime(property.GetTime())},
    };
    int y = 42;
    for (const auto& row : rows) {
      Label(row.label, 13, y, 78, 8, Text(row.text));
      Label(row.value, 103, y, 204, 8, QString::fromStdU16String(row.shown));
      y += 12;
    }
    // Stays hidden: the frame lends its rectangle to the thumbnail's size and place and to
    // CompactLayout.
    frame = Make<QGroupBox>("1114", 25, 114, 270, 150);
    frame->hide();
    picture = Make<QLabel>("1080", 31, 126, 15, 13);
    preview = Button("1067", 13, 270, 166);
    print = Button("1078", 89, 270, 167);
    save = Button("1079", 165, 270, 172);
    remove = Button("1130", 241, 270, 212);
    markReadBox = Make<QCheckBox>("1131", 13, 294, 299, 10);
    markReadBox->setText(Text(206));
    close = Button("IDOK", 241, 319, 192);
    dialog.setFixedSize(platform::gui::DialogUnitRect(dialog, 0, 0, 327, 342).size());

    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    Handle("1127", [this] { OnLogin(); });
    Handle("1128", [this] { OnEventLogViewer(); });
    Handle("1067", [this] { OnPreview(); });
    Handle("1078", [this] { OnPrint(); });
    Handle("1079", [this] { OnSave(); });
    Handle("1130", [this] { OnDelete(); });
    QObject::connect(markReadBox, &QCheckBox::toggled, &dialog, [this](bool on) { markRead = on; });
  }

  template <class Body>
  void Handle(const char* name, Body body) {
    QObject::connect(&GetDlgItem<QPushButton>(dialog, name), &QPushButton::clicked, &dialog,
                     [this, body] { GuardHandler(&dialog, body); });
  }

  void ShowUnreadCount() {
    int unread = 0;
    // Without a manager, or when the entry no longer exists, the count stays 0. The lock covers
    // the lookup and the read and is released before the controls change.
    if (manager != nullptr) {
      const MonitoredEntry::EntryLock lock(*manager);
      if (manager->GetEntryDB().Exists(entryID))
        unread = manager->GetEntryDB().GetEntry(entryID).GetEventLogRef().GetUnreadCount();
    }
    const QIcon icon = LoadIconResource(unread >= 1 ? resources::IDI_EVENTS_UNREAD : resources::IDI_EVENTS_READ);
    unreadIcon->setPixmap(icon.pixmap(unreadIcon->size()));
    QFont font = dialog.font();
    font.setWeight(unread > 0 ? QFont::Bold : QFont::Normal);
    unreadCount->setFont(font);
    unreadCount->setText(QString::number(unread) + Text(211));
    unreadCount->adjustSize();
    FitUnreadCount();
  }

  // The count, as wide as its text, ends a gap before the Login button, which moved left when the
  // buttons grew for their texts: the count first closes up to the icon, then both move into the
  // room the caption's text leaves, the caption ending before the icon.
  void FitUnreadCount() {
    // Example with gap 8: icon at 200, 16 wide; count at 240, 100 wide; Login at 330. over is 340
    // + 8 - 330 = 18. The count can close up by 240 - 224 = 16, so 2 remain. If the caption's text
    // ends at 100 there is room for 92, and shift is 2: the icon goes to 198, the count to 222,
    // ending 8 before Login. With too little room shift is capped, so the icon does not run into
    // the caption's text.
    const int gap = platform::gui::DialogUnitRect(dialog, 0, 0, 4, 0).width();
    const int over = unreadCount->geometry().right() + 1 + gap - login->x();
    if (over <= 0) return;
    const int closer = std::min(over, unreadCount->x() - (unreadIcon->geometry().right() + 1 + gap));
    auto& caption = GetDlgItem<QLabel>(dialog, "1124");
    const int captionEnd = caption.x() + caption.fontMetrics().horizontalAdvance(caption.text());
    const int shift = std::clamp(over - std::max(closer, 0), 0, std::max(0, unreadIcon->x() - gap - captionEnd));
    unreadIcon->move(unreadIcon->x() - shift, unreadIcon->y());
    unreadCount->move(unreadCount->x() - std::max(closer, 0) - shift, unreadCount->y());
    caption.resize(std::min(caption.width(), unreadIcon->x() - gap - caption.x()), caption.height());
  }

  // Without a manager or entry the fields keep their defaults: no confirmation, nothing marked as
  // read, an erase time of 0. markRead is assigned as well as the box, because toggled is not
  // emitted when the box already has that state.
  void ReadEntrySettings() {
    if (manager == nullptr) return;
    const MonitoredEntry::EntryLock lock(*manager);
    if (!manager->GetEntryDB().Exists(entryID)) return;
    const MonitoredEntry::Entry& entry = manager->GetEntryDB().GetEntry(entryID);
    if (!entry.GetProperty().GetMonitoring()) login->hide();
    const MonitoredEntry::Config& settings = entry.GetProperty().GetConfig();
    eraseTime = settings.EraseTime;
    markRead = settings.EventRead;
    confirmDelete = settings.DeleteMsg;
    eventLogRequested = false;
    markReadBox->setChecked(markRead);
  }

  void ShowThumbnail() {
    std::unique_ptr<IS::MemoryImage> image;
    {
      const WaitCursor wait;
      IS::InformationServer client = Client();
      image = IS::GetThumbnail(client, event.User, *Property().GetThumbNailURL());
    }
    const QImage& bitmap = image->GetBitmap();
    if (bitmap.isNull()) return;  // nothing to show; no message
    const QImage fitted = BitmapStretcher()(frame->size(), bitmap);
    picture->setPixmap(QPixmap::fromImage(fitted));
    // The label needs its final size before it is centred over the frame.
    picture->resize(fitted.size());
    CenterOverWindow(*picture, *frame, dialog);
  }

  // Initialize comes here on an HTTP error of the thumbnail request, whatever its cause.
  void ShowDeletedNotice() {
    for (QWidget* control : DocumentControls()) control->setEnabled(false);
    picture->setPixmap({});
    picture->setTextFormat(Qt::PlainText);
    picture->setFont(dialog.font());
    picture->setText(Text(215));
    picture->adjustSize();
    CenterOverWindow(*picture, *frame, dialog);
  }

  std::vector<QWidget*> DocumentControls() const { return {preview, print, save, remove, markReadBox}; }

  // Cuts away the part from the frame's top to the group's bottom. With the group reaching from 60
  // to 625 and the frame at 228, removed is 626 - 228 = 398: the group shrinks to 168, the close
  // button moves up by 398 and the dialog becomes 398 shorter.
  void CompactLayout() {
    for (QWidget* control : {static_cast<QWidget*>(frame), static_cast<QWidget*>(picture)}) control->hide();
    for (QWidget* control : DocumentControls()) {
      control->hide();
      control->setEnabled(false);
    }
    const int removed = eventGroup->geometry().bottom() + 1 - frame->geometry().top();
    eventGroup->resize(eventGroup->width(), frame->geometry().top() - eventGroup->geometry().top());
    close->move(close->x(), close->y() - removed);
    dialog.setFixedSize(dialog.width(), dialog.height() - removed);
  }

  // The entry settings are read before the thumbnail, so they hold on the early returns too.
  // Errors other than HTTP pass through to the caller of exec.
  void Initialize() {
    dialog.setWindowTitle(Text(117));
    SetWindowIcon(dialog);
    ShowUnreadCount();
    ReadEntrySettings();
    if (!Property().GetThumbNailURL()) {
      CompactLayout();
      return;
    }
    try {
      ShowThumbnail();
    } catch (const HTTP::Error&) {
      ShowDeletedNotice();
      return;
    }
    // The document actions need the document's id.
    if (!HasDocument())
      for (QWidget* control : {preview, print, save, remove}) control->setEnabled(false);
  }

  void OnLogin() { Client().GetLoginURL(event.User, 3); }

  void OnEventLogViewer() {
    Shell::RequestEventLogViewer();
    // Set before reject, because closing lets exec return and the caller can then ask
    // IsEventLogRequested.
    eventLogRequested = true;
    dialog.reject();
  }

  void OnPreview() {
    try {
      std::u16string path;
      {
        const WaitCursor wait;
        std::u16string work = GetWorkTempDir();
        // Takes off the last character, which presumes a path that ends in a separator and is not
        // empty. Each preview gets a directory of its own below this folder, so the fixed name
        // "prev" does not clash with an earlier one.
        work.pop_back();
        const fs::path workFolder = platform::WideToUtf8(work);
        fs::create_directories(workFolder);
        const auto folder = bramble::filesystem::create_unique_directory(workFolder, "");
        path = platform::Utf8ToWide((*folder / "prev").string());
        IS::InformationServer client = Client();
        client.SetIsRead(markRead);
        client.DownloadImage(event.User, DocID(), path, IS::GetConfig()[IS::Config::DOWNLOAD_IMAGE]);
      }
      System::ShellExecuteOpen(path);
    } catch (const HTTP::Error&) {
      Message::FileAccessError(&dialog);
    }
  }

  void OnPrint() {
    try {
      const WaitCursor wait;
      IS::InformationServer client = Client();
      client.SetIsRead(markRead);
      client.Print(event.User, DocID(), IS::GetConfig()[IS::Config::PRINT]);
    } catch (const HTTP::Error&) {
      Message::FileAccessError(&dialog);
    }
  }

  // The dialog closes only after a successful delete; a declined confirmation or an HTTP error
  // leaves it open. NoAuthority is caught ahead of the general error because catch clauses are
  // tried in order.
  void OnDelete() {
    if (confirmDelete && !Message::Affirmation(resources::IDS_CONFIRM_DELETE_DOCUMENT, &dialog)) return;
    try {
      const WaitCursor wait;
      Client().Delete(event.User, DocID(), IS::GetConfig()[IS::Config::DELETE]);
    } catch (const HTTP::NoAuthority&) {
      Message::NoDeleteAuthority(&dialog);
      return;
    } catch (const HTTP::Error&) {
      Message::FileAccessError(&dialog);
      return;
    }
    dialog.accept();
  }

  // The download of a save, on a thread of its own.
  static void RunDownload(Download& download, const MachineEvent::Event& event, const std::u16string& docID,
                          bool markRead) {
    // An exception that left the thread's function would end the program, so failures of the
    // device calls become codes. A failure before the type is known raises typeKnown alone; after
    // that, both the failed temporary file and the finished transfer raise done.
    const auto fail = [&](int code) { download.error = code; };
    std::optional<IS::InformationServer> client;
    try {
      client = IS::InformationServer::Create(event.MFP);
      download.Register(client);
      client->SetIsRead(markRead);
      client->GetImage(event.User, docID);
      download.extension = client->GetImageExtension();
    } catch (const HTTP::Error&) {
      fail(1);
    } catch (...) {
      fail(2);
    }
    download.Raise(download.typeKnown);
    if (download.error != 0) {
      download.Register(std::nullopt);
      return;
    }
    fs::path temporary;
    if (GetTempFileName(platform::KnownFolder(platform::Folder::Temp), "~IM", 0, temporary) == 0) {
      fail(3);
      download.Raise(download.done);
      download.Register(std::nullopt);
      return;
    }
    // Stored before the transfer starts, so OnSave can remove the file even when SaveImage fails
    // halfway.
    download.temporary = temporary;
    try {
      client->SaveImage(platform::Utf8ToWide(temporary.string()));
    } catch (const HTTP::Error&) {
      fail(1);
    } catch (...) {
      fail(2);
    }
    download.Register(std::nullopt);
    download.Raise(download.done);
  }

  // Serves the GUI thread (painting, timers, tasks of other threads), the dialog's own input shut
  // out, until `flag` of `download` is raised.
  void WaitFor(Download& download, const std::atomic<bool>& flag) {
    const InputShield shield(dialog);
    // Takes turns between serving the GUI and sleeping; the sleep ends when the flag is raised, or
    // after 5 ms so that the GUI is served again.
    while (!flag) {
      platform::gui::ServeGuiWhileWaiting(std::chrono::milliseconds(10));
      download.Await(flag, std::chrono::milliseconds(5));
    }
  }

  void ReportDownloadError(int error) {
    if (error == 1)
      Message::FileAccessError(&dialog);
    else
      Message::SaveError(&dialog);
  }

  void OnSave() {
    // Waits twice: first for the type, which the file dialog's filter needs, then for the file,
    // which goes on loading while the user picks a name. The thread gets copies of the event, the
    // id and the mark-read choice, but download by reference, so it has to be joined before this
    // function ends.
    auto download = std::make_shared<Download>();
    QuitWatcher quit;
    std::thread worker;
    {
      const WaitCursor wait;
      worker = std::thread(RunDownload, std::ref(*download), event, DocID(), markRead);
      WaitFor(*download, download->typeKnown);
    }
    // Joining comes first, since until then the thread may still write the temporary file. The
    // quit event is posted, not sent, so it is delivered after this function has returned and
    // QuitWatcher has gone.
    const auto finish = [&] {
      if (worker.joinable()) worker.join();
      if (!download->temporary.empty()) {
        std::error_code ignored;
        fs::remove(download->temporary, ignored);
      }
      if (quit.quit) QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    };
    if (download->error != 0) {
      ReportDownloadError(download->error);
      finish();
      return;
    }
    if (quit.quit) {
      // The program is ending: no save dialog; the download's file goes once the thread is done.
      download->Abort();
      finish();
      return;
    }
    QFileDialog chooser(&dialog);
    chooser.setObjectName("IDD_SAVE_FILE");
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setNameFilter(SaveFilter(download->extension));
    // ".pdf" gives the suffix "pdf"; an empty extension or a lone dot gives none. The size test
    // also keeps substr(1) from throwing on an empty string.
    if (download->extension.size() > 1)
      chooser.setDefaultSuffix(QString::fromStdU16String(download->extension.substr(1)));
    const bool chosen = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    {
      const WaitCursor wait;
      // Waited for after a cancel too, because finish deletes the file that the thread is writing.
      // A failed transfer is reported only if the user chose a name.
      WaitFor(*download, download->done);
    }
    if (chosen) {
      if (download->error != 0) {
        ReportDownloadError(download->error);
      } else {
        std::error_code copyError;
        fs::copy_file(download->temporary, chooser.selectedFiles().front().toStdString(),
                      fs::copy_options::overwrite_existing, copyError);
        if (copyError) Message::SaveError(&dialog);
      }
    }
    finish();
  }
};

EventDlg::EventDlg(const MachineEvent::Event& event, QWidget* parent)
    : QDialog(parent), pimpl_(std::make_shared<Pimpl>(*this, event)) {
  setObjectName("EventDlg");
  pimpl_->CreateControls();
}

EventDlg::~EventDlg() = default;

// manager may be null, and the dialog then shows 0 unread and uses default settings; otherwise it
// is kept as a plain pointer and has to stay valid while the dialog uses it.
void EventDlg::SetEntry(MonitoredEntry::EntryManager* manager, const ID& entryID, const ID& eventID) {
  pimpl_->manager = manager;
  pimpl_->entryID = entryID;
  pimpl_->eventID = eventID;
}

int EventDlg::exec() {
  // Filling comes first, so the dialog appears with its thumbnail and final size; an exception
  // here means that it is not shown.
  OnInitDialog();
  return QDialog::exec();
}

void EventDlg::OnInitDialog() { pimpl_->Initialize(); }

std::int32_t EventDlg::GetEraseTime() const { return pimpl_->eraseTime; }
bool EventDlg::IsEventLogRequested() const { return pimpl_->eventLogRequested; }

}  // namespace Watchpost::UI
