/*
 * Turns help requests from pages and dialogs into HtmlHelpW calls. ShowHelp first needs a help
 * file found through the spooler and an entry from the help module, then acts on the kind; the two
 * control-related kinds go on to ShowHelpPopup. That function either hands over the whole id table
 * or shows one popup itself, depending on a font in the driver's ini file. The module and its
 * entry are shared under a mutex and loaded on first need. The cookie links two kinds: closing
 * does nothing unless initializing has stored one.
 */
#include "help.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/ascii.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/window_types.h"
#include "sheet_context.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

// clang-format off
constexpr PopupPair kPopups[] = {
    {1001, 5020}, {1002, 5021}, {1003, 5020}, {1303, 2610}, {1304, 2620}, {1305, 2630}, {1306, 2640}, {1310, 2650},
    {1312, 2660}, {1313, 2680}, {1314, 2690}, {1315, 2700}, {1101, 2000}, {1103, 2000}, {1102, 2000}, {1104, 2000},
    {1106, 2020}, {1107, 2020}, {1108, 2080}, {1109, 2080}, {1110, 2080}, {1112, 2140}, {1114, 2140}, {1115, 2140},
    {1116, 2140}, {1113, 2160}, {1117, 2040}, {1118, 2040}, {1119, 2060}, {1120, 2060}, {1121, 2100}, {1122, 2100},
    {1123, 2120}, {1124, 2120}, {1131, 2850}, {1132, 2860}, {1901, 2870}, {1902, 4400}, {1151, 2260}, {1154, 2260},
    {1153, 2280}, {1152, 2270}, {1156, 2340}, {1160, 2341}, {1161, 2342}, {1162, 2300}, {1163, 2300}, {1165, 2820},
    {1166, 2830}, {1201, 2370}, {1202, 2371}, {1203, 2372}, {1205, 2390}, {1206, 2390}, {1211, 2490}, {1217, 2500},
    {1212, 2501}, {1213, 2502}, {1219, 2503}, {1228, 2480}, {1229, 2480}, {1230, 2940}, {1253, 2200}, {1254, 2202},
    {1255, 2201}, {1257, 2220}, {1258, 2222}, {1259, 2221}, {1274, 2720}, {1275, 2722}, {1276, 2721}, {1251, 2520},
    {1252, 2520}, {1273, 2520}, {1262, 2540}, {1263, 2540}, {1266, 2570}, {1267, 2570}, {1651, 2740}, {1654, 2750},
    {1655, 2751}, {1656, 2770}, {1601, 2900}, {1602, 2901}, {1603, 2902}, {1604, 2910}, {1605, 2911}, {1606, 2912},
    {1607, 2913}, {1608, 2920}, {1609, 2922}, {1610, 2921}, {1801, 2925}, {1402, 3000}, {1403, 3010}, {1404, 3012},
    {1405, 3011}, {1406, 3030}, {1407, 3030}, {1408, 3050}, {1409, 3050}, {1410, 3050}, {1411, 3050}, {1412, 3070},
    {1413, 3070}, {1414, 3070}, {1415, 3070}, {1419, 3100}, {1417, 3091}, {1416, 3090}, {1451, 4300}, {1552, 4130},
    {1553, 4120}, {1554, 4121}, {1556, 4140}, {1557, 4140}, {1558, 4140}, {1559, 4140}, {1561, 4160}, {1562, 4160},
    {1563, 4160}, {1564, 4160}, {1702, 2880}, {1, 5501}, {2, 5500}, {9, 5502},
};
// clang-format on
static_assert(std::size(kPopups) == 126);

// The help module's names, tried in turn.
constexpr const char* kHelpModules[] = {"hhctrl.ocx", "htmlhelp.dll"};

// `overridden` is set while SetHtmlHelpEntry has supplied the entry; `library` then has no part in
// it. Otherwise `entry` belongs to `library` and is usable only while that stays loaded. The mutex
// covers the other three fields.
struct HelpModule {
  std::mutex mutex;
  bool overridden = false;
  PFN_HtmlHelpW entry = nullptr;
  platform::Library library;
};

