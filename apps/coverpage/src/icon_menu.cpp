/*
 * Builds menus from binary templates and paints their items itself, with toolbar pictures beside
 * the text. A CIconMenu pairs the actions of its IconMenuWidget with records in items_: LoadMenu
 * parses the template and adds both through AppendODMenu, and ModifyODMenu or LoadToolbarIcons
 * then attaches pictures. While shown, the widget turns to its owner for item sizes through the
 * shared style, for painting through DrawItem and for mnemonics through MenuChar. Actions can also
 * be inserted straight into the widget; SynchronizeMenu then rebuilds the records in the order of
 * the actions.
 */
#include "leafwright/icon_menu.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "leafwright/menu_texts.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// The height of a menu bar line in the menu font.
int MenuBarHeight(const QFont& font) { return QFontMetrics(font).height() + 5; }

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Measures the items of an IconMenuWidget as its CIconMenu does. Qt adds the widest shortcut
// to every item, so the shortcut's part is taken off here.
class IconMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    // The casts tell whether the request is for a menu item of an IconMenuWidget; anything else
    // keeps the base style's size.
    const auto* menu = dynamic_cast<const IconMenuWidget*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || menu == nullptr || item == nullptr)
      return QProxyStyle::sizeFromContents(type, option, size, widget);
    const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
    QSize measured = menu->Owner().MeasureItem(item->text, separator, menu->font());
    const qsizetype tab = item->text.indexOf('\t');
    if (tab >= 0) measured.rwidth() -= QFontMetrics(menu->font()).horizontalAdvance(item->text.mid(tab + 1));
    // Qt leaves out an item of no width: a separator takes one pixel, the menu's width anyway.
    return measured.expandedTo(QSize(1, 1));
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (dynamic_cast<const IconMenuWidget*>(widget) != nullptr &&
        (metric == PM_MenuHMargin || metric == PM_MenuVMargin || metric == PM_MenuPanelWidth))
      return metric == PM_MenuPanelWidth ? 2 : 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QStyle* SharedIconMenuStyle() {
  // QWidget::setStyle does not take ownership, so the application object owns the one shared
  // style. The QPointer turns null when the application deletes it, and a later call makes a new
  // style instead of returning a dangling pointer.
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new IconMenuStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style.data();
}

// The image index of a toolbar button (separators have no image); -1 without the button.
int ImageIndexOf(UINT command, UINT toolbarId) {
  int image = 0;
  for (UINT id : ToolbarCommands(toolbarId)) {
    if (id == 0) continue;
    if (id == command) return image;
    ++image;
  }
  return -1;
}

// AppendODMenu stores the command id as the object name. A name that is not a number gives 0,
// which SynchronizeMenu treats as no id.
UINT ActionId(const QAction* action) { return action->objectName().toUInt(); }

void Frame(QPainter& painter, const QRect& box, bool sunken, const QPalette& palette) {
  const QColor topLeft = palette.color(sunken ? QPalette::Dark : QPalette::Light);
  const QColor bottomRight = palette.color(sunken ? QPalette::Light : QPalette::Dark);
  painter.setPen(topLeft);
  painter.drawLine(box.left(), box.top(), box.right(), box.top());
  painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
  painter.setPen(bottomRight);
  painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
  painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
}

}  // namespace

// NT gives 3 from major version 4 on and 2 below it; the other Windows platform gives 1 from
// version 4 on, and everything else 0.
int ShellType(const platform::VersionInfo& info) {
  if (info.platformId == VER_PLATFORM_WIN32_NT) return info.major >= 4 ? 3 : 2;
  return info.platformId == VER_PLATFORM_WIN32_WINDOWS && info.major >= 4 ? 1 : 0;
}

QImage MaskedToolbarBitmap(UINT toolbarId, const QPalette& palette, QRgb mask) {
  QImage bitmap = LoadMappedBitmap(toolbarId, palette);
  if (bitmap.isNull()) return bitmap;
  // The loop needs 32-bit pixels with an alpha channel, where 0 is fully transparent. Only the low
  // 24 bits are compared, so alpha plays no part in the match.
  bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF)) line[x] = 0;
  }
  return bitmap;
}

