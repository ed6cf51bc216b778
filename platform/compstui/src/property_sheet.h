#pragma once

// The sheet behind CommonPropertySheetUIW: its tabs, buttons and the calls into the caller's
// sheet function and page procedures.
#include <QDialog>

#include <memory>
#include <vector>

#include "platform/compstui.h"
#include "platform/window_messages.h"

class QPushButton;
class QTabWidget;

namespace compstui {

class PropertySheet final : public QDialog, public platform::gui::MessageWindow {
 public:
  PropertySheet(QWidget* owner, PFNPROPSHEETUI function, LPARAM lParam);
  ~PropertySheet() override;

  // The whole run: INIT, GET_INFO_HEADER, the modal sheet, DESTROY.
  LONG Run(LPDWORD result);

  LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The sheet of a handle that compstui gave out and that is still open; null otherwise.
  static PropertySheet* FromHandle(HANDLE handle);
  LONG_PTR AddPage(const PROPSHEETPAGEW* page);
  LONG_PTR SetResult(LPARAM page, LRESULT result);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Page;

  Page* PageOf(const QObject* object) const;
  Page* CurrentPage() const;
  void Show(int index);
  LONG_PTR Notify(Page& page, UINT code);
  bool ApplyPages();
  void Finish();

  PFNPROPSHEETUI function_;
  PROPSHEETUI_INFO info_{};
  std::vector<std::unique_ptr<Page>> pages_;
  QTabWidget* tabs_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
  bool destroyed_ = false;
};

}  // namespace compstui
