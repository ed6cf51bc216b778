/*
 * Checks the icon menu from loading to drawing, measuring and keyboard use. The fixture loads menu
 * template 128 and then the pictures of toolbar 149 into a new menu for each of its tests, as the
 * pictures attach to items that must already exist. The drawing tests paint a single item into an
 * image through Draw, with a palette whose colours tell the parts apart, and read pixels back. The
 * mnemonic and width tests work on the real QMenu popups behind the items, and two of them show
 * those popups on screen. Malformed templates and the shell type are tested without the fixture.
 */
#include "leafwright/icon_menu.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include "leafwright/menu_texts.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"

namespace leafwright {
namespace {

// Written with full alpha because QImage::pixel returns opaque values for an RGB32 image, so whole
// values can be compared. kFace also serves as the colour that marks the transparent parts of the
// toolbar strip.
constexpr QRgb kMenu = 0xFFD4D0C8, kText = 0xFF000000, kFace = 0xFFC0C0C0, kLight = 0xFFFFFFFF, kShadow = 0xFF808080,
               kMidlight = 0xFFE0E0E0, kHighlight = 0xFF000080;

// A palette of distinct colours, so a pixel tells which one drew it.
QPalette TestPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor::fromRgb(kMenu));
  palette.setColor(QPalette::WindowText, QColor::fromRgb(kText));
  palette.setColor(QPalette::Button, QColor::fromRgb(kFace));
  palette.setColor(QPalette::Light, QColor::fromRgb(kLight));
  palette.setColor(QPalette::Dark, QColor::fromRgb(kShadow));
  palette.setColor(QPalette::Midlight, QColor::fromRgb(kMidlight));
  palette.setColor(QPalette::Highlight, QColor::fromRgb(kHighlight));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

class IconMenuTest : public ::testing::Test {
 public:
  // The popup titles are given out in load order, so they are reset before the load; the second
  // reset leaves them at the start for whatever loads next.
  void SetUp() override {
    ResetPopupTitles();
    ASSERT_TRUE(menu.LoadMenu(128));
    ResetPopupTitles();
    ASSERT_TRUE(menu.LoadToolbarIcons(149));
    // Type 3 is what ShellType gives for Windows NT from major version 4. Setting it here keeps
    // the expected pixels independent of the system the test runs on.
    menu.SetShellType(3);
  }
  // The item drawn alone into a picture of the item's size.
  QImage Draw(const CIconMenuItem& item, UINT state, bool radio = false, int width = 200) const {
    // Magenta is in neither the palette nor any expectation, so a pixel that DrawItem leaves
    // unpainted cannot pass for one of its parts.
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    QFont font = QApplication::font("QMenu");
    font.setStyleStrategy(QFont::NoAntialias);  // pure colours to tell the parts apart
    menu.DrawItem(painter, image.rect(), state, item, radio, TestPalette(), font);
    return image;
  }
  CIconMenu menu;
};

// The x of the leftmost and rightmost pixel in `colour` within the columns from `from`.
std::pair<int, int> InkColumns(const QImage& image, QRgb colour, int from) {
  // Columns are visited from left to right, so the first match fixes `first` and each later one
  // moves `last`. Ink in columns 30 and 42 gives {30, 42}; no ink at all leaves {-1, -1}.
  int first = -1, last = -1;
  for (int x = from; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) == colour) {
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

TEST_F(IconMenuTest, TheTemplateGivesTheHierarchyWithLocalizedTextsAndPlainMenuBarItems) {
  // Each of the seven bar items opens a popup, which leaves seven of the fourteen popups nested
  // deeper. SubMenus() of the top menu is a flat list of them all.
  ASSERT_EQ(menu.Items().size(), 7u);
  EXPECT_EQ(menu.SubMenus().size(), 14u) << "every popup of every level, held by the top menu";
  for (const auto& item : menu.Items()) {
    EXPECT_EQ(item->flags & kMfOwnerDraw, 0u) << "menu bar items are plain";
    EXPECT_NE(item->submenu, nullptr);
  }
  EXPECT_EQ(menu.Items()[0]->text, u"&File");
  EXPECT_EQ(menu.Items()[6]->text, u"&Help");
  // The fourteen titles went in menu order: the Toolbar popup inside View is the fourth.
  CIconMenu* view = menu.Find(menu.Items()[2]->submenu);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Items()[1]->submenu, nullptr);
  EXPECT_EQ(view->Items()[1]->text, u"&Toolbar");
  EXPECT_TRUE(menu.IsSubMenu(view));
  // The relation goes from holder to held only; a popup does not count the top menu among its own.
  EXPECT_FALSE(view->IsSubMenu(&menu));
  // Popup items are owner-drawn; a separator is one; a command without a menu text keeps the
  // template's; the recent file item comes grayed.
  const CIconMenu* file = menu.Find(menu.Items()[0]->submenu);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(file->Items()[4]->flags & kMfSeparator, 0u);
  for (const auto& item : file->Items()) EXPECT_NE(item->flags & kMfOwnerDraw, 0u);
  EXPECT_EQ(menu.FindItem(57606)->text, u"Page Set&up...");
  EXPECT_FALSE(menu.FindItem(57616)->action->isEnabled());
  std::string text;
  EXPECT_TRUE(menu.GetItemText(1, text));
  EXPECT_EQ(text, "&Edit");
  // Position 7 is one past the last of the seven bar items.
  EXPECT_FALSE(menu.GetItemText(7, text));
}

TEST(IconMenuTemplate, AMalformedTemplateIsRefused) {
  const std::span<const BYTE> whole = MenuTemplate(128);
  CIconMenu menu;
  // The sizes cut the template at nothing, inside its first bytes, a little further on, and two
  // bytes before its end, so a loader that checks only the start would still fail here.
  for (std::size_t size : {std::size_t(0), std::size_t(3), std::size_t(10), whole.size() - 2}) {
    ResetPopupTitles();
    EXPECT_FALSE(menu.LoadMenu(whole.first(size))) << size << " bytes";
  }
  EXPECT_FALSE(menu.LoadMenu(UINT(129)));
  ResetPopupTitles();
}

TEST_F(IconMenuTest, ToolbarPicturesGoToTheirCommands) {
  const std::vector<UINT> buttons = ToolbarCommands(149);
  ASSERT_GE(buttons.size(), 30u);
  const QImage strip(QString(LEAFWRIGHT_RES) + "/toolbar_149.png");
  // One picture of 16 pixels for each button, so button n begins at column 16 * n of the strip.
  ASSERT_EQ(strip.width(), int(buttons.size()) * 16);
  // Save is button 2 of the strip; the first button's picture index is 0 too.
  const CIconMenuItem* save = menu.FindItem(57603);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->pictureIndex, 2);
  EXPECT_EQ(save->toolbarId, 149);
  EXPECT_EQ(menu.FindItem(57600)->pictureIndex, 0);
  // An index of 0 says little by itself, so the picture is checked as well.
  EXPECT_FALSE(menu.FindItem(57600)->pictures.isNull());
  // A command without a button has no picture.
  EXPECT_TRUE(menu.FindItem(57606)->pictures.isNull());
  // A value no lookup would give, to show that a failed lookup leaves the caller's index
  // untouched.
  int index = -7;
  EXPECT_FALSE(menu.GetToolbarImageIndex(57606, 149, index));
  EXPECT_EQ(index, -7);
  EXPECT_FALSE(menu.LoadToolbarIcons(150)) << "no such toolbar";

