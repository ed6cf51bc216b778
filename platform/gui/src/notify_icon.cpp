/*
 * Shows an icon in the system tray and reports mouse actions on it through a callback. NotifyIcon
 * keeps the icon, tip and handler itself and forwards changes to a backend only while the icon is
 * added, so it can put everything back after the shell restarts. One backend drives
 * QSystemTrayIcon; the other logs the calls it gets and lets a caller simulate clicks.
 */
#include "platform/notify_icon.h"

#include <QSystemTrayIcon>

namespace platform::gui {
namespace {

// Counted in UTF-8 bytes, not in characters.
constexpr int kTipBytes = 127;

class SystemBackend : public TrayBackend {
 public:
  bool Add(const QIcon& icon, const QString& tip, std::function<void(TrayMouse)> onMouse) override {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [onMouse = std::move(onMouse)](QSystemTrayIcon::ActivationReason reason) {
                       // Other activation reasons, such as a middle click, reach no handler.
                       if (reason == QSystemTrayIcon::Trigger) onMouse(TrayMouse::LeftUp);
                       if (reason == QSystemTrayIcon::DoubleClick) onMouse(TrayMouse::LeftDoubleClick);
                       if (reason == QSystemTrayIcon::Context) onMouse(TrayMouse::RightUp);
                     });
    icon_->show();
    return true;
  }
  void SetIcon(const QIcon& icon) override {
    if (icon_) icon_->setIcon(icon);
  }
  void SetTip(const QString& tip) override {
    if (icon_) icon_->setToolTip(tip);
  }
  void Remove() override { icon_.reset(); }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

TrayBackend::~TrayBackend() = default;

std::unique_ptr<TrayBackend> SystemTrayBackend() { return std::make_unique<SystemBackend>(); }

bool RecordingTrayBackend::Add(const QIcon& shown, const QString& tip, std::function<void(TrayMouse)> onMouse) {
  calls.push_back("add " + tip.toStdString());
  icon = shown;
  onMouse_ = std::move(onMouse);
  return true;
}

void RecordingTrayBackend::SetIcon(const QIcon& shown) {
  calls.push_back("icon");
  icon = shown;
}

void RecordingTrayBackend::SetTip(const QString& tip) { calls.push_back("tip " + tip.toStdString()); }

void RecordingTrayBackend::Remove() {
  calls.push_back("remove");
  onMouse_ = nullptr;
}

bool RecordingTrayBackend::Click(TrayMouse mouse) {
  if (!onMouse_) return false;
  const auto onMouse = onMouse_;  // the handler may remove the icon
  onMouse(mouse);
  return true;
}

QString TrayTip(const QString& tip) {
  QString cut;
  int bytes = 0;
  for (const QChar* at = tip.constData(); at < tip.constData() + tip.size();) {
    // A surrogate pair is taken as one character so the cut can't split it. With 125 bytes used, a
    // four-byte emoji would make 129, so it is left out whole.
    const int units = at->isHighSurrogate() && at + 1 < tip.constData() + tip.size() ? 2 : 1;
    const QString character(at, units);
    bytes += int(character.toUtf8().size());
    // Stops at the first character that doesn't fit, even if a later one would: 63 two-byte
    // letters make 126 bytes, and a 64th would make 128.
    if (bytes > kTipBytes) break;
    cut += character;
    at += units;
  }
  return cut;
}

// A null backend selects the system tray.
NotifyIcon::NotifyIcon(std::function<void(TrayMouse)> onMouse, std::unique_ptr<TrayBackend> backend)
    : onMouse_(std::move(onMouse)), backend_(backend ? std::move(backend) : SystemTrayBackend()) {}

NotifyIcon::~NotifyIcon() { Remove(); }

bool NotifyIcon::Add(const QIcon& icon, const QString& tip) {
  icon_ = icon;
  tip_ = tip;
  // The handler is passed as a copy, so onMouse_ is still there for ShellRestarted to add the icon
  // again.
  added_ = backend_->Add(icon_, tip_, onMouse_);
  return added_;
}

void NotifyIcon::SetIcon(const QIcon& icon) {
  icon_ = icon;
  if (added_) backend_->SetIcon(icon_);
}

void NotifyIcon::SetTip(const QString& tip) {
  tip_ = tip;
  if (added_) backend_->SetTip(tip_);
}

void NotifyIcon::Remove() {
  if (!added_) return;
  backend_->Remove();
  added_ = false;
}

void NotifyIcon::ShellRestarted() {
  if (!added_) return;
  backend_->Remove();
  // If this fails, added_ turns false: later changes are only stored, and another restart does
  // nothing until Add succeeds.
  added_ = backend_->Add(icon_, tip_, onMouse_);
}

}  // namespace platform::gui
