#include "twain_datasource/dialog_text.h"

#include <QApplication>
#include <QWidget>

#include "lrc_plain/language_resources.h"
#include "platform/gui_thread.h"
#include "platform/module.h"

namespace tavds {

QString DialogTextOf(const DialogText& text) {
  char found[256] = {};
  if (lrc_plain::LoadLocalizedString(platform::CurrentModule(), text.id, found, sizeof found) == 0)
    return text.fallback;
  return QString::fromLocal8Bit(found);
}

QWidget* LiveWidget(HWND handle) {
  if (!handle || !platform::gui::HasGuiThread()) return nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (widget == handle) return widget;
  return nullptr;
}

}  // namespace tavds