QIcon ToolbarPicture(UINT command, UINT toolbarId) {
  const int image = ImageIndexOf(command, toolbarId);
  if (image < 0) return {};
  const QPalette palette = QApplication::palette("QToolButton");
  const QImage bitmap = MaskedToolbarBitmap(toolbarId, palette, palette.color(QPalette::Button).rgb());
  if (bitmap.isNull()) return {};
  // Each button has a cell 16 pixels wide: image 2 is cut from x 32 to 47.
  return QIcon(QPixmap::fromImage(bitmap.copy(image * 16, 0, 16, 15)));
}

int ProcessShellType() {
  static const int type = ShellType(platform::CurrentVersionInfo());
  return type;
}

// The widget keeps a reference to its owner, so the CIconMenu must outlive it; holding the widget
// in menu_ ensures that.
IconMenuWidget::IconMenuWidget(CIconMenu& owner, QWidget* parent) : QMenu(parent), owner_(owner) {
  setStyle(SharedIconMenuStyle());
}

void IconMenuWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  Frame(painter, rect().adjusted(0, 0, -1, -1), false, palette());
  for (QAction* action : actions()) {
    const QRect box = actionGeometry(action);
    if (!action->isVisible() || box.isEmpty()) continue;
    UINT state = 0;
    if (action == activeAction()) state |= kOdsSelected;
    if (!action->isEnabled()) state |= kOdsGrayed;
    if (action->isChecked()) state |= kOdsChecked;
    const bool radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
    const CIconMenuItem* item = owner_.ItemOf(action);
    CIconMenuItem unmatched;  // an item inserted since the last synchronising
    if (item == nullptr) {
      unmatched.text = action->text().toStdU16String();
      unmatched.flags = action->isSeparator() ? kMfSeparator | kMfOwnerDraw : kMfOwnerDraw;
      item = &unmatched;
    }
    owner_.DrawItem(painter, box, state, *item, radio, palette(), font());
    if (action->menu() != nullptr) {
      QStyleOption arrow;
      arrow.rect = QRect(box.right() - 12, box.top() + (box.height() - 8) / 2, 8, 8);
      arrow.palette = palette();
      painter.setPen(palette().color((state & kOdsSelected) != 0 ? QPalette::HighlightedText : QPalette::WindowText));
      style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter, this);
    }
  }
}

void IconMenuWidget::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Only a single printable character without Ctrl or Alt is tried as a mnemonic; arrows, Return,
  // Escape and the like stay with QMenu.
  if (text.size() != 1 || !text[0].isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0)
    return QMenu::keyPressEvent(event);
  const LRESULT answer = owner_.MenuChar(text[0].unicode(), kMfPopup, this);
  if ((answer >> 16) != kMncExecute) return;  // no item has that mnemonic
  const int position = int(answer & 0xFFFF);
  const QList<QAction*> items = actions();
  if (position >= items.size()) return;
  setActiveAction(items[position]);
  // Passing Return to the base class lets QMenu run the active action or open its submenu just as
  // it does for the real key.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QMenu::keyPressEvent(&enter);
}

CIconMenu::CIconMenu() : shellType_(ProcessShellType()) {}

// LoadMenu stores a nested menu after the one that contains it, so removing from the back destroys
// the innermost first. The widget goes last, after the records that point at its actions.
CIconMenu::~CIconMenu() {
  while (!subMenus_.empty()) subMenus_.pop_back();
  items_.clear();
  menu_.reset();
}

// An empty template returns before anything is cleared, so a menu loaded earlier stays.
BOOL CIconMenu::LoadMenu(UINT menuId) {
  const std::span<const BYTE> bytes = MenuTemplate(menuId);
  if (bytes.empty()) return FALSE;
  return LoadMenu(bytes);
}

