#pragma once

// The viewer's windows on the GUI thread: text popups, the "What's This?" menu and the one topic
// window, each tracked until it closes so that HH_CLOSE_ALL reaches it.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace htmlhelp {

struct PopupLook {
  QFont font;
  QColor foreground;  // invalid: the default
  QColor background;
  QMargins margins{6, 4, 6, 4};
};

// A popup of `text` whose top centre is `anchor` (global coordinates), owned by `owner`.
QWidget* ShowTextPopup(QWidget* owner, const QString& text, QPoint anchor, const PopupLook& look);
// A context menu at the cursor with one entry that runs `whatsThis`.
QWidget* ShowWhatsThisMenu(QWidget* owner, std::function<void()> whatsThis);
// The topic window showing `topic` (a name inside the help file) with its title.
QWidget* ShowTopic(const std::filesystem::path& helpFile, const std::string& topic, const std::string& html);
void CloseAll();

}  // namespace htmlhelp
