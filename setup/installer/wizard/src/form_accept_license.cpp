/*
 * Shows the licence and leads on to the connection page or back to the menu. The constructor
 * creates the buttons and a plain text view; the base class then calls LoadFromDocument, which
 * looks for a licence file on the media. A plain text licence goes into the existing view, while
 * an RTF one gets a second view that takes its place. Files that cannot be read or parsed are
 * reported on stderr and the next candidate is tried.
 */
#include "rollout_ui/form_accept_license.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/license_text.h"
#include "rollout_ui/page_index.h"
#include "rollout_ui/rollout_app.h"
#include "rollout_ui/rtf_reader.h"

namespace rollout {
namespace {

constexpr int kReadme = 5083, kAgree = 5023, kDisagree = 5024, kBack = 5022, kIcon = 5004;
constexpr int kTextEdit = 5071, kRichEdit = 5105;
constexpr UINT kTextLayout = 8041;
constexpr int kTextMargin = 10;

// Lists only the plain view 5071; the rich view does not exist yet when this table is applied and
// is placed by LoadRtfLicense.
constexpr ControlPair kLicenseLayout[] = {{5083, 8033}, {5023, 8034}, {5024, 8035}, {5022, 8036},
                                          {5004, 8037}, {5092, 8042}, {5039, 8040}, {5071, 8041},
                                          {5040, 8038}, {5041, 8039}, {0, 0}};
constexpr ControlPair kLicenseTexts[] = {{5083, 40017}, {5023, 40015}, {5024, 40016}, {5022, 40009},
                                         {5092, 40043}, {0, 50000},    {0, 0}};
constexpr ControlPair kLicenseFonts[] = {{5092, 3}, {5071, 3}, {0, 0}};

QTextEdit* AddTextView(QWidget& page, int id) {
  auto* view = new QTextEdit(&page);
  view->setObjectName(QString::number(id));
  view->setReadOnly(true);
  view->document()->setDocumentMargin(kTextMargin);
  return view;
}

CInstallerMiddleButton* AddButton(QWidget& page, int id, const std::function<void()>& command) {
  auto* button = new CInstallerMiddleButton;
  button->Attach(id, &page);
  // With the page as context object, the connection ends when the page is destroyed.
  QObject::connect(button, &QAbstractButton::clicked, &page, command);
  return button;
}

// Rebuilds the document run by run. A cleared document already has one block, so a new block is
// inserted before every paragraph but the first; otherwise the text would open with an empty line.
// Line breaks inside a run become line separators, which keep the paragraph in one block.
void FillRichText(QTextEdit& view, const RtfDocument& document) {
  view.clear();
  QTextCursor cursor(view.document());
  bool first = true;
  for (const RtfParagraph& paragraph : document.paragraphs) {
    if (!first) cursor.insertBlock();
    first = false;
    for (const RtfRun& run : paragraph.runs) {
      QTextCharFormat format;
      format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.italic);
      format.setFontUnderline(run.underline);
      // A line break inside a paragraph.
      cursor.insertText(QString::fromStdU16String(run.text).replace(QChar(u'\n'), QChar::LineSeparator), format);
    }
  }
}

// The same size limit, kMaxRtfBytes, applies to RTF and plain text files. On failure the caller
// gets false and the reason goes to stderr.
bool ReadLicenseFile(const std::u16string& path, std::string& bytes) {
  if (const std::error_code error = platform::ReadWholeFile(platform::WideToUtf8(path), bytes, kMaxRtfBytes)) {
    std::fprintf(stderr, "Rollout: the licence %s cannot be read: %s\n", platform::WideToUtf8(path).c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

CFormAcceptLicense::CFormAcceptLicense()
    : CFormInstallerBase("CFormAcceptLicense", 205, kLicenseLayout, kLicenseTexts, kLicenseFonts) {
  AddButton(*this, kAgree, [this] { OnAgree(); });
  AddButton(*this, kDisagree, [this] { OnDisagree(); });
  AddButton(*this, kBack, [] {
    if (CRolloutApp* app = CRolloutApp::Current()) app->Back();
  });
  AddButton(*this, kReadme, [this] { OnReadme(); });
  auto* icon = new CInstallerIcon;
  icon->Attach(kIcon, this);
  for (int id : {5039, 5040, 5041}) (new QLabel(this))->setObjectName(QString::number(id));
  auto* heading = new QLabel(this);
  heading->setObjectName("5092");
  heading->setWordWrap(true);
  text_ = AddTextView(*this, kTextEdit);
}

void CFormAcceptLicense::OnInitialUpdate(CRolloutDoc* document) {
  // The base call stores the document and must come first, as the Readme button is shown only if
  // the document's media has a readme.
  CFormInstallerBase::OnInitialUpdate(document);
  UpdateReadmeButton();
}

void CFormAcceptLicense::ApplyFonts(std::span<const ControlPair> fonts) {
  CFormInstallerBase::ApplyFonts(fonts);
  // These buttons take their font through SetCaptionFont, not through the wrapper that the font
  // table uses, so they are set apart from it. The cast relies on the constructor having created
  // all four as CInstallerMiddleButton.
  for (int id : {kAgree, kDisagree, kBack, kReadme}) SetButtonFont(static_cast<CCustomBitmapButton*>(Control(id)), 1);
}

void CFormAcceptLicense::SetupControls() {
  SetDefaultControl(kAgree);
  SetOkCommand(kAgree);
}

void CFormAcceptLicense::LoadFromDocument() { LoadLicenseText(); }

void CFormAcceptLicense::OnAgree() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->GoToPage(kPageSelectConnection);
}

// Back to the top menu through the history; the pages and the choices made stay.
void CFormAcceptLicense::OnDisagree() {
  if (CRolloutApp* app = CRolloutApp::Current()) app->GoToPage(kPageSelectMenu);
}

void CFormAcceptLicense::OnReadme() {
  if (GetDocument() == nullptr) return;
  const std::u16string path = GetDocument()->Media().GetReadmeFile();
  if (!path.empty()) platform::OpenWithDefaultProgram(platform::WideToUtf8(path));
}

void CFormAcceptLicense::UpdateReadmeButton() {
  if (QWidget* readme = Control(kReadme)) {
    readme->setVisible(GetDocument() != nullptr && !GetDocument()->Media().GetReadmeFile().empty());
  }
}

// Tries licence 0, then licence 1, and stops at the first one shown. The type is judged by the
// last four characters in lower case, so "EULA.RTF" counts as ".rtf"; a path shorter than four
// characters matches neither type.
void CFormAcceptLicense::LoadLicenseText() {
  if (GetDocument() == nullptr) return;
  for (int index : {0, 1}) {
    const std::u16string path = GetDocument()->Media().GetLicenseFile(index);
    const std::u16string extension = path.size() >= 4 ? platform::ToLower(path.substr(path.size() - 4)) : u"";
    if (extension == u".rtf" && LoadRtfLicense(path)) return;
    if (extension == u".txt" && LoadTextLicense(path)) return;
  }
}

bool CFormAcceptLicense::LoadRtfLicense(const std::u16string& path) {
  // One rich view per page: rich_ stays set after a failed attempt too, so a later call returns
  // false at once.
  if (path.empty() || rich_ != nullptr) return false;
  rich_ = AddTextView(*this, kRichEdit);
  std::string bytes;
  if (ReadLicenseFile(path, bytes)) {
    const RtfReadResult read = ReadRtf(bytes);
    if (!read.ok) {
      std::fprintf(stderr, "Rollout: the licence %s is not shown: %s\n", platform::WideToUtf8(path).c_str(),
                   read.error.c_str());
    } else {
      FillRichText(*rich_, read.document);
      // Gives the new view the rectangle of the plain view before the two are swapped.
      SetControlRect(kTextLayout, rich_);
      text_->hide();
      rich_->show();
      return true;
    }
  }
  // After a failure the plain view is still visible and can take a text licence.
  rich_->hide();
  return false;
}

bool CFormAcceptLicense::LoadTextLicense(const std::u16string& path) {
  if (path.empty()) return false;
  std::string bytes;
  if (!ReadLicenseFile(path, bytes)) return false;
  // Inserts after whatever the view holds and clears nothing, so it expects an empty view.
  text_->moveCursor(QTextCursor::End);
  // CR LF is one line break in the edit.
  text_->insertPlainText(QString::fromStdU16String(LicenseTextFromBytes(bytes)).replace("\r\n", "\n"));
  text_->ensureCursorVisible();
  return true;
}

}  // namespace rollout