// Replaces the whole menu. The template is read as words: version, header size, the header itself,
// then for each item the flags, an id unless it is a popup, and text ended by a zero word. When
// the data ends too early the result is FALSE and the menu keeps the items read so far.
BOOL CIconMenu::LoadMenu(std::span<const BYTE> bytes) {
  items_.clear();
  subMenus_.clear();
  menu_ = std::make_unique<IconMenuWidget>(*this);
  std::size_t offset = 0;
  const auto word = [&](WORD& value) {
    // The bound is checked before each read, and offset moves only on success. Words are little
    // endian: the hex bytes 34 12 give 0x1234.
    if (offset + 2 > bytes.size()) return false;
    value = WORD(bytes[offset] | (bytes[offset + 1] << 8));
    offset += 2;
    return true;
  };
  WORD version = 0, headerSize = 0;
  if (!word(version) || !word(headerSize)) return FALSE;
  // A size that reaches past the data is caught by the next call of word.
  offset += headerSize;
  const QFont menuFont = QApplication::font("QMenu");
  // Holds the chain of open menus, outermost first; the bool says that the last item of that menu
  // has been read.
  std::vector<std::pair<CIconMenu*, bool>> stack{{this, false}};
  while (!stack.empty()) {
    WORD flags = 0, id = 0;
    if (!word(flags) || ((flags & kMfPopup) == 0 && !word(id))) return FALSE;
    std::u16string text;
    for (WORD c = 0;;) {
      if (!word(c)) return FALSE;
      if (c == 0) break;
      text.push_back(char16_t(c));
    }
    const UINT systemFlags = flags & ~kMfEnd;
    CIconMenu* top = stack.back().first;
    if ((flags & kMfPopup) != 0) {
      // Noted before the submenu is pushed: the submenu's items come next in the data, and this
      // menu can be closed only after them.
      if ((flags & kMfEnd) != 0) stack.back().second = true;
      auto sub = std::make_unique<CIconMenu>();
      sub->shellType_ = shellType_;
      sub->menu_ = std::make_unique<IconMenuWidget>(*sub);
      top->AppendODMenu(text, systemFlags, 0, sub->menu_.get(), -1);
      stack.emplace_back(sub.get(), false);
      // Menus of every depth are owned by the menu being loaded, so its Find reaches them with one
      // flat search. The pointer on the stack stays valid, because the move hands over ownership
      // without moving the object.
      subMenus_.push_back(std::move(sub));
    } else {
      top->AppendODMenu(text, systemFlags, id, nullptr, -1);
      if ((flags & kMfEnd) != 0) stack.back().second = true;
      // One last item can close several levels. If it ends a submenu that was itself the last
      // entry of the outermost menu, both are popped, the stack is empty and reading stops.
      while (!stack.empty() && stack.back().second) {
        stack.back().first->AlignShortcuts(menuFont);
        stack.pop_back();
      }
    }
  }
  // The menu bar's items are plain text items.
  for (auto& item : items_) item->flags = kMfByPosition | (item->submenu != nullptr ? kMfPopup : 0);
  return TRUE;
}

BOOL CIconMenu::AppendODMenu(const std::u16string& text, UINT flags, UINT id, QMenu* submenu, int toolbarId) {
  auto item = std::make_unique<CIconMenuItem>();
  // Id 0 without a submenu makes a separator, whatever flags are passed.
  const bool separator = id == 0 && submenu == nullptr;
  item->flags = separator ? kMfSeparator | kMfOwnerDraw : flags | kMfOwnerDraw;
  item->text = text;
  if (!separator) {
    const std::u16string localized = MenuItemText(id, item->flags);
    if (!localized.empty()) item->text = localized;
  }
  item->id = id;
  item->submenu = submenu;
  if (separator) {
    item->action = menu_->addSeparator();
  } else if (submenu != nullptr) {
    item->action = menu_->addMenu(submenu);
    item->action->setText(Q(item->text));
  } else {
    item->action = menu_->addAction(Q(item->text));
    // SynchronizeMenu later reads the id back from this name to find the record of the action.
    item->action->setObjectName(QString::number(id));
    item->action->setEnabled((flags & kMfGrayed) == 0);
    if ((flags & kMfChecked) != 0) {
      item->action->setCheckable(true);
      item->action->setChecked(true);
    }
  }
  // Stored first, because ModifyODMenu looks the item up by its id.
  items_.push_back(std::move(item));
  if (toolbarId != -1 && !separator && submenu == nullptr) ModifyODMenu(nullptr, id, toolbarId);
  return TRUE;
}

