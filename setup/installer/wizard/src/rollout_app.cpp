/*
 * Runs the wizard: it admits a single instance, creates the document, the main window and the
 * pages, and switches between them. Only the menu page exists at first. GoToPage builds the others
 * when the user leaves the menu, and BackToTop destroys them again. Page indexes are positions in
 * pages_, and history_ remembers the indexes that Back returns to.
 */
#include "rollout_ui/rollout_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <cstdio>

#include "lrc/lrc_reader.h"
#include "platform/qt_text.h"
#include "platform/string_table.h"
#include "rollout_ui/form_installer_progress_view.h"
#include "rollout_ui/layout_string.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/pages.h"
#include "rollout_ui/program_strings.h"

namespace rollout {
namespace {

constexpr UINT kMainWindowSizeString = 8001;
constexpr UINT kTitleText = 50000;
constexpr char kActivateMessage[] = "activate";

CRolloutApp* g_current = nullptr;

std::function<QSize()>& ScreenSizeHook() {
  static std::function<QSize()> hook;
  return hook;
}

HMODULE LanguageModule(CRolloutDoc* document) { return document != nullptr ? document->Resources().Module() : nullptr; }

}  // namespace

QSize ScreenSize() {
  // A function set by SetScreenSizeForTesting takes precedence over the real screen.
  if (ScreenSizeHook()) return ScreenSizeHook()();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->size() : QSize(800, 600);
}

void SetScreenSizeForTesting(std::function<QSize()> screenSize) { ScreenSizeHook() = std::move(screenSize); }

CRolloutApp::CRolloutApp() {
  RegisterProgramStrings();
  g_current = this;
}

CRolloutApp::~CRolloutApp() {
  // A newer application object may have taken over as current, and then it must stay.
  if (g_current == this) g_current = nullptr;
  // The order matters. The channel's handler uses the frame, so it goes first. The pages are Qt
  // children of the frame but owned by pages_; if the frame went first, it would delete them and
  // pages_ would delete them again.
  channel_.reset();
  pages_.clear();
  frame_.reset();
}

CRolloutApp* CRolloutApp::Current() { return g_current; }

bool CRolloutApp::InitInstance(const DocumentFactory& makeDocument) {
  // A second start hands over to the running instance, which raises itself, and ends quietly.
  lock_ = std::make_unique<platform::NamedLock>(kInstanceName);
  if (!lock_->TryAcquire()) {
    lock_.reset();
    platform::SendToInstance(kInstanceName, kActivateMessage);
    return false;
  }
  // The booting window is handed to the factory, so progress can be shown while the document is
  // made.
  document_ = makeDocument(&booting_);
  if (!document_) return false;
  frame_ = std::make_unique<CMainFrame>();
  auto menu = CreatePage(kPageSelectMenu);
  menu->setParent(frame_.get());
  menu->OnInitialUpdate(document_.get());
  frame_->SetActiveView(menu.get());
  menu->show();
  pages_.push_back(std::move(menu));
  channel_ = platform::InstanceChannel::Listen(kInstanceName, [this](std::string_view message) -> std::string {
    if (message != kActivateMessage) return "unknown";
    // The call is queued to the frame's thread, so the handler answers at once and touches no
    // widget itself.
    QMetaObject::invokeMethod(
        frame_.get(),
        [frame = frame_.get()] {
          frame->show();
          frame->raise();
          frame->activateWindow();
        },
        Qt::QueuedConnection);
    return "ok";
  });
  SetMainTitle();
  SizeMainWindow();
  currentIndex_ = kPageSelectMenu;
  history_.Push(kPageSelectMenu);
  ResetPageArray();
  return true;
}

CFormInstallerBase* CRolloutApp::Page(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < pages_.size() ? pages_[index].get() : nullptr;
}

CFormInstallerBase* CRolloutApp::GoToPage(int index) {
  // This also holds after BackToTop, when the menu alone is left, so the pages are then built
  // afresh.
  if (frame_ && frame_->GetActiveView() == Page(kPageSelectMenu) && pages_.size() <= 1) BuildPages(document_.get());
  // The index being left is recorded before the switch, because SwitchView overwrites
  // currentIndex_.
  history_.Push(currentIndex_);
  return SwitchView(index);
}

CFormInstallerBase* CRolloutApp::SwitchView(int index) {
  CFormInstallerBase* target = Page(index);
  if (target == nullptr) {
    // Logged and ignored: nothing may throw across the event loop.
    std::fprintf(stderr, "Rollout: no page %d among %zu\n", index, pages_.size());
    return nullptr;
  }
  auto* current = frame_ ? static_cast<CFormInstallerBase*>(frame_->GetActiveView()) : nullptr;
  if (current == nullptr || current == target) return current;
  // Done on every switch, since choices made on earlier pages can change the list of steps.
  if (auto* stepped = dynamic_cast<CFormInstallerProgressView*>(target)) stepped->RefreshStepPanel();
  currentIndex_ = index;
  current->hide();
  frame_->SetActiveView(target);
  target->show();
  // The result is the page that was left, not the one now shown.
  return current;
}

// Nothing is pushed here, so repeated Back calls go further back through the history.
void CRolloutApp::Back() { SwitchView(history_.Pop()); }

void CRolloutApp::BackToTop() {
  if (document_) {
    document_->Modules().ResetSelections();
    document_->Choices().SetNewPrinterNames({});
    document_->Choices().SetNewFaxPrinterNames({});
  }
  returnedToTop_ = true;
  // The menu must become active before the other pages are destroyed, or the frame would keep a
  // pointer to a deleted view.
  GoToPage(kPageSelectMenu);
  DestroyPages();
}

bool CRolloutApp::BuildPages(CRolloutDoc* document) {
  // The steps depend on each other in this order, and the first failure skips the rest.
  return DestroyPages() && CreatePages() && CreatePageWindows(document) && InitialUpdatePages();
}

bool CRolloutApp::DestroyPages() {
  while (pages_.size() > 1) pages_.pop_back();
  return true;
}

bool CRolloutApp::CreatePages() {
  // Starts at 1 because the menu already holds position 0. Each page thus lands at the position
  // equal to its index.
  for (int index = 1; index < kPageCount; ++index) {
    auto page = CreatePage(index);
    if (!page) return false;
    pages_.push_back(std::move(page));
  }
  return true;
}

bool CRolloutApp::CreatePageWindows(CRolloutDoc* document) {
  for (std::size_t i = 1; i < pages_.size(); ++i) {
    pages_[i]->setParent(frame_.get());
    pages_[i]->hide();
  }
  (void)document;
  SetMainTitle();
  return true;
}

bool CRolloutApp::InitialUpdatePages() {
  for (std::size_t i = 1; i < pages_.size(); ++i) pages_[i]->OnInitialUpdate(document_.get());
  return true;
}

void CRolloutApp::ResetPageArray() {
  std::unique_ptr<CFormInstallerBase> active;
  for (auto& page : pages_) {
    // The active page is moved out first, so that clearing the vector destroys the others but not
    // the one on screen.
    if (frame_ && page.get() == frame_->GetActiveView()) active = std::move(page);
  }
  pages_.clear();
  if (active) pages_.push_back(std::move(active));
}

void CRolloutApp::SetMainTitle() {
  if (!frame_) return;
  if (document_) {
    frame_->setWindowTitle(platform::gui::Q(CLrcReader::LoadString(kTitleText)));
    return;
  }
  std::u16string title;
  // Without a document, the title comes from the program's own strings.
  if (platform::LoadModuleString(nullptr, kTitleText, title)) frame_->setWindowTitle(platform::gui::Q(title));
}

void CRolloutApp::SizeMainWindow() {
  if (!frame_) return;
  const auto text = LoadLayoutString(LanguageModule(document_.get()), kMainWindowSizeString);
  if (!text) return;
  const QSize screen = ScreenSize();
  const WindowSize size = MainWindowSize(*text, {screen.width(), screen.height()});
  // The centre as Windows takes it, with the right and bottom edges outside the rectangle.
  const QRect frame = frame_->geometry();
  // The window keeps its centre while it is resized. With x = 100 and width 801 the centre is (200
  // + 801) / 2 = 500. Halving also makes the new size even: a width of 801 becomes 2 * 400 = 800.
  const int centreX = (2 * frame.x() + frame.width()) / 2, centreY = (2 * frame.y() + frame.height()) / 2;
  const int halfWidth = size.width / 2, halfHeight = size.height / 2;
  frame_->setGeometry(centreX - halfWidth, centreY - halfHeight, 2 * halfWidth, 2 * halfHeight);
}

void CRolloutApp::ExitInstaller() {
  // The channel and the lock are given up before the window closes, so a new start can already
  // become the running instance.
  channel_.reset();
  if (lock_) {
    lock_->Release();
    lock_.reset();
  }
  // Closing is queued because this may run inside a click handler of a page in that frame.
  if (frame_) QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection);
}

}  // namespace rollout
