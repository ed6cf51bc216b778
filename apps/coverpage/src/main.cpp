// Leafwright: the fax cover page editor.
#include <QApplication>
#include <string>
#include <vector>

#include "leafwright/leafwright_app.h"
#include "leafwright/main_frame.h"
#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  // Copied before QApplication is made, since it removes the options it knows from argv.
  for (int i = 1; i < argc; ++i) arguments.push_back(platform::Utf8ToWide(argv[i]));
  if (platform::ReportRefusedRoot("Leafwright")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  QApplication application(argc, argv);
  // Declared after QApplication and so destroyed before it, as its widgets need. ExitInstance runs
  // even if InitInstance returns false.
  leafwright::CLeafwrightApp app(platform::ModulePath(nullptr));
  if (app.InitInstance(arguments)) application.exec();
  return platform::ReportExitCode(app.ExitInstance());
}
