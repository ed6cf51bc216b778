/*
 * Gives the wizard pages their common setup and window behaviour. A page passes in tables that
 * link control ids to layout strings, texts and font slots; OnInitialUpdate applies them and then
 * calls the page's own SetupControls and LoadFromDocument. Controls are found by object name,
 * which must be the decimal id. The class also shows messages, checks folder names, draws the
 * background, turns Enter and Esc into commands and lets the user drag the window by the page.
 */
#include "rollout_ui/form_installer_base.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "lrc/lrc_reader.h"
#include "platform/message_box.h"
#include "platform/message_box_window.h"
#include "platform/qt_text.h"
#include "rollout/path_names.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/layout_string.h"
#include "rollout_ui/resource_chain.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr UINT kBackgroundBitmap = 30018;
constexpr UINT kMessageCaption = 50000;
constexpr int kProgramFolderEdit = 5061;
constexpr int kInstallFolderEdit = 5042;
// The folder picker's buffer holds 520 characters with the terminator.
constexpr std::size_t kMaxFolderPath = 519;
// The static controls (texts, frames, radio buttons, check boxes, the read-only licence text) the
// form paints on white; every other control shows the page's background through.
constexpr int kPageFrame = 5039;
constexpr int kWhiteStatics[] = {5011, 5018, 5019, 5025, 5026, 5029, 5036, 5039,
                                 5065, 5071, 5077, 5078, 5093, 5100, 5101, 5112};

std::u16string PickFolderWithQt(const std::u16string& startPath, QWidget* owner) {
  const QString chosen = QFileDialog::getExistingDirectory(
      owner, QString(), platform::gui::Q(startPath), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  return chosen.toStdU16String();
}

// One picker shared by all pages, created on first use and replaceable through
// SetFolderPickerForTesting.
CFormInstallerBase::FolderPicker& FolderPickerHook() {
  static CFormInstallerBase::FolderPicker picker = PickFolderWithQt;
  return picker;
}

}  // namespace

CFormInstallerBase::CFormInstallerBase(const char* className, int templateId, std::span<const ControlPair> layout,
                                       std::span<const ControlPair> texts, std::span<const ControlPair> fonts)
    : templateId_(templateId), layout_(layout), texts_(texts), fonts_(fonts) {
  setObjectName(className);
}

CFormInstallerBase::~CFormInstallerBase() = default;

void CFormInstallerBase::OnInitialUpdate(CRolloutDoc* document) {
  // Stored before anything else because fonts and messages refuse to work without a document. With
  // a null document the page gets its white controls and frame order but no layout, texts, fonts
  // or data.
  document_ = document;
  for (int id : kWhiteStatics) {
    QWidget* control = Control(id);
    // The list covers several pages, so ids that this page lacks are skipped.
    if (control == nullptr) continue;
    QPalette white = control->palette();
    white.setColor(control->backgroundRole(), Qt::white);
    control->setPalette(white);
    // A child widget does not fill its own background by default; without this the white palette
    // entry would not show.
    control->setAutoFillBackground(true);
  }
  // The page's frame lies under the controls it frames.
  if (QWidget* frame = Control(kPageFrame)) frame->lower();
  if (document_ != nullptr) {
    ApplyLayout(layout_);
    ApplyTexts(texts_);
    ApplyFonts(fonts_);
    // Comes before LoadFromDocument, so a page can prepare its controls before values are put into
    // them.
    SetupControls();
    LoadFromDocument();
  }
  // Recorded now so that the first paint does not take the screen for a changed one.
  screenSize_ = ScreenSize();
}

// Searches all descendants, not just direct children. Id 0 and unknown ids give null, which the
// setters below accept by returning false.
QWidget* CFormInstallerBase::Control(int id) const {
  return id == 0 ? nullptr : findChild<QWidget*>(QString::number(id));
}

void CFormInstallerBase::ApplyLayout(std::span<const ControlPair> layout) {
  for (const auto& pair : layout) {
    // A zero on either side ends the table.
    if (pair.control == 0 || pair.value == 0) break;
    SetControlRect(pair.value, Control(pair.control));
  }
}

