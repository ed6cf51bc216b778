/*
 * Builds and shows the viewer's popups, menu and topic window, and keeps a list of them so that
 * they can be closed together. Each Show function creates a widget that deletes itself on close,
 * shows it and passes it through Track. The lists are function statics without a lock, so
 * everything here has to run on the GUI thread. QPointer entries turn null when a widget dies,
 * whoever deleted it.
 */
#include "help_windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <vector>

#include "chm_file.h"

namespace htmlhelp {

namespace {

std::vector<QPointer<QWidget>>& Windows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

QWidget* Track(QWidget* window) {
  auto& windows = Windows();
  // Entries of windows that have since died are dropped here, which keeps the list from growing
  // with each popup.
  std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  windows.emplace_back(window);
  return window;
}

// A popup closes at the first click or key, as a help popup does.
class TextPopup : public QLabel {
 public:
  explicit TextPopup(QWidget* owner) : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("HelpPopup");
    setWordWrap(true);
    // Plain text shows a "<" in the help text as it is, where automatic detection could take it
    // for markup.
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Box | QFrame::Plain);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { close(); }
  void keyPressEvent(QKeyEvent*) override { close(); }
};

// Pictures and style sheets of a topic come from the same help file.
class TopicBrowser : public QTextBrowser {
 public:
  explicit TopicBrowser(std::filesystem::path helpFile) : helpFile_(std::move(helpFile)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("HelpWindow");
    // A click on a link does not make the browser load the target by itself.
    setOpenLinks(false);
  }
  void SetTopic(const std::string& topic) { topic_ = topic; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    // A name with a scheme, such as "http:", gets no data.
    if (!name.isRelative()) return {};
    DWORD error = 0;
    const auto file = ChmFile::Open(helpFile_, error);
    if (!file) return {};
    // Names are relative to the topic's folder: "/txt/a.htm" gives "/txt/". Without a slash, rfind
    // returns npos, and npos + 1 is 0, so the folder is empty.
    const std::string folder = topic_.substr(0, topic_.rfind('/') + 1);
    const auto bytes = file->Read(folder + name.path().toStdString(), error);
    if (!bytes) return QTextBrowser::loadResource(type, name);
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
  }

 private:
  std::filesystem::path helpFile_;
  std::string topic_;
};

QPointer<TopicBrowser>& TopicWindow() {
  static QPointer<TopicBrowser> window;
  return window;
}

}  // namespace

QWidget* ShowTextPopup(QWidget* owner, const QString& text, QPoint anchor, const PopupLook& look) {
  auto* popup = new TextPopup(owner);
  popup->setFont(look.font);
  popup->setContentsMargins(look.margins);
  QPalette palette = popup->palette();
  if (look.foreground.isValid()) palette.setColor(QPalette::WindowText, look.foreground);
  if (look.background.isValid()) palette.setColor(QPalette::Window, look.background);
  popup->setPalette(palette);
  popup->setAutoFillBackground(true);
  popup->setText(text);
  popup->setMaximumWidth(400);
  // The size depends on the font, margins, text and maximum width, so those are set before. The
  // move needs the final width: at 200 wide, an anchor at x 500 puts the left edge at 400.
  popup->adjustSize();
  popup->move(anchor.x() - popup->width() / 2, anchor.y());
  popup->show();
  return Track(popup);
}

QWidget* ShowWhatsThisMenu(QWidget* owner, std::function<void()> whatsThis) {
  auto* menu = new QMenu(owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName("HelpMenu");
  // The menu is the connection's context, so the callback goes away with it. popup() returns at
  // once, so `whatsThis` runs after this function has returned and must own what it uses.
  QObject::connect(menu->addAction(QStringLiteral("What's This?")), &QAction::triggered, menu,
                   [whatsThis = std::move(whatsThis)] { whatsThis(); });
  menu->popup(QCursor::pos());
  return Track(menu);
}

QWidget* ShowTopic(const std::filesystem::path& helpFile, const std::string& topic, const std::string& html) {
  auto& window = TopicWindow();
  // Closing only schedules the deletion; the old window keeps its own entry in the tracked list
  // until it is gone.
  if (window) window->close();
  window = new TopicBrowser(helpFile);
  // The topic must be known before setHtml, which may already ask loadResource for a style sheet.
  // The title, in turn, can be read only after it.
  window->SetTopic(topic);
  window->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  window->setWindowTitle(window->documentTitle());
  window->resize(640, 480);
  window->show();
  return Track(window);
}

// Deleted at once, not later: a caller may unload this module right after.
void CloseAll() {
  // The loop walks its own list, so a change to the shared one while windows close can't disturb
  // it.
  auto windows = std::move(Windows());
  Windows().clear();
  for (auto& window : windows) {
    // Deleting an owner also deletes its tracked children, whose pointers are then null by the
    // time the loop gets to them.
    if (!window) continue;
    window->close();
    delete window.data();
  }
}

}  // namespace htmlhelp
