// coverpage_upload: puts a cover page template into the device's cover page store through the
// editor's own upload code, as its upload dialog would.
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "demo/command_line.h"
#include "demo/coverpage_upload.h"
#include "leafwright/draw_doc.h"
#include "platform/text.h"

namespace {

// One text for both uses: --help prints it on standard output with status 0, wrong usage on
// standard error with status 2.
const char kHelp[] =
    "Usage: coverpage_upload [--sample] [--host HOST] --port PORT --slot SLOT TEMPLATE.cpt\n"
    "\n"
    "Opens the cover page template and uploads it into slot SLOT (1 to 20) of the cover page store\n"
    "of the device at HOST (default 127.0.0.1) on HTTP port PORT: its fields' layout first, then its\n"
    "page drawn as the upload draws it, coded as a T.6 fax page image. With --sample, the demo's\n"
    "sample template is written to TEMPLATE.cpt first.\n"
    "\n"
    "Exit status: 0 when the device took both, 1 when something failed (the reason on standard\n"
    "error), 2 wrong usage.\n";

int Fail(const std::string& reason) {
  std::fprintf(stderr, "coverpage_upload: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  std::string host = "127.0.0.1", file;
  // -1 marks an option that was not given; the accepted ranges start at 1, so no value read can be
  // mistaken for it.
  long port = -1, slot = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // An option that needs a value but comes last fails its `i + 1 < argc` test, is refused as a
    // file name for its dash, and ends as wrong usage. So does a second file name.
    if (arg == "--sample") {
      sample = true;
    } else if (arg == "--host" && i + 1 < argc) {
      host = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      if (!demo::ReadWholeNumber(argv[++i], 1, 65535, port)) return demo::Usage(kHelp);
    } else if (arg == "--slot" && i + 1 < argc) {
      // Fractions are refused too: "2.5" is cut to 2, which no longer equals the number read.
      if (!demo::ReadWholeNumber(argv[++i], 1, 20, slot)) return demo::Usage(kHelp);
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return demo::Usage(kHelp);
    }
  }
  if (port < 0 || slot < 0 || file.empty()) return demo::Usage(kHelp);

  // The page is drawn with Qt's painter; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin in this constructor, so the variable must be set by now; a value
  // already in the environment is kept. The object has to outlive the drawing in UploadTemplate.
  QGuiApplication application(argc, argv);

  // The sample goes through the file and is opened again below by a second document, so it takes
  // the same path as a template the user supplies.
  if (sample) {
    leafwright::CDrawDoc document;
    demo::MakeSampleTemplate(document);
    if (!document.OnSaveDocument(file)) return Fail("the sample template could not be written to " + file);
  }
  leafwright::CDrawDoc document;
  if (!document.OnOpenDocument(file)) return Fail(file + " could not be opened as a cover page template");
  // Both casts keep the value, since parsing held the port to 65535 and the slot to 20.
  const demo::UploadResult result = demo::UploadTemplate(
      document, platform::Utf8ToWide(host), static_cast<std::int32_t>(port), static_cast<std::int32_t>(slot));
  if (!result.error.empty()) return Fail(result.error);
  std::printf(
      "The template \"%s\" (%zu fields) is in slot %ld of the device's cover page store (service id "
      "%08x).\n",
      platform::WideToUtf8(result.templateName).c_str(), result.fieldCount, slot, result.serviceId);
  return 0;
}