void CFormInstallerBase::ApplyTexts(std::span<const ControlPair> texts) {
  for (const auto& pair : texts) {
    // Only a zero value ends this table, because control 0 is a valid entry that means the page
    // itself.
    if (pair.value == 0) break;
    SetControlText(pair.value, pair.control == 0 ? this : Control(pair.control));
  }
}

void CFormInstallerBase::ApplyFonts(std::span<const ControlPair> fonts) {
  for (const auto& pair : fonts) {
    if (pair.control == 0) break;
    SetControlFont(Control(pair.control), pair.value);
  }
}

bool CFormInstallerBase::SetControlRect(UINT stringId, QWidget* control) {
  if (control == nullptr) return false;
  // The layout comes from the string resources alone, never from the .lrc file.
  const auto text = LoadLayoutString(CurrentLanguageModule(), stringId);
  if (!text) return false;
  // The four numbers are x, y, width and height: "40,100,200,54" places a control of 200 by 54 at
  // (40, 100).
  const auto v = ParseLayoutString(*text);
  control->setGeometry(v[0], v[1], v[2], v[3]);
  return true;
}

// Puts the text where the kind of control keeps it: window title for the page, caption for buttons
// and labels, content for line edits. A missing or empty text leaves the control unchanged and
// returns false.
bool CFormInstallerBase::SetControlText(UINT textId, QWidget* control) {
  if (control == nullptr) return false;
  const std::u16string text = CLrcReader::LoadString(textId);
  if (text.empty()) return false;
  const QString caption = platform::gui::Q(text);
  if (control == this) {
    setWindowTitle(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(caption);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(caption);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(caption);
  } else {
    control->setWindowTitle(caption);
  }
  return true;
}

CInstallerBaseCtrl* CFormInstallerBase::FindAttachedControl(QWidget* control) const {
  for (const auto& attached : attached_) {
    if (&attached->Control() == control) return attached.get();
  }
  return nullptr;
}

bool CFormInstallerBase::SetControlFont(QWidget* control, int slot) {
  LOGFONTW font{};
  if (control == nullptr || document_ == nullptr || !document_->Fonts().GetLogFont(slot, font)) return false;
  CInstallerBaseCtrl* wrapper = FindAttachedControl(control);
  // Each widget gets one wrapper, owned by attached_ and reused on later calls, so setting a font
  // twice does not add a second wrapper.
  if (wrapper == nullptr) wrapper = attached_.emplace_back(std::make_unique<CInstallerBaseCtrl>(*control)).get();
  wrapper->SetFont(font);
  return true;
}

bool CFormInstallerBase::SetButtonFont(CCustomBitmapButton* control, int slot) {
  LOGFONTW font{};
  if (control == nullptr || document_ == nullptr || !document_->Fonts().GetLogFont(slot, font)) return false;
  control->SetCaptionFont(font);
  return true;
}

// Only remembers the id; showEvent moves the focus there.
void CFormInstallerBase::SetDefaultControl(int id) { defaultControl_ = id; }

// Without a document no box appears and the answer is IDCANCEL, so OnQuit, which waits for IDYES,
// does not exit then.
int CFormInstallerBase::ShowMessage(UINT textId, UINT style) {
  if (document_ == nullptr) return IDCANCEL;
  return ShowMessageText(CLrcReader::LoadString(textId), style);
}

int CFormInstallerBase::ShowMessageText(const std::u16string& text, UINT style) {
  if (document_ == nullptr) return IDCANCEL;
  const std::u16string caption = CLrcReader::LoadString(kMessageCaption);
  return MessageBoxW(reinterpret_cast<HWND>(this), text.c_str(), caption.c_str(), style);
}

void CFormInstallerBase::OnQuit() {
  if (ShowMessage(40007, MB_YESNO) == IDYES) {
    if (CRolloutApp* app = CRolloutApp::Current()) app->ExitInstaller();
  }
}

std::u16string CFormInstallerBase::BrowseForFolder(const std::u16string& startPath) {
  // A start path that is too long is cut to 519 characters, not refused.
  return FolderPickerHook()(startPath.substr(0, kMaxFolderPath), this);
}

// Returns the previous picker so that the caller can put it back. An empty picker restores the Qt
// dialog, so the hook is never left without a function to call.
CFormInstallerBase::FolderPicker CFormInstallerBase::SetFolderPickerForTesting(FolderPicker picker) {
  FolderPicker previous = std::move(FolderPickerHook());
  FolderPickerHook() = picker ? std::move(picker) : FolderPicker(PickFolderWithQt);
  return previous;
}

bool CFormInstallerBase::CheckProgramFolderEdit() {
  auto* edit = qobject_cast<QLineEdit*>(Control(kProgramFolderEdit));
  // A page without this edit is treated like an empty name: the user is warned and the check
  // fails.
  return ValidateProgramFolder(edit ? edit->text().toStdU16String() : std::u16string());
}

bool CFormInstallerBase::CheckInstallFolderEdit() {
  auto* edit = qobject_cast<QLineEdit*>(Control(kInstallFolderEdit));
  return ValidateInstallFolder(edit ? edit->text().toStdU16String() : std::u16string());
}

bool CFormInstallerBase::ValidateProgramFolder(const std::u16string& name) {
  if (name.empty()) {
    ShowMessage(40167, MB_ICONWARNING);
    return false;
  }
  if (HasInvalidFileNameChar(name)) {
    ShowMessage(40168, MB_ICONWARNING);
    return false;
  }
  return true;
}

// Differs from ValidateProgramFolder only in the character test, which here is the one for whole
// paths instead of single names. The message has been shown by the time false is returned, so
// callers need not add one.
bool CFormInstallerBase::ValidateInstallFolder(const std::u16string& path) {
  if (path.empty()) {
    ShowMessage(40167, MB_ICONWARNING);
    return false;
  }
  if (HasInvalidPathChar(path)) {
    ShowMessage(40168, MB_ICONWARNING);
    return false;
  }
  return true;
}

// The common background; a changed screen resizes the frame.
void CFormInstallerBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage background = LoadInstallerBitmap(kBackgroundBitmap);
  if (!background.isNull()) painter.drawImage(QPoint(0, 0), background);
  const QSize screen = ScreenSize();
  if (screen != screenSize_) {
    // Stored before the resize, since resizing can cause another paint, which would otherwise see
    // the same change again.
    screenSize_ = screen;
    if (CRolloutApp* app = CRolloutApp::Current()) app->SizeMainWindow();
  }
}

