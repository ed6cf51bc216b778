#pragma once

// The text box laid over a text object while it is edited in place: a multi-line rich text edit
// with the object's alignment, and its own edit menu (menu 170) whose commands go to the active
// editing view.
#include <QPointer>
#include <QMenu>
#include <QTextEdit>

namespace leafwright {

class CInPlaceTextBox : public QTextEdit {
 public:
  // The box over `rect` in `parent` for alignment 1 (left), 2 (centred) or 3 (right); none for
  // any other alignment.
  static CInPlaceTextBox* Create(const QRect& rect, QWidget* parent, int alignment);

  // Shows the edit menu at a point of the box.
  void ShowEditMenu(QPoint point);
  QMenu* EditMenu() const { return editMenu_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CInPlaceTextBox(QWidget* parent, Qt::Alignment alignment);
  QPointer<QMenu> editMenu_;
};

}  // namespace leafwright
