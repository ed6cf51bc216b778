#pragma once

// Help of the pages and dialogs: topics of the driver's compiled help file and popups of its
// "txt\popup.txt", through HtmlHelpW of the help module, loaded by name (no module: no help).
#include <span>
#include <string>

#include <QPoint>

#include "platform/htmlhelp.h"
#include "platform/types.h"

class QWidget;

namespace qx71xpui {

struct SheetContext;

// The kinds of ShowHelp.
inline constexpr int kHelpInitialize = 0;
inline constexpr int kHelpTopic = 1;
inline constexpr int kHelpClose = 2;
inline constexpr int kHelpContextMenu = 10;
inline constexpr int kHelpWmHelp = 12;

// The control id to popup topic pairs, in the table's order.
struct PopupPair {
  DWORD control;
  DWORD topic;
};
std::span<const PopupPair> PopupTable();

// The help file of the queue's driver: its help file, else the first dependent ".chm" file.
bool GetDriverHelpFile(HANDLE printer, std::u16string& path);
// Whether the queue's driver has a help file that is there to open; without one the pages offer
// no help (their sheet's Help button and the dialogs' Help buttons are disabled).
bool HelpFileAvailable(HANDLE printer, std::u16string* path = nullptr);

// `page` is the page or dialog; `control` its control (kind 10), a HELPINFO (kind 12) or unused;
// `data` the context id (kind 1). `at` is the screen point of a context-menu click.
void ShowHelp(SheetContext* context, QWidget* page, LPARAM control, int kind, DWORD data, QPoint at = {});
void ShowHelpPopup(QWidget* control, const std::u16string& path, UINT command, QPoint at = {});

// The help module's entry; tests put a recorder in its place (empty: load the module again).
PFN_HtmlHelpW HtmlHelpEntry();
void SetHtmlHelpEntry(PFN_HtmlHelpW entry);

}  // namespace qx71xpui