CIconMenuItem* CIconMenu::FindItem(UINT commandId) {
  for (auto& item : items_) {
    if (item->submenu != nullptr) {
      // The test against this stops a menu that contains itself from recursing without end.
      if (CIconMenu* sub = Find(item->submenu); sub != nullptr && sub != this)
        if (CIconMenuItem* found = sub->FindItem(commandId)) return found;
    } else if (item->id == commandId && (item->flags & kMfSeparator) == 0) {
      return item.get();
    }
  }
  return nullptr;
}

BOOL CIconMenu::ModifyODMenu(const std::u16string* text, UINT commandId, int toolbarId) {
  CIconMenuItem* item = FindItem(commandId);
  if (item == nullptr) {
    // A command with no item yet gets a record without an action. SynchronizeMenu later joins it
    // to an action with the same id, picture included, or drops it.
    items_.push_back(std::make_unique<CIconMenuItem>());
    item = items_.back().get();
    item->id = commandId;
  }
  if (text != nullptr) {
    item->text = *text;
    if (item->action != nullptr) item->action->setText(Q(*text));
  }
  item->toolbarId = toolbarId;
  // GetToolbarImageIndex writes nothing for image 0 or for a missing button, so the 0 set here
  // stands in both cases.
  int index = 0;
  GetToolbarImageIndex(commandId, UINT(toolbarId), index);
  item->pictureIndex = index;
  // Cleared first, since AddToolbarBitmap writes only on success: if no bitmap loads, the item has
  // no picture and DrawItem leaves it out.
  item->pictures = QImage();
  AddToolbarBitmap(item->pictures, UINT(toolbarId));
  item->flags |= kMfOwnerDraw;
  return TRUE;
}

BOOL CIconMenu::LoadToolbarIcons(UINT toolbarId) {
  const std::vector<UINT> commands = ToolbarCommands(toolbarId);
  if (commands.empty()) return FALSE;
  // Commands without an item are skipped, as ModifyODMenu would add a record for them. A 0 in the
  // list is a toolbar separator.
  for (UINT id : commands)
    if (id != 0 && FindItem(id) != nullptr) ModifyODMenu(nullptr, id, int(toolbarId));
  return TRUE;
}

BOOL CIconMenu::GetToolbarImageIndex(UINT commandId, UINT toolbarId, int& index) const {
  const int image = ImageIndexOf(commandId, toolbarId);
  if (image < 0) return FALSE;
  // For image 0 the result is TRUE but index is not written, so a caller must set it to 0
  // beforehand.
  if (image > 0) index = image;
  return TRUE;
}

int CIconMenu::AddToolbarBitmap(QImage& pictures, UINT toolbarId) const {
  const QPalette palette = QApplication::palette("QMenu");
  const QImage bitmap =
      MaskedToolbarBitmap(toolbarId, palette, useMaskColour_ ? maskColour_ : palette.color(QPalette::Button).rgb());
  if (bitmap.isNull()) return -1;
  pictures = bitmap;
  return 0;
}

bool CIconMenu::IsSubMenu(const CIconMenu* menu) const {
  return std::any_of(subMenus_.begin(), subMenus_.end(), [menu](const auto& sub) { return sub.get() == menu; });
}

BOOL CIconMenu::GetItemText(int position, std::string& text) const {
  if (position < 0 || std::size_t(position) >= items_.size()) return FALSE;
  text = platform::WideToAnsi(items_[std::size_t(position)]->text);
  return TRUE;
}

CIconMenu* CIconMenu::Find(const QMenu* menu) {
  if (menu == menu_.get()) return this;
  for (auto& sub : subMenus_)
    if (sub->menu_.get() == menu) return sub.get();
  return nullptr;
}