// Lives as long as this module: unloading it frees the help module it loaded.
HelpModule& Help() {
  static HelpModule help;
  return help;
}

// Filled in by HH_INITIALIZE and given back with HH_UNINITIALIZE; zero means there is no session
// to close.
DWORD helpCookie = 0;

// The id is kept as decimal text in the object name, so "1303" gives 1303. A null control, an
// empty name or other text gives 0, which callers take as no id.
int ControlId(const QWidget* control) {
  bool ok = false;
  const int id = control != nullptr ? control->objectName().toInt(&ok) : 0;
  return ok ? id : 0;
}

// A button-class control that lets an inner control win: a group box, check box or radio button.
bool LetsInnerControlWin(const QWidget* child) {
  // QGroupBox needs its own test because it does not derive from QAbstractButton.
  if (qobject_cast<const QGroupBox*>(child) != nullptr) return true;
  return qobject_cast<const QAbstractButton*>(child) != nullptr && qobject_cast<const QPushButton*>(child) == nullptr;
}

// The control under a context-menu click on the page itself.
QWidget* ChildAt(QWidget* page, QPoint at) {
  QWidget* candidate = nullptr;
  // The search covers nested widgets too. A group box under the point is remembered but the walk
  // goes on, so an edit field inside it can replace it; a control of another kind ends the walk at
  // once. If nothing replaces the group box, it is the answer.
  for (QWidget* child : page->findChildren<QWidget*>()) {
    if (!child->isVisible() || ControlId(child) == 0) continue;
    // The rectangle is in screen coordinates, as the click is.
    const QRect rect(child->mapToGlobal(QPoint(0, 0)), child->size());
    if (!rect.contains(at)) continue;
    candidate = child;
    if (!LetsInnerControlWin(child)) break;
  }
  return candidate;
}

}  // namespace

std::span<const PopupPair> PopupTable() { return kPopups; }

PFN_HtmlHelpW HtmlHelpEntry() {
  HelpModule& help = Help();
  std::lock_guard lock(help.mutex);
  // An override or an earlier successful load is answered here. After a failed load the entry is
  // still null, so the next call tries the modules again.
  if (help.overridden || help.entry != nullptr) return help.entry;
  for (const char* name : kHelpModules) {
    help.library = platform::Library::Load(name);
    // A module that loads but lacks the function is freed before the next name is tried; a
    // successful bind leaves it loaded in `help.library`.
    if (help.library && help.library.Bind("HtmlHelpW", help.entry)) break;
    help.library.Free();
  }
  return help.entry;
}

void SetHtmlHelpEntry(PFN_HtmlHelpW entry) {
  HelpModule& help = Help();
  std::lock_guard lock(help.mutex);
  // Null ends the override and also clears the cached entry, which makes the next HtmlHelpEntry
  // call load again.
  help.overridden = entry != nullptr;
  help.entry = entry;
}

bool GetDriverHelpFile(HANDLE printer, std::u16string& path) {
  DWORD needed = 0;
  // This call has no buffer and serves to learn the size, so its result is ignored. A size still
  // at 0 means there is nothing to read.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return false;
  // The strings of the structure lie inside `buffer`, so the chosen name is copied into `path`
  // before the buffer goes.
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  if (info->pHelpFile != nullptr && *info->pHelpFile != 0) {
    path = info->pHelpFile;
    return true;
  }
  // The list is a run of null-terminated names closed by an empty one. Each step skips a name and
  // its terminator: "a.dll" moves the pointer 6 characters on.
  for (const WCHAR* file = info->pDependentFiles; file != nullptr && *file != 0;
       file += std::char_traits<char16_t>::length(file) + 1) {
    const std::u16string name(file);
    // The length test keeps the subtraction from wrapping around on names shorter than four
    // characters.
    if (name.size() >= 4 && platform::AsciiEqualsNoCase(platform::WideToUtf8(name.substr(name.size() - 4)), ".chm")) {
      path = name;
      return true;
    }
  }
  return false;
}

