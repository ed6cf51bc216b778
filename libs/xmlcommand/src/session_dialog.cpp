/*
 * Shows a session's progress in a modal dialog on the GUI thread, polled by a timer.
 * ShowSessionDialog only posts the work, so the state and the watchdog's flag travel as shared
 * pointers that outlive the call. From then on the dialog drives itself: each tick first looks at
 * the flag, then moves the bar. The user's cancel and the watchdog's end both lead to Finish, the
 * one place that lets the window really close.
 */
#include "session_dialog.h"

#include <algorithm>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/dialog_units.h"
#include "platform/gui_thread.h"
#include "session_watchdog.h"

namespace xwire {
namespace {

constexpr int kTimerMs = 100;

// The dialog template 2000 (195 x 80 dialog units).
class CSessionDlg : public QDialog {
 public:
  CSessionDlg(std::shared_ptr<ConnectionState> state, const DialogSettings& settings,
              std::shared_ptr<std::atomic<bool>> watchdogAlive)
      : state_(std::move(state)), watchdogAlive_(std::move(watchdogAlive)) {
    setObjectName("CSessionDlg");
    // Nothing keeps a pointer to the dialog, so it has to free itself on closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(QString::fromLocal8Bit(settings.caption.c_str()));

    auto* message = new QLabel(QString::fromLocal8Bit(settings.message.c_str()), this);
    message->setObjectName("2000");
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    bar_ = new QProgressBar(this);
    bar_->setObjectName("2001");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* cancel = new QPushButton(QString::fromLocal8Bit(settings.cancelText.c_str()), this);
    cancel->setObjectName("IDCANCEL");
    if (settings.cancelText.empty()) {
      cancel->setEnabled(false);
      cancel->hide();
    }
    PlaceControls(*message, *cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_.start(kTimerMs);
  }

 protected:
  // Escape (and closing the window) cancels, as the button does; closing by the dialog itself
  // does not.
  void reject() override {
    // QDialog turns close() on a visible dialog into reject(). Without the flag, the close() in
    // Finish would come back here as a new cancel.
    if (finishing_)
      QDialog::reject();
    else
      OnCancel();
  }

 private:
  // The template's places; a message longer than its area pushes the bar and the button down.
  void PlaceControls(QLabel& message, QPushButton& cancel) {
    using platform::gui::DialogUnitRect;
    QRect area = DialogUnitRect(*this, 10, 10, 175, 30);
    // Extra height for a wrapped message, never negative: an area 50 pixels high with a text
    // needing 80 gives 30, and bar, button and window all shift or grow by those 30.
    const int extra = std::max(0, message.heightForWidth(area.width()) - area.height());
    area.setHeight(area.height() + extra);
    message.setGeometry(area);
    bar_->setGeometry(DialogUnitRect(*this, 10, 45, 175, 8).translated(0, extra));
    cancel.setGeometry(DialogUnitRect(*this, 70, 60, 50, 14).translated(0, extra));
    setFixedSize(DialogUnitRect(*this, 0, 0, 195, 80).size() + QSize(0, extra));
  }

  void OnTimer() {
    // Tested before the bar, so a session that has ended closes the dialog within one timer
    // period.
    if (!*watchdogAlive_) {
      Finish();
      return;
    }
    // When there is no percentage the bar keeps its last position.
    if (const auto percent = SessionPercent(*state_)) bar_->setValue(*percent);
  }

  void OnCancel() {
    if (!CancelSession(*state_)) return;  // no open session: the click has no effect
    Finish();
  }

  void Finish() {
    // Must be set before close(), which reads it through reject().
    finishing_ = true;
    timer_.stop();
    close();
  }

  std::shared_ptr<ConnectionState> state_;
  std::shared_ptr<std::atomic<bool>> watchdogAlive_;
  QProgressBar* bar_ = nullptr;
  QTimer timer_;
  bool finishing_ = false;
};

}  // namespace

bool ShowSessionDialog(std::shared_ptr<ConnectionState> state, const DialogSettings& settings,
                       std::shared_ptr<std::atomic<bool>> watchdogAlive) {
  if (!platform::gui::HasGuiThread()) return false;
  // The settings are captured by copy, because the caller's object may be gone when the GUI thread
  // runs this.
  return platform::gui::PostToGuiThread([state = std::move(state), settings, alive = std::move(watchdogAlive)] {
    if (!*alive) return;  // the session ended before the GUI thread came to it
    auto* dialog = new CSessionDlg(state, settings, alive);
    dialog->show();
  });
}

}  // namespace xwire
