// The installer program: one instance, one frame, the pages over the installer document.
#include <QApplication>

#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/paths.h"
#include "rollout/installed_fonts.h"
#include "rollout/installer.h"
#include "rollout/media_lookups.h"
#include "rollout/msi_library.h"
#include "rollout/msi_product_store.h"
#include "rollout_ui/rollout_app.h"

// The document looks into the medium through the installer's file and manual managers and at the
// installed products through the Windows Installer queries; option packages run through msiexec.
int main(int argc, char** argv) {
  // A root the platform refuses holds no lock and no registry: say why and fail, before a window.
  if (platform::ReportRefusedRoot("Rollout")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  QApplication application(argc, argv);
  rollout::MsiLibrary msi;
  rollout::MsiProductStore products(msi);
  rollout::FontconfigFonts fonts;
  rollout::CRolloutApp app;
  const bool started = app.InitInstance([&](rollout::StartupDialog* startup) {
    rollout::RolloutServices services;
    services.makeMedia = [](const rollout::CConfigFileHandler& config, const rollout::DeviceSelection& devices,
                            const rollout::LanguageSelection& language, const rollout::OSSelection& os) {
      return std::make_unique<rollout::MediaLookups>(config, devices, language, os);
    };
    services.products = &products;
    services.makeInstaller = rollout::MakeOptionInstaller;
    services.fonts = &fonts;
    services.startup = startup;
    return std::make_unique<rollout::CRolloutDoc>(std::move(services));
  });
  if (!started) return 0;
  app.GetMainFrame()->show();
  return application.exec();
}
