/*
 * Gathers helpers for the monitor's windows: looking up and labelling controls, reading column
 * widths, placing windows and formatting event times. Labelling combines the others' steps: find
 * the control by name, load the text by number, then set it in the way the control's class needs.
 */
#include "UI/Utility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <boost/lexical_cast.hpp>

#include "UI/Icons.h"
#include "UI/Resources.h"
#include "UI/Strings.h"
#include "platform/format.h"

namespace Watchpost::UI {

namespace detail {
void ThrowControlNotFound() {
  constexpr DWORD kControlIdNotFound = 1421;  // ERROR_CONTROL_ID_NOT_FOUND
  SetLastError(kControlIdNotFound);
  BOOST_THROW_EXCEPTION(SystemError());
}
}  // namespace detail

// The first matching class decides, and any other widget gets the text as its window title.
void SetControlText(QWidget& control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(&control))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(&control))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(&control))
    group->setTitle(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(&control))
    edit->setText(text);
  else
    control.setWindowTitle(text);
}

void SetDlgItemLrcText(const QWidget& window, const char* name, UINT textId) {
  SetControlText(GetDlgItem<QWidget>(window, name), QString::fromStdU16String(LoadLrcString(textId)));
}

void SetWindowIcon(QWidget& window) { window.setWindowIcon(LoadIconResource(resources::IDR_MAINFRAME)); }

std::vector<int> LoadColumnWidths(UINT textId) {
  const std::u16string text = LoadStringFromApp(textId);
  std::vector<int> widths;
  std::size_t start = 0;
  // Running up to and including size() lets an empty text or a trailing comma end in one skipped
  // empty piece. "36,,120" gives 36 and 120, so later widths move up a place.
  while (start <= text.size()) {
    std::size_t end = text.find(u',', start);
    if (end == std::u16string::npos) end = text.size();
    if (end > start) {
      std::string piece;
      // Plain narrowing could turn another character into a digit, as U+0131 would become '1'; the
      // '?' makes lexical_cast throw instead.
      for (std::size_t i = start; i < end; ++i)
        piece += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';  // never a digit
      widths.push_back(boost::lexical_cast<int>(piece));
    }
    start = end + 1;
  }
  return widths;
}

void MoveToWorkAreaCorner(QWidget& window) {
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  // QRect's right() is left + width - 1, hence the + 1. On an area from 0 that is 1920 wide, a 400
  // wide frame lands at 1919 + 1 - 400 = 1520.
  window.move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
}

void CenterOverWindow(QWidget& control, const QWidget& other, const QWidget& parent) {
  // Window rectangles' right and bottom edges lie outside them: the centre is the mean of the edges.
  const QPoint otherTopLeft = other.mapToGlobal(QPoint(0, 0));
  const int centreX = otherTopLeft.x() + other.width() / 2;
  const int centreY = otherTopLeft.y() + other.height() / 2;
  // The centre is in screen coordinates but a child moves in its parent's, so the corner is mapped
  // back. With the other's left edge at 100 and width 200, the centre is 200 and a 50 wide control
  // starts at 175.
  control.move(parent.mapFromGlobal(QPoint(centreX - control.width() / 2, centreY - control.height() / 2)));
}

std::u16string FormatEventTime(const RSS::EventTime& time) {
  const std::string text = time.GetSecond()
                               ? platform::Format("%d/%02d/%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(),
                                                  time.GetDay(), time.GetHour(), time.GetMinute(), *time.GetSecond())
                               : platform::Format("%d/%02d/%02d %02d:%02d", time.GetYear(), time.GetMonth(),
                                                  time.GetDay(), time.GetHour(), time.GetMinute());
  // The formatted text is plain ASCII, so widening it char by char is exact.
  return std::u16string(text.begin(), text.end());
}

// Qt keeps override cursors on a stack, so nested scopes each restore the cursor before them.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace Watchpost::UI
