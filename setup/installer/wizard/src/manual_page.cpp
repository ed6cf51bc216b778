/*
 * Offers the document's manuals as buttons that share one description area. The initial update has
 * the manual manager read the descriptions and then fills the buttons from its handlers in order,
 * so a click on button i opens handler i. A further button starts the setup program of a PDF
 * viewer and is hidden when there is no use for it. Clicks look the handlers up through the
 * document again instead of keeping pointers to them.
 */
#include "rollout_ui/manual_page.h"

#include <QLabel>

#include "platform/ascii.h"
#include "platform/launcher.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "rollout/manual.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kBack = 5022, kCancel = 5008, kDescription = 5039;
constexpr int kTemplateManualPlaces = 6;

// Pairs a control ID with the ID of its layout string. The manual buttons' numbers work as left,
// top, width and height: 8197 starts at 331 and is 200 wide, so it ends at 531, 20 short of 8198
// at 551.
constexpr ControlPair kLayout[] = {{5022, 8002}, {5008, 8004}, {5039, 8196}, {5066, 8197}, {5067, 8198}, {5068, 8199},
                                   {5069, 8200}, {5070, 8201}, {5072, 8202}, {5106, 8221}, {5107, 8222}, {5108, 8223},
                                   {5040, 8203}, {5041, 8204}, {5082, 8205}, {0, 0}};
constexpr ControlPair kTexts[] = {{5022, 40009}, {5008, 40011}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5039, 2}, {0, 0}};

// Where the page's controls sit: the manual buttons in two columns above the description area.
const platform::StringTableEntry kStrings[] = {
    {8196, u"331,330,420,170"}, {8197, u"331,110,200,50"}, {8198, u"551,110,200,50"}, {8199, u"331,180,200,50"},
    {8200, u"551,180,200,50"},  {8201, u"331,250,200,50"}, {8202, u"551,250,200,50"}, {8203, u"300,95,480,4"},
    {8204, u"300,520,480,4"},   {8205, u"65,518,68,27"},
};

// A manual is a PDF document when its extension without dots is "PDF".
bool IsPdf(const std::u16string& extension) {
  // Dots are dropped and case is ignored, so ".pdf" and "PDF" both count.
  std::string letters;
  for (char c : platform::WideToUtf8(extension))
    if (c != '.') letters += c;
  return platform::AsciiEqualsNoCase(letters, "PDF");
}

}  // namespace

CFormManual::CFormManual() : CFormInstallerBase("CFormManual", 206, kLayout, kTexts, kFonts) {
  static const platform::ModuleStringTable strings(kStrings);
  for (int id : {kDescription, 5040, 5041}) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
  }
  auto* back = new CInstallerMiddleButton;
  back->Attach(kBack, this);
  QObject::connect(back, &QAbstractButton::clicked, this, [] {
    if (CRolloutApp* app = CRolloutApp::Current()) app->Back();
  });
  auto* cancel = new CInstallerMiddleButton;
  cancel->Attach(kCancel, this);
  QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { OnQuit(); });
  pdfViewer_ = new CInstallerBaseButton(30049, 30049, 0);
  pdfViewer_->Attach(kPdfViewerButton, this);
  pdfViewer_->setCursor(Qt::PointingHandCursor);
  QObject::connect(pdfViewer_, &QAbstractButton::clicked, this, [this] { OnPdfViewer(); });
  for (int i = 0; i < kTemplateManualPlaces; ++i) {
    auto* button = new CInstallerManualButton<CFormManual>;
    button->Attach(kManualControls[i], this);
    button->owner = this;
    // The index is captured by value, so each button keeps its own place in the handler list.
    QObject::connect(button, &QAbstractButton::clicked, this, [this, i] { OnManualButton(i); });
    buttons_[i] = button;
  }
}

void CFormManual::SetupControls() {
  for (int id : {kBack, kCancel}) SetButtonFont(static_cast<CCustomBitmapButton*>(Control(id)), 1);
  SetDefaultControl(kManualControls[0]);
}

void CFormManual::OnInitialUpdate(CRolloutDoc* document) {
  CFormInstallerBase::OnInitialUpdate(document);
  if (document == nullptr) return;
  // The descriptions are read before SetupManualButtons copies titles, contents and extensions out
  // of the handlers.
  if (CManualManager* manuals = document->Manuals()) manuals->ReadAllDescriptions();
  SetupManualButtons();
}

void CFormManual::SetupManualButtons() {
  CManualManager* manuals = GetDocument() ? GetDocument()->Manuals() : nullptr;
  const std::size_t count = manuals ? manuals->Handlers().size() : 0;
  bool pdfSeen = false;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    CInstallerManualButton<CFormManual>* button = buttons_[i];
    // The constructor creates six buttons; a slot left without one is passed over.
    if (button == nullptr) continue;
    // With four manuals, buttons 4 and 5 are hidden.
    if (i >= count) {
      button->hide();
      continue;
    }
    const CManualFileHandler& manual = *manuals->Handlers()[i];
    button->setText(QString::fromStdU16String(manual.title));
    button->SetDescription(kDescription, QString::fromStdU16String(manual.contents));
    LOGFONTW font{};
    if (GetDocument()->Fonts().GetLogFont(0, font)) {
      if (manual.fontSize > 0) {
        font.lfHeight = manual.fontSize;
        // A LOGFONT width of 0 lets the width follow from the height, so a width meant for the old
        // height isn't carried over.
        font.lfWidth = 0;
      }
      button->SetCaptionFont(font);
    }
    button->show();
    pdfSeen = pdfSeen || IsPdf(manual.extension);
  }
  // The viewer button stays only if a manual with a button of its own is a PDF and a setup path is
  // known. Manuals beyond the last button don't count.
  if (!pdfSeen || manuals == nullptr || manuals->GetPdfViewerSetup().empty()) pdfViewer_->hide();
}

void CFormManual::OnManualButton(int index) {
  CManualManager* manuals = GetDocument() ? GetDocument()->Manuals() : nullptr;
  // The index is checked against the handlers as they are at the time of the click.
  if (manuals != nullptr && index >= 0 && static_cast<std::size_t>(index) < manuals->Handlers().size())
    manuals->Handlers()[index]->Open();
}

void CFormManual::OnPdfViewer() {
  CManualManager* manuals = GetDocument() ? GetDocument()->Manuals() : nullptr;
  const std::u16string setup = manuals ? manuals->GetPdfViewerSetup() : std::u16string();
  if (!setup.empty()) platform::StartProgram(platform::WideToUtf8(setup), {});
}

}  // namespace rollout
