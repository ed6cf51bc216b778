/*
 * Lets the user pick paper and orientation for a document and passes the choice on together with
 * the default printer's settings. The dialog starts from the document's page setup and writes back
 * only on OK, then reloads the printer, attaches it to the document and applies the setup. Printer
 * settings are kept as raw bytes because a driver may append private data after the DEVMODEW
 * structure.
 */
#include "leafwright/page_setup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

#include "leafwright/draw_doc.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "platform/message_box.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace leafwright {

namespace {

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

}  // namespace

// The codes are Windows DMPAPER values: 1 letter, 5 legal, 4 ledger, 9 A4, 12 B4 and 8 A3. Any
// other code gives {0, 0}.
std::pair<std::int16_t, std::int16_t> PaperDimensions(std::int16_t paperCode) {
  switch (paperCode) {
    case 1:
      return {1728, 2200};
    case 5:
      return {1728, 2740};
    case 4:
      return {2432, 3320};
    case 9:
      return {1728, 2230};
    case 12:
      return {2048, 2770};
    case 8:
      return {2432, 3186};
    default:
      return {0, 0};
  }
}

bool DefaultPrinterSettings::Load() {
  devmode_.clear();
  DWORD size = 0;
  // With no buffer this call only reports the needed length in size; zero means there is no
  // default printer name to fetch.
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return false;
  std::u16string name(size, u'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return false;
  // The reported size counts the terminating null: a three-letter name gives 4 and is cut to 3.
  name.resize(size > 0 ? size - 1 : 0);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
  // Mode 0 asks for the record's size, including the driver's private part.
  const LONG bytes = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  // The signed comparison also rejects the negative value returned on error.
  if (bytes >= LONG(sizeof(DEVMODEW))) {
    std::vector<unsigned char> record(std::size_t(bytes), 0);
    if (DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(record.data()), nullptr,
                            DM_OUT_BUFFER) == IDOK)
      devmode_ = std::move(record);
  }
  // Reached whether or not the settings were read, so the handle is closed either way.
  ClosePrinter(printer);
  queue_ = std::move(name);
  return Loaded();
}

// The pointer refers into devmode_ and becomes invalid at the next Load.
const DEVMODEW* DefaultPrinterSettings::DevMode() const {
  return devmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode_.data());
}

void DefaultPrinterSettings::Set(std::int16_t paperCode, std::int16_t orientation) {
  if (devmode_.empty()) return;
  DEVMODEW record;
  // Editing a local copy avoids treating the byte buffer as a structure; writing it back leaves
  // the driver's bytes beyond it untouched.
  std::memcpy(&record, devmode_.data(), sizeof record);
  const auto [width, length] = PaperDimensions(paperCode);
  record.dmPaperSize = paperCode;
  record.dmPaperWidth = width;
  record.dmPaperLength = length;
  record.dmOrientation = orientation;
  // A driver heeds only members whose bit is set in dmFields.
  record.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  std::memcpy(devmode_.data(), &record, sizeof record);
}

CPaperSetupDlg::CPaperSetupDlg(CDrawDoc& document, DefaultPrinterSettings& printer, bool letterLocale, QWidget* parent)
    : QDialog(parent), document_(document), printer_(printer) {
  setObjectName("171");
  setWindowTitle(Localized(62624));
  auto* layout = new QVBoxLayout(this);
  auto* paperGroup = new QGroupBox(Localized(62629), this);
  paperGroup->setObjectName("1054");
  auto* paperRow = new QHBoxLayout(paperGroup);
  auto* sizeLabel = new QLabel(Localized(62630), paperGroup);
  sizeLabel->setObjectName("1055");
  paper_ = new QComboBox(paperGroup);
  paper_->setObjectName("1000");
  sizeLabel->setBuddy(paper_);
  paperRow->addWidget(sizeLabel);
  paperRow->addWidget(paper_, 1);
  layout->addWidget(paperGroup);
  auto* orientationGroup = new QGroupBox(Localized(62631), this);
  orientationGroup->setObjectName("1056");
  auto* orientationRow = new QHBoxLayout(orientationGroup);
  portrait_ = new QRadioButton(Localized(62625), orientationGroup);
  portrait_->setObjectName("1029");
  landscape_ = new QRadioButton(Localized(62626), orientationGroup);
  landscape_->setObjectName("1030");
  orientationRow->addWidget(portrait_);
  orientationRow->addWidget(landscape_);
  layout->addWidget(orientationGroup);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Localized(62627), QDialogButtonBox::AcceptRole);
  ok->setObjectName("IDOK");
  ok->setDefault(true);
  buttons->addButton(Localized(62628), QDialogButtonBox::RejectRole)->setObjectName("IDCANCEL");
  // accept is virtual, so this reaches the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Only the index is stored in the document, so both lists need the same length and matching
  // order: 0 stands for letter or A4.
  const char* const letter[] = {"letter", "legal", "ledger"};
  const char* const metric[] = {"A4", "B4", "A3"};
  for (const char* name : letterLocale ? letter : metric) paper_->addItem(name);
  const PageSetup& page = document_.Page();
  // A stored index outside 0 to 2 falls back to the first entry.
  paper_->setCurrentIndex(page.paperIndex >= 0 && page.paperIndex <= 2 ? page.paperIndex : 0);
  (page.orientation != 0 ? landscape_ : portrait_)->setChecked(true);
}

// The page values must be stored before ApplyPageSetup runs. If the printer did not load, the
// document gets null instead of settings.
void CPaperSetupDlg::accept() {
  document_.Page().paperIndex = paper_->currentIndex();
  document_.Page().orientation = landscape_->isChecked() ? 1 : 0;
  printer_.Load();
  document_.SetPrinterDefaults(printer_.Loaded() ? &printer_ : nullptr);
  document_.ApplyPageSetup();
  QDialog::accept();
}

}  // namespace leafwright