bool HelpFileAvailable(HANDLE printer, std::u16string* path) {
  std::u16string file;
  std::error_code error;
  // With the error_code form, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!GetDriverHelpFile(printer, file) || !std::filesystem::is_regular_file(platform::WideToUtf8(file), error))
    return false;
  if (path != nullptr) *path = file;
  return true;
}

void ShowHelp(SheetContext* context, QWidget* page, LPARAM control, int kind, DWORD data, QPoint at) {
  std::u16string file;
  if (context == nullptr || !HelpFileAvailable(context->printer, &file)) return;
  const PFN_HtmlHelpW htmlHelp = HtmlHelpEntry();
  if (htmlHelp == nullptr) return;
  const std::u16string popups = file + u"::/txt\\popup.txt";
  switch (kind) {
    case kHelpInitialize:
      // Repeated requests do nothing while a cookie is held.
      if (helpCookie == 0) htmlHelp(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&helpCookie));
      break;
    case kHelpTopic:
      htmlHelp(nullptr, file.c_str(), HH_HELP_CONTEXT, data);
      break;
    case kHelpClose:
      if (helpCookie != 0) {
        // The help windows are closed before the session ends, and the cookie is cleared so that a
        // second close is harmless and a later initialize starts afresh.
        htmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
        htmlHelp(nullptr, nullptr, HH_UNINITIALIZE, helpCookie);
        helpCookie = 0;
      }
      break;
    case kHelpContextMenu: {
      auto* target = reinterpret_cast<QWidget*>(control);
      // A click on the page's own surface is resolved to the control under the point; when none is
      // there, no popup is shown.
      if (target == page && page != nullptr) target = ChildAt(page, at);
      if (target != nullptr) ShowHelpPopup(target, popups, HH_TP_HELP_CONTEXTMENU, at);
      break;
    }
    case kHelpWmHelp: {
      const auto* info = reinterpret_cast<const HELPINFO*>(control);
      if (info != nullptr)
        ShowHelpPopup(static_cast<QWidget*>(info->hItemHandle), popups, HH_TP_HELP_WM_HELP,
                      QPoint(info->MousePos.x, info->MousePos.y));
      break;
    }
    default:
      break;
  }
}

void ShowHelpPopup(QWidget* control, const std::u16string& path, UINT command, QPoint at) {
  const PFN_HtmlHelpW htmlHelp = HtmlHelpEntry();
  if (htmlHelp == nullptr || control == nullptr) return;
  WCHAR font[65]{};
  GetPrivateProfileStringW(u"Help", u"Font", u"", font, 65, DriverIni().c_str());
  // Without a configured font, the help module does the lookup: it gets the pairs as a flat array,
  // 1001, 5020, 1002, 5021 and so on, closed by the pair 0, 0.
  if (font[0] == 0) {
    std::vector<DWORD> table;
    for (const PopupPair& pair : kPopups) table.insert(table.end(), {pair.control, pair.topic});
    table.insert(table.end(), {0, 0});
    htmlHelp(control, path.c_str(), command, reinterpret_cast<DWORD_PTR>(table.data()));
    return;
  }
  const int id = ControlId(control);
  const auto pair = std::ranges::find(kPopups, static_cast<DWORD>(id), &PopupPair::control);
  // A control without an id or a table row gets no popup.
  if (id == 0 || pair == std::end(kPopups) || pair->topic == 0) return;
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.idString = pair->topic;
  const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
  // A visible control gets the popup at the middle of its top edge: at (100, 200) and 80 wide, the
  // anchor is (139, 200). A hidden one uses the caller's point.
  const QPoint anchor = control->isVisible() ? QPoint(rect.center().x(), rect.top()) : at;
  popup.pt = {anchor.x(), anchor.y()};
  // The values of -1, here and in the margins, ask for the help module's defaults; the background
  // is white.
  popup.clrForeground = 0xFFFFFFFF;
  popup.clrBackground = 0xFFFFFF;
  popup.rcMargins = {-1, -1, -1, -1};
  popup.pszFont = font;
  htmlHelp(control, path.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

}  // namespace qx71xpui
