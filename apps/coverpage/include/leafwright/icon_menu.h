#pragma once

// The editor's owner-drawn menus: a hierarchy built from a menu template whose items take the
// localized menu texts, show the toolbar picture of their command (embossed when grayed), draw
// their own tick and radio dot, align the shortcut texts in a column and answer mnemonics by
// their text. The top menu's items are plain (they become the menu bar's); every popup is an
// `IconMenuWidget` that measures and paints its items through its `CIconMenu`.
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/version.h"

class QPainter;

namespace leafwright {

inline constexpr UINT kMfGrayed = 0x0001;
inline constexpr UINT kMfChecked = 0x0008;
inline constexpr UINT kMfPopup = 0x0010;
inline constexpr UINT kMfOwnerDraw = 0x0100;
inline constexpr UINT kMfSeparator = 0x0800;
inline constexpr UINT kMfByPosition = 0x0400;
inline constexpr UINT kMfEnd = 0x0080;

// The paint request's state bits.
inline constexpr UINT kOdsSelected = 0x0001;
inline constexpr UINT kOdsGrayed = 0x0002;
inline constexpr UINT kOdsChecked = 0x0008;

// MenuChar's answer: the position with MNC_EXECUTE in the high word.
inline constexpr LRESULT kMncExecute = 2;

// The shell type of a Windows version: 0 Win32s, 1 the 95 family, 2 NT before 4, 3 NT 4 or later.
int ShellType(const platform::VersionInfo& info);
// The type of the settable Windows version, computed once.
int ProcessShellType();
inline bool IsNewShell(int shellType) { return shellType == 1 || shellType == 3; }

// The compiled-in menu template 128 (MENUHEADER, then the items) and the toolbar resource 149's
// command ids (the button order of its bitmap).
std::span<const BYTE> MenuTemplate(UINT menuId);
std::vector<UINT> ToolbarCommands(UINT toolbarId);
// Bitmap `bitmapId` with the standard button colours (black, dark grey, light grey, white) mapped
// to `palette`'s button text, shadow, face and highlight; null when the bitmap is missing.
QImage LoadMappedBitmap(UINT bitmapId, const QPalette& palette);
// The toolbar's bitmap, mapped, with the pixels of `mask` transparent; null without the bitmap.
QImage MaskedToolbarBitmap(UINT toolbarId, const QPalette& palette, QRgb mask);
// The picture of `command` in toolbar `toolbarId` as a button's icon; null without one.
QIcon ToolbarPicture(UINT command, UINT toolbarId);

struct CIconMenuItem {
  std::u16string text;
  int pictureIndex = -1;
  int toolbarId = -1;
  UINT flags = 0;
  UINT id = 0;  // command id; 0 for a separator or a popup
  QMenu* submenu = nullptr;
  bool matched = false;
  QImage pictures;  // the whole toolbar bitmap, mask colour transparent; null without a picture
  QAction* action = nullptr;
};

class CIconMenu;

// The system menu of a popup: measured and painted by its CIconMenu.
class IconMenuWidget : public QMenu {
 public:
  IconMenuWidget(CIconMenu& owner, QWidget* parent = nullptr);
  CIconMenu& Owner() const { return owner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CIconMenu& owner_;
};

class CIconMenu {
 public:
  CIconMenu();
  ~CIconMenu();
  CIconMenu(const CIconMenu&) = delete;
  CIconMenu& operator=(const CIconMenu&) = delete;

  // Builds the hierarchy from menu template `menuId`; FALSE without the template or when it is
  // malformed (the caller keeps an ordinary menu).
  BOOL LoadMenu(UINT menuId);
  BOOL LoadMenu(std::span<const BYTE> menuTemplate);
  // Appends an owner-drawn item (id 0 without submenu: a separator) with the command's localized
  // text (a popup takes the next popup title); with a toolbar id its picture too.
  BOOL AppendODMenu(const std::u16string& text, UINT flags, UINT id, QMenu* submenu, int toolbarId);
  // Gives the command's item, wherever it is in the hierarchy, the toolbar's picture of it.
  BOOL ModifyODMenu(const std::u16string* text, UINT commandId, int toolbarId);
  // Every button of the toolbar whose command is in the menu gets its picture.
  BOOL LoadToolbarIcons(UINT toolbarId);
  BOOL GetToolbarImageIndex(UINT commandId, UINT toolbarId, int& index) const;
  // Sets `pictures` to the toolbar's bitmap with the mask colour made transparent; the index of
  // the first image, -1 without the bitmap.
  int AddToolbarBitmap(QImage& pictures, UINT toolbarId) const;
  bool IsSubMenu(const CIconMenu* menu) const;
  BOOL GetItemText(int position, std::string& text) const;
  // The answer to a mnemonic typed in popup `menu` (flags 0x10): the first item whose text holds
  // "&" and the character, as position | MNC_EXECUTE << 16; else 0.
  LRESULT MenuChar(char16_t character, UINT flags, QMenu* menu);
  // The item list follows the system menu's items.
  void SynchronizeMenu();

  QSize MeasureItem(const QString& text, bool separator, const QFont& menuFont) const;
  void DrawItem(QPainter& painter, const QRect& rect, UINT state, const CIconMenuItem& item, bool radio,
                const QPalette& palette, const QFont& menuFont) const;
  void DrawDisabledIcon(QPainter& painter, QPoint at, const CIconMenuItem& item, const QPalette& palette) const;

  // The system menu: a popup's IconMenuWidget, or for the top menu the holder of the menu bar's
  // items.
  QMenu* Menu() const { return menu_.get(); }
  const std::vector<std::unique_ptr<CIconMenuItem>>& Items() const { return items_; }
  // The popups of the hierarchy, every level (held by the top menu).
  const std::vector<std::unique_ptr<CIconMenu>>& SubMenus() const { return subMenus_; }
  const CIconMenuItem* ItemOf(const QAction* action) const;
  // The CIconMenu of a system menu of this hierarchy; null when none.
  CIconMenu* Find(const QMenu* menu);
  // The item of a command, depth-first through the popups; null when none.
  CIconMenuItem* FindItem(UINT commandId);
  int ShellTypeInUse() const { return shellType_; }
  void SetShellType(int type) { shellType_ = type; }

 private:
  void AlignShortcuts(const QFont& menuFont);

  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<CIconMenuItem>> items_;
  std::vector<std::unique_ptr<CIconMenu>> subMenus_;
  int iconWidth_ = 16;
  int iconHeight_ = 15;
  QRgb maskColour_ = 0xC0C0C0;
  bool useMaskColour_ = false;
  int shellType_;
};

}  // namespace leafwright
