// The installer program: one instance, one frame, the pages over the installer document.
#include <QApplication>

#include "rollout_ui/bare_services.h"
#include "rollout_ui/rollout_app.h"

// Until the media's folders and the installed products are wired in, the document finds nothing
// on the medium and no product installed.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  rollout::NoInstalledProducts products;
  rollout::FontconfigFonts fonts;
  rollout::CRolloutApp app;
  const bool started = app.InitInstance([&](rollout::StartupDialog* startup) {
    rollout::RolloutServices services;
    services.makeMedia = [](const rollout::CConfigFileHandler&, const rollout::DeviceSelection&,
                            const rollout::LanguageSelection&,
                            const rollout::OSSelection&) { return std::make_unique<rollout::EmptyMedia>(); };
    services.products = &products;
    services.fonts = &fonts;
    services.startup = startup;
    return std::make_unique<rollout::CRolloutDoc>(std::move(services));
  });
  if (!started) return 0;
  app.GetMainFrame()->show();
  return application.exec();
}