const CIconMenuItem* CIconMenu::ItemOf(const QAction* action) const {
  for (const auto& item : items_)
    if (item->action == action) return item.get();
  return nullptr;
}

// Answers with the item's position in the low word and kMncExecute in the high word, or with 0
// when nothing matches; keyPressEvent takes the two apart.
LRESULT CIconMenu::MenuChar(char16_t character, UINT flags, QMenu* menu) {
  if ((flags & kMfPopup) == 0) return 0;
  CIconMenu* owner = Find(menu);
  if (owner == nullptr) return 0;
  // Both sides are compared in lower case, so the key O finds "&Open". The first item containing
  // the pair wins.
  const QString key = (QStringLiteral("&") + QChar(character)).toLower();
  // Positions must count as the widget's actions do; a different count shows that the records are
  // out of step.
  if (std::size_t(owner->menu_->actions().size()) != owner->items_.size()) owner->SynchronizeMenu();
  for (std::size_t position = 0; position < owner->items_.size(); ++position)
    if (Q(owner->items_[position]->text).toLower().contains(key)) return LRESULT(position) | (kMncExecute << 16);
  return 0;
}

void CIconMenu::SynchronizeMenu() {
  for (auto& item : items_) item->matched = false;
  std::vector<std::unique_ptr<CIconMenuItem>> ordered;
  // Moves the first fitting record out of items_ and leaves a null slot, hence the null test.
  // Until the final assignment items_ can hold such slots, so nothing that walks it without that
  // test may be called in between.
  const auto take = [this](auto matches) -> std::unique_ptr<CIconMenuItem> {
    for (auto& item : items_)
      if (item != nullptr && !item->matched && matches(*item)) return std::move(item);
    return nullptr;
  };
  for (QAction* action : menu_->actions()) {
    std::unique_ptr<CIconMenuItem> item;
    if (action->menu() != nullptr) {
      item = take([action](const CIconMenuItem& i) { return i.submenu == action->menu(); });
      if (item == nullptr) {
        item = std::make_unique<CIconMenuItem>();
        item->submenu = action->menu();
        item->flags = kMfPopup | kMfOwnerDraw | kMfByPosition;
      }
      if (!action->text().isEmpty()) item->text = action->text().toStdU16String();
    } else if (action->isSeparator()) {
      item = take([](const CIconMenuItem& i) { return i.id == 0 && i.submenu == nullptr; });
      if (item == nullptr) {
        item = std::make_unique<CIconMenuItem>();
        item->flags = kMfSeparator | kMfOwnerDraw | kMfByPosition;
      }
    } else {
      const UINT id = ActionId(action);
      // An id of 0 matches nothing here; otherwise an action without a numeric name would take
      // over the record of a separator.
      item = take([id](const CIconMenuItem& i) { return i.id == id && i.submenu == nullptr && id != 0; });
      if (item == nullptr) {
        item = std::make_unique<CIconMenuItem>();
        item->id = id;
      }
      // Grayed and checked bits are dropped; paintEvent reads those states from the action.
      item->flags = kMfOwnerDraw | kMfByPosition;
      if (!action->text().isEmpty()) item->text = action->text().toStdU16String();
    }
    item->matched = true;
    item->action = action;
    ordered.push_back(std::move(item));
  }
  items_ = std::move(ordered);  // the records left unmatched go
}

void CIconMenu::AlignShortcuts(const QFont& menuFont) {
  const QFontMetrics metrics(menuFont);
  int column = 0;
  for (const auto& item : items_) {
    const QString text = Q(item->text);
    // QString::left with -1 returns the whole text, so items without a tab also widen the column.
    column = std::max(column, metrics.horizontalAdvance(text.left(text.indexOf('\t')) + ' '));
  }
  for (auto& item : items_) {
    QString text = Q(item->text);
    const qsizetype tab = text.indexOf('\t');
    if (tab < 0) continue;
    // With a column of 60, spaces 4 wide and a part 50 wide, three spaces are added, which reaches
    // 62.
    QString left = text.left(tab);
    while (metrics.horizontalAdvance(left) < column) left += ' ';
    item->text = (left + text.mid(tab)).toStdU16String();
    if (item->action != nullptr) item->action->setText(Q(item->text));
  }
}