  // Drawn: the picture at (2, h + 2) in place, the mask colour as the menu's background.
  const QImage drawn = Draw(*save, 0);
  // Integer division makes this 1 / 2 = 0: a 20 pixel row leaves no spare height, and the 15
  // picture rows stand at y 2 to 16.
  const int h = (20 - 15 - 4) / 2;
  // The standard colours are mapped to the application's button colours.
  const QPalette app = QApplication::palette("QMenu");
  // The expected colours come from the application's palette although Draw passes TestPalette;
  // only the masked background follows the palette given to DrawItem. The mask drops the alpha
  // byte so that the cases can be plain RGB values.
  const auto mapped = [&app](QRgb source) {
    switch (source & 0xFFFFFF) {
      case 0x000000:
        return app.color(QPalette::ButtonText).rgb();
      case 0x808080:
        return app.color(QPalette::Dark).rgb();
      case 0xFFFFFF:
        return app.color(QPalette::Light).rgb();
      default:
        return source;
    }
  };
  int inked = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) {
      // Button 2 covers columns 32 to 47 of the strip, and column x of it appears at 2 + x in the
      // drawn item.
      const QRgb source = strip.pixel(2 * 16 + x, y);
      const QRgb shown = drawn.pixel(2 + x, h + 2 + y);
      if (source == kFace) {
        EXPECT_EQ(shown, kMenu) << x << "," << y;
      } else {
        EXPECT_EQ(shown, mapped(source)) << x << "," << y;
        ++inked;
      }
    }
  // Without this, a picture made up of background alone would satisfy the loop.
  EXPECT_GT(inked, 100) << "the disk's pixels";
}

