/*
 * Gives an installer page a button whose click queues a call to the application's BackToTop.
 */
#include "rollout_ui/back_to_top.h"

#include <QMetaObject>

#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {

CInstallerMiddleButton* AddBackToTopButton(CFormInstallerBase& page) {
  auto* button = new CInstallerMiddleButton;
  button->Attach(5113, &page);
  QObject::connect(button, &QAbstractButton::clicked, &page, [] {
    CRolloutApp* app = CRolloutApp::Current();
    if (app == nullptr || app->GetMainFrame() == nullptr) return;
    // The queued call runs only after the click handler has returned, so the application is looked
    // up again at that point and a null is skipped.
    QMetaObject::invokeMethod(
        app->GetMainFrame(),
        [] {
          if (CRolloutApp* current = CRolloutApp::Current()) current->BackToTop();
        },
        Qt::QueuedConnection);
  });
  return button;
}

}  // namespace rollout