QSize CIconMenu::MeasureItem(const QString& text, bool separator, const QFont& menuFont) const {
  const int barHeight = MenuBarHeight(menuFont);
  if (separator) return {0, barHeight / 2};
  // The 4 extra pixels leave two above and two below the picture for its frame. With iconWidth_
  // 16, text 100 wide needs 133.
  return {QFontMetrics(menuFont).horizontalAdvance(text) + 2 * iconWidth_ + 1, std::max(barHeight, iconHeight_ + 4)};
}

void CIconMenu::DrawDisabledIcon(QPainter& painter, QPoint at, const CIconMenuItem& item,
                                 const QPalette& palette) const {
  const QImage icon = item.pictures.copy(item.pictureIndex * iconWidth_, 0, iconWidth_, iconHeight_);
  const QRgb face = palette.color(QPalette::Button).rgb() & 0xFFFFFF;
  const QRgb light = palette.color(QPalette::Light).rgb() & 0xFFFFFF;
  QImage square(iconWidth_, iconHeight_, QImage::Format_RGB32);
  square.fill(palette.color(IsNewShell(shellType_) ? QPalette::Button : QPalette::Window));
  // The mask: pixels neither transparent (the face) nor in the highlight colour.
  const auto set = [&](int x, int y) {
    const QRgb pixel = icon.pixel(x, y);
    return qAlpha(pixel) != 0 && (pixel & 0xFFFFFF) != face && (pixel & 0xFFFFFF) != light;
  };
  // The highlight is drawn first, one pixel down and to the right; the shadow loop then covers
  // most or part of it and leaves a light rim. The bounds keep the shifted pixel inside the
  // square.
  for (int y = 0; y < iconHeight_; ++y)
    for (int x = 0; x < iconWidth_; ++x)
      if (set(x, y) && x + 1 < iconWidth_ && y + 1 < iconHeight_) square.setPixel(x + 1, y + 1, light);
  const QRgb shadow = palette.color(QPalette::Dark).rgb();
  for (int y = 0; y < iconHeight_; ++y)
    for (int x = 0; x < iconWidth_; ++x)
      if (set(x, y)) square.setPixel(x, y, shadow);
  painter.drawImage(at, square);
}

