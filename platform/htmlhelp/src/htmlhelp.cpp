// HtmlHelpW: the commands over the help file reader, the popup text file and the windows.
#include "platform/htmlhelp.h"

#include <QCursor>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <optional>

#include "chm_file.h"
#include "help_windows.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/font_conversion.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "popup_font.h"
#include "popup_text.h"

namespace {

using namespace htmlhelp;

// Atomic because HH_INITIALIZE is answered on the calling thread, and several threads may ask at
// once.
std::atomic<DWORD> nextCookie{1};

// The last error belongs to the thread this runs on. For commands run on the GUI thread, Run
// carries it over to the caller's thread.
HWND Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// A window handle is the widget's own address.
HWND Handle(QWidget* widget) { return static_cast<HWND>(widget); }

// The control id a widget stands for: its decimal name, or the standard buttons' names.
UINT ControlId(const QWidget* widget) {
  const QString name = widget->objectName();
  if (name == QLatin1String("IDOK")) return 1;
  if (name == QLatin1String("IDCANCEL")) return 2;
  if (name == QLatin1String("IDHELP")) return 9;
  // A name that is not a decimal number, or is too large for one, gives 0.
  bool ok = false;
  const UINT id = name.toUInt(&ok);
  return ok ? id : 0;
}

// The popup text of `topic` from the popup file the path names.
std::optional<QString> PopupTextOf(const HelpPath& path, UINT topic, DWORD& error) {
  const auto file = ChmFile::Open(path.file, error);
  if (!file) return std::nullopt;
  const auto bytes = file->Read(path.inner, error);
  if (!bytes) return std::nullopt;
  // The popup file is opened and parsed anew for each popup. One malformed line refuses the whole
  // file, even when the wanted topic stands before it.
  const PopupTexts texts = ParsePopupText(*bytes);
  if (!texts.error.empty()) {
    error = ERROR_INVALID_DATA;
    return std::nullopt;
  }
  const auto found = texts.topics.find(topic);
  if (found == texts.topics.end()) {
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  return platform::gui::Q(found->second);
}

QColor ColorOf(COLORREF color) {
  // An invalid colour tells ShowTextPopup to leave the palette alone. Otherwise red is the low
  // byte: 0x00FF8000 is red 0, green 128, blue 255.
  if (color == static_cast<COLORREF>(-1)) return {};
  return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

int ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, 96 dots per inch is assumed.
  return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
}

QPoint TopCentre(const QWidget* control) { return control->mapToGlobal(QPoint(control->width() / 2, 0)); }

HWND DisplayTextPopup(HWND caller, const HelpPath& path, const HH_POPUP& popup) {
  QString text;
  DWORD error = 0;
  // Text given directly wins over idString, and the help file is then not opened at all.
  if (popup.pszText != nullptr) {
    text = platform::gui::Q(std::u16string(popup.pszText));
  } else {
    const auto found = PopupTextOf(path, popup.idString, error);
    if (!found) return Fail(error);
    text = *found;
  }
  PopupLook look;
  if (popup.pszFont != nullptr && popup.pszFont[0] != 0)
    look.font = platform::gui::FontFromLogFont(PopupLogFont(popup.pszFont, ScreenDpi()), ScreenDpi());
  look.foreground = ColorOf(popup.clrForeground);
  look.background = ColorOf(popup.clrBackground);
  // The margins count only as a set: one negative side keeps the default for all four.
  const RECT& m = popup.rcMargins;
  if (m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0)
    look.margins = QMargins(m.left, m.top, m.right, m.bottom);
  // Both coordinates must be -1 to mean the cursor; (-1, 50) is taken as a point.
  const QPoint anchor = popup.pt.x == -1 && popup.pt.y == -1 ? QCursor::pos() : QPoint(popup.pt.x, popup.pt.y);
  return Handle(ShowTextPopup(platform::gui::LiveWidget(caller), text, anchor, look));
}

// The topic of the calling control in a 0-ended table of control and topic ids.
std::optional<UINT> TopicOfControl(const QWidget* control, const DWORD* table) {
  const UINT id = ControlId(control);
  // The end is a pair of two zeros, so an entry such as {1001, 0} does not stop the search.
  // ControlPopup treats its topic 0 as no help for that control.
  for (; table[0] != 0 || table[1] != 0; table += 2)
    if (table[0] == id) return table[1];
  return std::nullopt;
}

HWND ControlPopup(HWND caller, const HelpPath& path, UINT command, const DWORD* table) {
  QWidget* control = platform::gui::LiveWidget(caller);
  if (control == nullptr || table == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const auto topic = TopicOfControl(control, table);
  if (!topic || *topic == 0) return Fail(ERROR_FILE_NOT_FOUND);
  DWORD error = 0;
  // The text is fetched before the menu appears, so a missing topic is reported to the caller at
  // once and no menu is shown for it.
  const auto text = PopupTextOf(path, *topic, error);
  if (!text) return Fail(error);
  if (command == HH_TP_HELP_WM_HELP) return Handle(ShowTextPopup(control, *text, TopCentre(control), PopupLook{}));
  // The menu entry runs after this call has returned, when the control may be gone. The lambda
  // therefore holds a guarded pointer and its own copy of the text.
  QPointer<QWidget> guarded(control);
  return Handle(ShowWhatsThisMenu(control, [guarded, text = *text] {
    if (guarded) ShowTextPopup(guarded, text, TopCentre(guarded), PopupLook{});
  }));
}

HWND DisplayTopic(const HelpPath& path, std::optional<UINT> context) {
  DWORD error = 0;
  const auto file = ChmFile::Open(path.file, error);
  if (!file) return Fail(error);
  std::string topic = path.inner;
  // A context id replaces whatever name the path carries.
  if (context) {
    const auto mapped = file->ContextTopic(*context, error);
    if (!mapped) return Fail(error);
    topic = *mapped;
  }
  if (topic.empty() || topic == "/") return Fail(ERROR_FILE_NOT_FOUND);
  // The topic is read before ShowTopic closes the present window, so a failed request leaves the
  // topic on screen as it was.
  const auto html = file->Read(topic, error);
  if (!html) return Fail(error);
  return Handle(ShowTopic(path.file, topic, *html));
}

HWND OnGui(HWND caller, const HelpPath& path, UINT command, DWORD_PTR data) {
  switch (command) {
    case HH_DISPLAY_TEXT_POPUP: {
      const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
      // A larger cbStruct is accepted, a smaller one is not, because every field is read
      // afterwards.
      if (popup == nullptr || popup->cbStruct < static_cast<int>(sizeof(HH_POPUP)))
        return Fail(ERROR_INVALID_PARAMETER);
      return DisplayTextPopup(caller, path, *popup);
    }
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP:
      return ControlPopup(caller, path, command, reinterpret_cast<const DWORD*>(data));
    case HH_HELP_CONTEXT:
      return DisplayTopic(path, static_cast<UINT>(data));
    case HH_DISPLAY_TOPIC:
      return DisplayTopic(path, std::nullopt);
    case HH_CLOSE_ALL:
      CloseAll();
      // Null is also the answer on failure, so the cleared error is what tells the caller that the
      // closing worked.
      SetLastError(ERROR_SUCCESS);
      return nullptr;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

// Runs on the caller's thread. The two cookie commands are settled here and so work without a GUI
// thread; the others are passed to OnGui.
HWND Run(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  if (command == HH_INITIALIZE) {
    auto* cookie = reinterpret_cast<DWORD*>(data);
    if (cookie == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    *cookie = nextCookie++;
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  // The cookie is not looked at, as no state is kept for it.
  if (command == HH_UNINITIALIZE) {
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  const bool needsFile = command != HH_CLOSE_ALL;
  if (needsFile && (file == nullptr || file[0] == 0)) return Fail(ERROR_INVALID_PARAMETER);
  // HH_CLOSE_ALL may come with a null file name, so it must not reach SplitHelpPath.
  const HelpPath path = needsFile ? SplitHelpPath(file) : HelpPath{};
  DWORD error = ERROR_SUCCESS;
  const auto window = platform::gui::CallOnGuiThread([&] {
    HWND shown = OnGui(caller, path, command, data);
    // The last error is kept per thread, so it is read on the GUI thread, right after the command,
    // and set again below on the caller's. The lambda writes to locals of this function, which
    // relies on the call having finished before CallOnGuiThread returns.
    error = platform::GetLastError();
    return shown;
  });
  // An empty result means the command did not run, unlike a null window, which is an answer from
  // OnGui.
  if (!window) return Fail(ERROR_NOT_SUPPORTED);
  SetLastError(error);
  return *window;
}

}  // namespace

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  return platform::GuardExport([&] { return Run(hwndCaller, pszFile, uCommand, dwData); },
                               platform::FailWith(HWND{nullptr}, ERROR_NOT_ENOUGH_MEMORY));
}
