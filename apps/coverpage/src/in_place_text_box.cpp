/*
 * Shows a plain-text edit box without frame or scroll bars at a given rectangle and gives it its
 * own edit menu. Create turns an alignment code into a Qt flag and returns a placed, visible box.
 * Right clicks and context menu events both lead to ShowEditMenu. The menu's entries do not act on
 * the box directly: they go as command numbers to the active draw view in the shared Editor()
 * state, which also decides whether they are enabled.
 */
#include "leafwright/in_place_text_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "leafwright/command_ids.h"
#include "leafwright/draw_view.h"
#include "leafwright/localized_strings.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// An id of 0 marks a separator; text is the number of the caption in the localized strings.
struct EditItem {
  int id, text;
};
constexpr EditItem kEditItems[] = {{commands::kUndo, 62668},
                                   {0, 0},
                                   {commands::kCut, 62669},
                                   {commands::kCopy, 62670},
                                   {commands::kPaste, 62671},
                                   {commands::kDelete, 62672},
                                   {0, 0},
                                   {commands::kSelectAll, 62673}};

}  // namespace

CInPlaceTextBox::CInPlaceTextBox(QWidget* parent, Qt::Alignment alignment) : QTextEdit(parent) {
  setObjectName("1");
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAlignment(alignment);
  document()->setDocumentMargin(0);
}

CInPlaceTextBox* CInPlaceTextBox::Create(const QRect& rect, QWidget* parent, int alignment) {
  Qt::Alignment flags;
  switch (alignment) {
    case 1:
      flags = Qt::AlignLeft;
      break;
    case 2:
      flags = Qt::AlignHCenter;
      break;
    case 3:
      flags = Qt::AlignRight;
      break;
    default:
      // Codes other than 1, 2 and 3 make no box, so callers must expect null.
      return nullptr;
  }
  auto* box = new CInPlaceTextBox(parent, flags);
  box->setGeometry(rect);
  box->show();
  return box;
}

void CInPlaceTextBox::keyPressEvent(QKeyEvent* event) {
  update();
  QTextEdit::keyPressEvent(event);
}

void CInPlaceTextBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) ShowEditMenu(event->position().toPoint());
  QTextEdit::mousePressEvent(event);
}

void CInPlaceTextBox::contextMenuEvent(QContextMenuEvent* event) { ShowEditMenu(event->pos()); }

void CInPlaceTextBox::ShowEditMenu(QPoint point) {
  if (editMenu_) editMenu_->close();
  auto* menu = new QMenu(this);
  // popup returns at once, so the menu has to outlive this method; closing it deletes it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QString::number(commands::kTextBoxMenu));
  const CLrcText texts;
  for (const EditItem& item : kEditItems) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action =
        menu->addAction(QString::fromStdU16String(platform::AnsiToWide(texts.GetString(static_cast<UINT>(item.text)))));
    action->setData(item.id);
    const int id = item.id;
    CDrawView* view = Editor().ActiveDrawView;
    if (view) action->setEnabled(view->StateOf(id).enabled);
    // The view is looked up again when the entry is chosen, since the active one may have changed
    // or gone by then.
    connect(action, &QAction::triggered, this, [id] {
      if (CDrawView* active = Editor().ActiveDrawView) active->OnCommand(id);
    });
  }
  editMenu_ = menu;
  menu->popup(mapToGlobal(point));
}

}  // namespace leafwright