void CIconMenu::DrawItem(QPainter& painter, const QRect& rect, UINT state, const CIconMenuItem& item, bool radio,
                         const QPalette& palette, const QFont& menuFont) const {
  // Paired with a restore on both ways out, so pen, brush and font do not carry over to the next
  // item.
  painter.save();
  if ((item.flags & kMfSeparator) != 0) {
    const int y = rect.top() + rect.height() / 2;
    painter.fillRect(rect, palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(rect.left(), y, rect.right(), y);
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(rect.left(), y + 1, rect.right(), y + 1);
    painter.restore();
    return;
  }
  const bool selected = (state & kOdsSelected) != 0, grayed = (state & kOdsGrayed) != 0,
             checked = (state & kOdsChecked) != 0;
  const bool newShell = IsNewShell(shellType_);
  const bool hasPicture = !item.pictures.isNull() && item.pictureIndex >= 0;
  const QColor menuColour = palette.color(QPalette::Window);
  QColor textColour = palette.color(QPalette::WindowText);

  // Background and selection.
  if (!selected) {
    painter.fillRect(rect, menuColour);
  } else {
    QRect highlight = rect;
    // Starts to the right of the picture or check mark, which has its own background.
    if (hasPicture || checked) highlight.setLeft(rect.left() + iconWidth_ + 5);
    painter.fillRect(highlight, palette.color(QPalette::Highlight));
    textColour = palette.color(QPalette::HighlightedText);
  }

  // Centres the framed picture: a height of 25 with iconHeight_ 15 gives 3. In a lower rectangle
  // the offset is 0, so the frame does not start above the item.
  const int h = std::max(0, (rect.height() - iconHeight_ - 4) / 2);
  if (hasPicture) {
    const QRect box(rect.left(), rect.top() + h, iconWidth_ + 4, iconHeight_ + 4);
    if (!selected && checked && newShell) {
      painter.fillRect(box, palette.color(QPalette::Midlight));
      Frame(painter, box.adjusted(0, 0, -1, -1), true, palette);
    } else if (!selected) {
      painter.fillRect(box, menuColour);
    }
    const QPoint at(rect.left() + 2, rect.top() + h + 2);
    if (grayed)
      DrawDisabledIcon(painter, at, item, palette);
    else
      painter.drawImage(at, item.pictures, QRect(item.pictureIndex * iconWidth_, 0, iconWidth_, iconHeight_));
    if (selected && newShell) Frame(painter, box.adjusted(0, 0, -1, -1), checked, palette);
  } else if (checked) {
    const QRect box(rect.left() + 1, rect.top() + h + 2, iconWidth_, iconHeight_);
    painter.fillRect(box, selected || !newShell ? menuColour : palette.color(QPalette::Midlight));
    if (newShell) Frame(painter, box.adjusted(0, 0, -1, -1), true, palette);
    const QColor mark = palette.color(QPalette::WindowText);
    if (radio) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(mark);
      painter.drawEllipse(QRect(box.left() + 5, box.top() + 4, 6, 6));
      painter.setBrush(Qt::NoBrush);
    } else {
      const int x = box.left() + 4, y = box.top() + 4;
      painter.setPen(mark);
      const QPoint tick[] = {{x, y + 2},     {x, y + 3},     {x, y + 4},    {x + 1, y + 3},
                             {x + 1, y + 4}, {x + 1, y + 5}, {x + 2, y + 4}};
      painter.drawPoints(tick, int(std::size(tick)));
      // The points above form the short left stroke; the loop carries on the long one, a column to
      // the right and a row up at each step.
      for (int i = 0; i < 4; ++i) {
        painter.drawPoint(x + i + 2, y - i + 5);
        painter.drawPoint(x + i + 2, y - i + 6);
        painter.drawPoint(x + i + 3, y - i + 3);
      }
      painter.drawPoint(x + 6, y + 1);
      painter.drawPoint(x + 6, y + 2);
    }
  }

  // The text: the part before the first tab on the left, the part after the last on the right.
  const QString text = Q(item.text);
  // For three parts A, B and C separated by tabs, A is drawn on the left and C on the right; B is
  // not drawn.
  const qsizetype firstTab = text.indexOf('\t'), lastTab = text.lastIndexOf('\t');
  const QString left = firstTab < 0 ? text : text.left(firstTab);
  const QString right = lastTab < 0 ? QString() : text.mid(lastTab + 1);
  const QRect textBox(QPoint(rect.left() + iconWidth_ + 9, rect.top() - 1), QPoint(rect.right(), rect.bottom() + 1));
  const QRect shortcutBox = textBox.adjusted(0, 0, -iconWidth_, 0);
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic;
  painter.setFont(menuFont);
  const auto drawText = [&](QPoint offset, const QColor& colour) {
    painter.setPen(colour);
    painter.drawText(textBox.translated(offset), flags | Qt::AlignLeft, left);
    if (!right.isEmpty()) painter.drawText(shortcutBox.translated(offset), flags | Qt::AlignRight, right);
  };
  // A light copy one pixel down and to the right, then the disabled colour on top, makes the text
  // look engraved. On the highlight a grayed item is drawn once, in the menu colour.
  if (grayed && !selected) {
    drawText({1, 1}, palette.color(QPalette::Light));
    drawText({0, 0}, palette.color(QPalette::Disabled, QPalette::Text));
  } else {
    drawText({0, 0}, grayed ? menuColour : textColour);
  }
  painter.restore();
}

}  // namespace leafwright
