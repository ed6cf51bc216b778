// Pagemill: lists the documents of a device's scan box and saves them as PDF, TIFF or JPEG files.
#include <QApplication>

#include "pagemill/pagemill_app.h"
#include "platform/version_resource.h"
#include "platform/paths.h"

namespace {

const platform::VersionString kVersionStrings[] = {
    {u"CompanyName", u"Tervane"},  {u"FileDescription", u"Pagemill"},
    {u"FileVersion", u"1.0.0.1"},  {u"LegalCopyright", u"Copyright (C) Tervane"},
    {u"ProductName", u"Pagemill"},
};
const platform::ModuleVersionResource g_version(
    {.language = 0x0409, .codePage = 1200, .fileVersion = {1, 0, 0, 1}, .strings = kVersionStrings});

}  // namespace

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("Pagemill")) return 1;
  QApplication application(argc, argv);
  pagemill::CPagemillApp app;
  app.InitInstance();
  return app.ExitInstance();
}