// Embossing reduces the picture to the face, light and shadow colours. The shadow count makes sure
// that a shape is drawn and not just an empty face.
TEST_F(IconMenuTest, AGrayedCommandShowsItsPictureEmbossed) {
  const CIconMenuItem* save = menu.FindItem(57603);
  const QImage drawn = Draw(*save, kOdsGrayed);
  const int h = (20 - 15 - 4) / 2;
  int shadow = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb pixel = drawn.pixel(2 + x, h + 2 + y);
      EXPECT_TRUE(pixel == kFace || pixel == kLight || pixel == kShadow) << x << "," << y;
      shadow += pixel == kShadow;
    }
  EXPECT_GT(shadow, 20);
}

TEST_F(IconMenuTest, ACheckedCommandWithoutPictureShowsATickAndARadioOneADot) {
  CIconMenuItem item;
  item.text = u"&Grid Line\tCtrl+G";
  item.flags = kMfOwnerDraw;
  const QImage tick = Draw(item, kOdsChecked);
  // The box starts at (1, h + 2); the tick's pixels from (box + 4, box + 4).
  const int h = 0, x = 1 + 4, y = h + 2 + 4;
  // With x = 5 and y = 6 the tick covers columns 5 to 11, three pixels high in each: rows 8 to 10
  // in column 5, down to 10 to 12 in column 7, then up to 6 to 8 in column 11. The loop adds 12 of
  // the 21 pixels; its first pass gives (7, 11), (7, 12) and (8, 9).
  std::set<std::pair<int, int>> expected = {{x, y + 2},     {x, y + 3},     {x, y + 4},
                                            {x + 1, y + 3}, {x + 1, y + 4}, {x + 1, y + 5},
                                            {x + 2, y + 4}, {x + 6, y + 1}, {x + 6, y + 2}};
  for (int i = 0; i < 4; ++i) {
    expected.insert({x + i + 2, y - i + 5});
    expected.insert({x + i + 2, y - i + 6});
    expected.insert({x + i + 3, y - i + 3});
  }
  std::set<std::pair<int, int>> inked;
  // The scan stays inside the box, away from its frame and from the item's text, which has the
  // same colour. Comparing whole sets makes a stray pixel fail as well as a missing one.
  for (int py = 3; py < 17; ++py)
    for (int px = 2; px < 16; ++px)
      if (tick.pixel(px, py) == kText) inked.insert({px, py});
  EXPECT_EQ(inked, expected);
  EXPECT_EQ(tick.pixel(6, 5), kMidlight) << "the box in the light 3D colour on a new shell";

  const QImage dot = Draw(item, kOdsChecked, true);
  // The centre is (9, 9), which a tick would also blacken, so the next check looks at (5, 8), a
  // pixel that belongs to the tick alone.
  EXPECT_EQ(dot.pixel(1 + 5 + 3, 2 + 4 + 3), kText) << "the dot's centre";
  EXPECT_NE(dot.pixel(x, y + 2), kText) << "no tick";
  // Unchecked: no mark at all.
  const QImage plain = Draw(item, 0);
  for (const auto& [px, py] : expected) EXPECT_EQ(plain.pixel(px, py), kMenu);
}

