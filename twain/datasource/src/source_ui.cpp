#include "twain_datasource/source_ui.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "lrc_plain/language_resources.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/twain.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/information_page.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/scan_box_page.h"
#include "twain_datasource/source_state.h"
#include "platform/qt_text.h"

namespace tavds {
namespace {

// A page of the source dialog: its tab title, the settings key that shows it, its maker and what
// it does before the dialog is first shown (false: the source asks to be closed).
struct SourcePage {
  DialogText title;
  const char* key;
  QWidget* (*create)(QWidget* parent);
  bool (*start)(QWidget* page);
};
constexpr SourcePage kPages[] = {{{"", 20801, "TWAIN Box"}, "SB", CreateScanBoxPage, StartScanBoxPage},
                                 {{"", 20803, "Information"}, "INFO", CreateInformationPage, nullptr}};

// The source dialog (10015): a tab per page the settings file shows. Closing it (Escape, the
// window's close button) asks the application to close the source, unless a name is being
// edited; the application disables it.
class SourceDialog : public QDialog {
 public:
  SourceDialog() {
    setObjectName("CSourceDlg");
    setWindowTitle(QString::fromLocal8Bit(DriverName().c_str()));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("1071");
    for (const SourcePage& page : kPages) {
      if (ReadSettingInt(page.key, 1) == 0) continue;
      QWidget* widget = page.create(tabs);
      tabs->addTab(widget, DialogTextOf(page.title));
      if (page.start) starts_.push_back({widget, page.start});
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
  }
  bool Start() {
    for (const auto& [page, start] : starts_)
      if (!start(page)) return false;
    return true;
  }
  void reject() override {
    for (const auto& [page, start] : starts_)
      if (ScanBoxPageEditing(page)) return;
    NotifyCloseDSReq();
  }

 private:
  std::vector<std::pair<QWidget*, bool (*)(QWidget*)>> starts_;
};

}  // namespace

int ShowTextBox(HWND owner, UINT id, UINT type) { return ShowBox(owner, ModuleText(id), type); }

int ShowBox(HWND owner, const std::string& text, UINT type) {
  return MessageBoxW(owner, platform::AnsiToWide(text).c_str(), platform::AnsiToWide(DriverName()).c_str(), type);
}

HWND CreateSourceDialog() {
  if (!platform::gui::HasGuiThread() || !platform::gui::OnGuiThread()) return nullptr;
  // The dialog's page files live in a folder of its own.
  if (!CreateTemporaryFolder()) return nullptr;
  return new SourceDialog;
}

void ShowSourceDialog(HWND dialog) {
  QWidget* widget = LiveWidget(dialog);
  if (!widget) return;
  // The scan box is listed before the dialog shows; without it the source asks to be closed.
  if (auto* source = dynamic_cast<SourceDialog*>(widget); source && !source->Start()) {
    NotifyCloseDSReq();
    return;
  }
  // Centred in the work area.
  widget->adjustSize();
  QRect frame = widget->frameGeometry();
  frame.moveCenter(widget->screen()->availableGeometry().center());
  widget->move(frame.topLeft());
  widget->show();
}

void DestroySourceDialog(HWND dialog) {
  if (QWidget* widget = LiveWidget(dialog)) delete widget;
  DeleteTemporaryFolder();
}

bool IsDialogMessage(HWND dialog, const void* qtEvent) {
  QWidget* widget = LiveWidget(dialog);
  if (!widget || !qtEvent) return false;
  // Compared, never followed: the application's pointer may name anything.
  const void* receiver = static_cast<const TW_QTEVENT*>(qtEvent)->receiver;
  if (receiver == widget) return true;
  for (QObject* child : widget->findChildren<QObject*>())
    if (child == receiver) return true;
  return false;
}

void EnableApplicationWindow(HWND window, bool enable) {
  if (QWidget* widget = LiveWidget(window)) widget->setEnabled(enable);
}

}  // namespace tavds
