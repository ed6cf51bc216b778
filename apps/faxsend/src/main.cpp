// QX71xFax: started by the fax driver for each fax job.
#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/module.h"
#include "platform/text.h"
#include "telesend/main_frame.h"
#include "telesend/telesend_app.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(platform::Utf8ToWide(argv[i]));
  if (platform::ReportRefusedRoot("QX71xFax")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  QApplication application(argc, argv);
  telesend::CTelesendApp app(platform::ModulePath(nullptr));
  bool run = false;
  try {
    run = app.InitInstance(arguments);
  } catch (const std::filesystem::filesystem_error& error) {
    // A place below the root the program keeps its files in is refused (a link where a folder
    // belongs): said as a refused root is.
    platform::ReportRefusal("QX71xFax", error.what());
    app.ExitInstance();
    return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  }
  // A window already closed while starting (a cancel for want of a device user) ends the program:
  // the loop would otherwise wait for a last window that is gone.
  if (run && app.MainFrame() != nullptr && app.MainFrame()->isVisible()) application.exec();
  return platform::ReportExitCode(app.ExitInstance());
}
