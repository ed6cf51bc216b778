// Pagemill: lists the documents of a device's scan box and saves them as PDF, TIFF or JPEG files.
#include <QApplication>

#include "pagemill/pagemill_app.h"
#include "platform/version_resource.h"
#include "platform/paths.h"

// The program's version, in its file and as its version resource.
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "CompanyName=Tervane\n"
    "FileDescription=Pagemill\n"
    "FileVersion=1.0.0.1\n"
    "LegalCopyright=Copyright (C) Tervane\n"
    "ProductName=Pagemill\n");

namespace {

// The program's version resource, from its version record.
const platform::ModuleVersionResource g_version(platform_file_version_record);

}  // namespace

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("Pagemill")) return 1;
  QApplication application(argc, argv);
  pagemill::CPagemillApp app;
  app.InitInstance();
  return app.ExitInstance();
}
