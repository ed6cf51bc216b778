/*
 * Builds the About box in two forms, a property sheet page and a fixed-size modal dialog, from one
 * shared set of labels. The constructors lay out the controls with built-in text, and AboutDlgProc
 * then handles WM_INITDIALOG by replacing some of it with UI text and the printer's driver name.
 * Until that message arrives, and wherever a lookup fails, the built-in driver name and language
 * line stay visible. The dialog's OK button and its reject path both go through AboutDlgProc, so
 * closing is decided in one place.
 */
#include "about_page.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <vector>

#include "build_column.h"
#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "platform/message_box_window.h"
#include "platform/qt_text.h"
#include "platform/spooler.h"
#include "platform/window_messages.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

constexpr int kDriverName = 1351;
constexpr UINT kDriverIcon = 30250;
constexpr int kLanguage = 1353;

// Position and size are in dialog units, not pixels. The label belongs to `parent`, which deletes
// it.
QLabel* MakeText(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  platform::gui::PlaceByDialogUnits(*label, x, y, width, height);
  return label;
}

// The driver's icon, its key colour transparent.
QPixmap DriverIcon() {
  const QSize size = PictureSize(kDriverIcon);
  if (size.isEmpty()) return {};
  QImage icon(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so it must be cleared before a drawing that leaves the
  // key-coloured ones untouched.
  icon.fill(Qt::transparent);
  DrawTransparentBitmap(icon, kDriverIcon, 0, 0);
  return QPixmap::fromImage(icon);
}

// The controls both templates share, from the top of the dialog. The copyright line has room for
// two lines, as the narrower dialog wraps it.
void AddAboutControls(QWidget& window, int width) {
  auto* icon = new QLabel(&window);
  icon->setObjectName("IDC_STATIC");
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(DriverIcon());
  platform::gui::PlaceByDialogUnits(*icon, 10, 10, 20, 20);
  // The text starts at 40 and keeps a right margin of 10: with a width of 252 it is 202 wide and
  // ends at 242.
  MakeText(&window, "1351", platform::gui::Q(std::u16string(Column().driverName)), 40, 10, width - 50, 10);
  MakeText(&window, "1352", FaxBuild() ? "Version 1.0.0.42" : "Version 1.0.0.41", 40, 24, width - 50, 10);
  MakeText(&window, "1353", "Language -", 40, 38, width - 50, 10);
  MakeText(&window, "IDC_STATIC", "Copyright (C) KVO Corporation. All rights reserved.", 10, 60, width - 20, 20);
  MakeText(&window, "IDC_STATIC",
           "This program is protected by copyright law and international treaties. Unauthorized reproduction or "
           "distribution of this program, or any portion of it, may result in severe civil and criminal penalties.",
           10, 84, width - 20, 44);
}

// The driver of the context's printer in 1351; the template text stays when it cannot be read.
void ShowDriverName(QWidget* window, const SheetContext* context) {
  if (context == nullptr || context->printer == nullptr) return;
  DWORD needed = 0;
  // The first call passes no buffer and only asks for the size; zero means there is nothing to
  // fetch.
  GetPrinterW(context->printer, 2, nullptr, 0, &needed);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(context->printer, 2, buffer.data(), needed, &needed)) return;
  // The structure's strings lie in `buffer` too, so the name is turned into a QString before the
  // buffer goes away.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (auto* label = ControlOf<QLabel>(window, kDriverName); label != nullptr && info->pDriverName != nullptr)
    label->setText(platform::gui::Q(std::u16string(info->pDriverName)));
}

void InitialiseAbout(QWidget* window, const SheetContext* context) {
  SetControlText(window, 0, 10006);
  SetControlText(window, IDOK, 11013);
  if (UiTextSourceOpen())
    if (auto* language = ControlOf<QLabel>(window, kLanguage)) language->setText(UiText(kLanguageTextId));
  ShowDriverName(window, context);
}

}  // namespace

AboutPage::AboutPage(QWidget* parent) : SheetPage(parent) {
  setObjectName("AboutPage");
  setWindowTitle("About");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  AddAboutControls(*this, 252);
}

// The legal text ends at 84 + 44 = 128 units, so the button at 132 clears it and ends at 146 of
// 152.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutDialog");
  setWindowTitle("About");
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 220, 152).size());
  AddAboutControls(*this, 220);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName(ControlName(IDOK));
  ok->setDefault(true);
  platform::gui::PlaceByDialogUnits(*ok, 160, 132, 50, 14);
  connect(ok, &QPushButton::clicked, this, [this] { AboutDlgProc(static_cast<HWND>(this), WM_COMMAND, IDOK, 0); });
}

// Qt calls this for Escape and for the window's close button, so both end the dialog with
// IDCANCEL.
void AboutDialog::reject() { AboutDlgProc(static_cast<HWND>(this), WM_COMMAND, IDCANCEL, 0); }

QWidget* MakeAboutPage(QWidget* parent) { return new AboutPage(parent); }
QWidget* MakeAboutDialog(QWidget* parent) { return new AboutDialog(parent); }

INT_PTR AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = platform::gui::LiveWidget(window);
  if (widget == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    if (auto* page = dynamic_cast<AboutPage*>(widget)) {
      page->KeepPageRecord(lParam);
      InitialiseAbout(widget, page->Context());
    } else {
      // The dialog has no page record to keep, so lParam goes into the window's user slot before
      // the context is asked for by window.
      SetWindowLongPtrW(window, DWLP_USER, lParam);
      InitialiseAbout(widget, GetPageContext(window));
    }
    return TRUE;
  }
  // The whole wParam is compared, so a command with a nonzero notification code in its high word
  // is not handled.
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(window, static_cast<INT_PTR>(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace qx71xpui