TEST_F(IconMenuTest, ShortcutsStandInAColumnRightAligned) {
  CIconMenuItem save, saveAs;
  save.text = u"&Save\tCtrl+S";
  saveAs.text = u"Save &As...";
  save.flags = saveAs.flags = kMfOwnerDraw;
  const QImage a = Draw(save, 0), b = Draw(saveAs, 0);
  const auto [aLeft, aRight] = InkColumns(a, kText, 0);
  const auto [bLeft, bRight] = InkColumns(b, kText, 0);
  EXPECT_NEAR(aLeft, bLeft, 1) << "both texts start at the same place (an underline may lead by one)";
  // The text begins after the 16 pixel picture and a gap of 9, at column 25 or later. The
  // shortcut's last ink must fall in columns 181 to 184 of the 200.
  EXPECT_GE(aLeft, 16 + 9);
  EXPECT_LE(aRight, 200 - 16) << "the shortcut ends one icon width before the edge";
  EXPECT_GE(aRight, 200 - 16 - 3);
  EXPECT_LT(bRight, 120);
  // The whole template's File menu: the part before the tab padded to one column.
  const CIconMenu* file = menu.Find(menu.Items()[0]->submenu);
  const QFontMetrics metrics(QApplication::font("QMenu"));
  int column = -1;
  for (const auto& item : file->Items()) {
    const QString text = QString::fromStdU16String(item->text);
    if (!text.contains('\t')) continue;
    const int width = metrics.horizontalAdvance(text.section('\t', 0, 0));
    if (column < 0) column = width;
    // The first item with a shortcut sets the column and the others may differ by one space, the
    // finest step that padding with spaces can reach.
    EXPECT_NEAR(width, column, metrics.horizontalAdvance(' ')) << text.toStdString();
  }
}

TEST_F(IconMenuTest, AGrayedItemIsEmbossedAndASelectedOneHighlightedBesideItsPicture) {
  CIconMenuItem item;
  item.text = u"&Undo";
  item.flags = kMfOwnerDraw;
  const QImage grayed = Draw(item, kOdsGrayed);
  EXPECT_NE(InkColumns(grayed, kLight, 0).first, -1) << "the raised copy";
  const QImage selected = Draw(*menu.FindItem(57603), kOdsSelected);
  // The highlight begins at column 21, so column 20 is the last one left to the picture's box.
  EXPECT_EQ(selected.pixel(16 + 5, 10), kHighlight);
  EXPECT_NE(selected.pixel(16 + 4, 10), kHighlight) << "the picture's box stays out of the highlight";
  EXPECT_EQ(selected.pixel(0, 1), kLight) << "a raised frame round the picture";
}

TEST_F(IconMenuTest, MnemonicsFindTheFirstItemHoldingTheirText) {
  CIconMenu* file = menu.Find(menu.Items()[0]->submenu);
  QMenu* popup = file->Menu();
  // Gives the item's place in the popup, which MenuChar returns in the low word with the execute
  // code in the high word. No match gives 0, without that code.
  const auto position = [&](UINT id) {
    for (std::size_t i = 0; i < file->Items().size(); ++i)
      if (file->Items()[i]->id == id) return LRESULT(i);
    return LRESULT(-1);
  };
  EXPECT_EQ(menu.MenuChar(u's', kMfPopup, popup), position(57603) | (kMncExecute << 16));
  EXPECT_EQ(menu.MenuChar(u'A', kMfPopup, popup), position(57604) | (kMncExecute << 16));
  EXPECT_EQ(menu.MenuChar(u'q', kMfPopup, popup), 0);
  EXPECT_EQ(menu.MenuChar(u's', 0, popup), 0) << "only popups";
  // An item added to the system menu is found after synchronising.
  QAction* added = popup->addAction("&9 /tmp/added.cpt");
  // The command id travels in the action's object name, from which the new item gets its id 57620.
  added->setObjectName("57620");
  EXPECT_EQ(menu.MenuChar(u'9', kMfPopup, popup), LRESULT(popup->actions().size() - 1) | (kMncExecute << 16));
  // Items() and the popup's actions must run in parallel, since the positions MenuChar returns are
  // used for both.
  EXPECT_EQ(file->Items().size(), std::size_t(popup->actions().size()));
  EXPECT_EQ(file->Items().back()->id, 57620u);
  EXPECT_EQ(file->ItemOf(added), file->Items().back().get());
}

