/*
 * Fills a fixed-size dialog entirely in its constructor, with no later updates. The version record
 * declared at the top is handed to g_version, and the constructor reads its strings back through
 * the module's own path, while the title and the language line come from the text set passed in.
 * OK closes the dialog through accept.
 */
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/dialog_units.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/version_resource.h"
#include "telesend/browser_mode.h"

// The program's version, in its file and as its version resource.
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileDescription=Fax Transmission Dialog Application\n"
    "FileVersion=1.0.0.1\n"
    "LegalCopyright=Copyright (C) KVO\n"
    "ProductName=QX71xFax\n");

namespace telesend {
namespace {

// The program's version resource, from its version record.
const platform::ModuleVersionResource g_version(platform_file_version_record);

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

CAboutDlg::CAboutDlg(const CTextSet& texts, QWidget* parent) : QDialog(parent) {
  setObjectName("CAboutDlg");
  setWindowTitle(Q(texts.Text(2121)));
  const CVersionInformation version(platform::Utf8ToWide(platform::ModulePath(nullptr).string()));
  // Plain text keeps markup characters in a version or language string from being rendered as rich
  // text.
  const auto label = [this](const char* name, int x, int y, int width, const std::u16string& text) {
    auto* control = new QLabel(this);
    control->setObjectName(name);
    control->setTextFormat(Qt::PlainText);
    control->setText(Q(text));
    platform::gui::PlaceByDialogUnits(*control, x, y, width, 8);
    return control;
  };
  QLabel* icon = label("IDR_MAINFRAME", 11, 10, 20, {});
  // The helper made this label 8 units high; it is placed again as a 20 by 20 square before the
  // pixmap is asked for at icon->size().
  platform::gui::PlaceByDialogUnits(*icon, 11, 10, 20, 20);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(icon->size()));
  // A string the version block lacks leaves its line blank.
  label("IDC_STATIC_DESCRIPTION", 40, 10, 150, version.Query(u"FileDescription").value_or(u""));
  label("IDC_STATIC_VERSION", 40, 22, 150, u"Version " + version.FileVersion().value_or(u""));
  label("IDC_STATIC_LANGUAGE", 40, 34, 150, u"Language " + texts.languageVersion);
  label("IDC_STATIC_COPYRIGHT", 40, 46, 150, version.Query(u"LegalCopyright").value_or(u""));
  auto* ok = new QPushButton(this);
  ok->setObjectName("IDOK");
  ok->setText("OK");
  ok->setDefault(true);
  platform::gui::PlaceByDialogUnits(*ok, 188, 7, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 245, 70).size());
}

}  // namespace telesend