// The focus goes to the default control, else to the page, so that Enter and Esc reach the page
// from its first moment on screen.
void CFormInstallerBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* control = Control(defaultControl_);
  if (control != nullptr && control->isVisibleTo(this) && control->isEnabled())
    control->setFocus();
  else
    setFocus();
}

// The keys a form's dialog manager turns into IDOK and IDCANCEL. Controls that use Enter or Esc
// themselves (an open list, an edit with a completer) take them before they reach the page.
void CFormInstallerBase::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad arrives with KeypadModifier and still counts as plain; Shift+Enter,
  // for example, goes to the base class.
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    auto* button = qobject_cast<QAbstractButton*>(Control(okCommand_));
    // A hidden or disabled button is not clicked, yet the key is used up either way.
    if (button != nullptr && button->isVisibleTo(this) && button->isEnabled()) button->click();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    OnCancel();
    return;
  }
  QWidget::keyPressEvent(event);
}

// A press on the page's free area grabs the frame: the frame follows the pointer and the page
// stays at the frame's client origin.
void CFormInstallerBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // The distance from the frame's corner to the pointer stays fixed during the drag. With the
  // frame at (100, 50), a press at (130, 70) gives (30, 20); moving the pointer to (200, 120) puts
  // the frame at (170, 100).
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void CFormInstallerBase::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void CFormInstallerBase::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button does not end the drag.
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

}  // namespace rollout