TEST_F(IconMenuTest, ATypedMnemonicRunsItsCommandInTheShownMenu) {
  CIconMenu* edit = menu.Find(menu.Items()[1]->submenu);
  QMenu* popup = edit->Menu();
  // The spy must be connected before the key is sent, because the command runs while the key press
  // is handled.
  QSignalSpy selectAll(menu.FindItem(57642)->action, &QAction::triggered);
  popup->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  QTest::keyClick(popup, Qt::Key_A);
  EXPECT_EQ(selectAll.count(), 1);
  EXPECT_FALSE(popup->isVisible());
}

TEST(IconMenuShell, TypeFollowsTheWindowsVersion) {
  struct Case {
    DWORD platformId, major;
    int type;
  };
  // Major version 4 is the dividing line on both platforms: 3 gives 0 or 2, and 4 gives 1 or 3.
  // Later NT versions stay at 3, and Win32s is 0.
  const Case cases[] = {{VER_PLATFORM_WIN32s, 3, 0},        {VER_PLATFORM_WIN32_WINDOWS, 3, 0},
                        {VER_PLATFORM_WIN32_WINDOWS, 4, 1}, {VER_PLATFORM_WIN32_NT, 3, 2},
                        {VER_PLATFORM_WIN32_NT, 4, 3},      {VER_PLATFORM_WIN32_NT, 6, 3}};
  for (const Case& c : cases) {
    platform::VersionInfo info;
    info.platformId = c.platformId;
    info.major = c.major;
    EXPECT_EQ(ShellType(info), c.type) << c.platformId << " " << c.major;
  }
  EXPECT_TRUE(IsNewShell(1));
  EXPECT_FALSE(IsNewShell(2));
}

TEST_F(IconMenuTest, ItemsAreMeasuredWideEnoughForTheirTexts) {
  const QFont font = QApplication::font("QMenu");
  const QSize separator = menu.MeasureItem({}, true, font);
  EXPECT_EQ(separator.width(), 0);
  const QSize item = menu.MeasureItem("&Open...\tCtrl+O", false, font);
  // The raw text is measured, ampersand and tab included, and 33 pixels are added for what stands
  // beside it.
  EXPECT_EQ(item.width(), QFontMetrics(font).horizontalAdvance("&Open...\tCtrl+O") + 33);
  EXPECT_GE(item.height(), 19);
  EXPECT_EQ(separator.height(), menu.MeasureItem("x", false, font).height() / 2);
  // Shown, every item's row holds its left part, a gap and its shortcut.
  for (const auto& sub : menu.SubMenus()) {
    QMenu* popup = sub->Menu();
    popup->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QFontMetrics metrics(popup->font());
    for (QAction* action : popup->actions()) {
      if (action->isSeparator()) continue;
      const QString text = action->text();
      // The ampersand is drawn as an underline and takes no width, so it is removed first. A left
      // part of 40 pixels and a shortcut of 35 need 16 + 9 + 40 + 35 + 16 = 116.
      const int needed = 16 + 9 + metrics.horizontalAdvance(text.section('\t', 0, 0).remove('&')) +
                         (text.contains('\t') ? metrics.horizontalAdvance(text.section('\t', -1)) + 16 : 0);
      EXPECT_GE(popup->actionGeometry(action).width(), needed) << text.toStdString();
    }
    popup->hide();
  }
}

}  // namespace
}  // namespace leafwright
