/*
 * Starts and ends the program around its main frame, and supplies the About box and the default
 * object font. InitInstance opens the string file first, because the windows and menus made after
 * it take their texts from there, then creates the frame, builds its menus, shows it and queues
 * the file named on the command line. ExitInstance takes this down in reverse: the frame, then the
 * strings.
 */
#include "leafwright/leafwright_app.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <cstring>

#include "leafwright/editor_state.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "leafwright/main_frame.h"
#include "leafwright/picture_files.h"
#include "leafwright/trace_log.h"
#include "platform/dialog_units.h"
#include "platform/message_box_window.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/version_resource.h"

// The program's version, in its file and as its version resource.
PLATFORM_FILE_VERSION(
    "Translation=040904B0\n"
    "FileDescription=Fax cover page editor\n"
    "FileVersion=2.0.2.4\n"
    "LegalCopyright=Copyright (C) KVO\n"
    "ProductName=Leafwright\n");

namespace leafwright {

namespace {

const platform::ModuleVersionResource g_version(platform_file_version_record);

constexpr int kIdsAbout = 62632;
constexpr int kIdsOk = 62627;
constexpr int kIdsLocalAuto = 62522;
constexpr UINT kIdsApplicationTitle = 57344;

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

// The file version of the module that holds this code, as "a.b.c.d"; empty without a resource.
std::u16string OwnFileVersion() {
  // g_version lies inside this module, so its address is enough to find the module and then its
  // file.
  const std::u16string file =
      platform::Utf8ToWide(platform::ModulePath(platform::ModuleFromAddress(&g_version)).string());
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return {};
  void* value = nullptr;
  UINT length = 0;
  // value points into block, so it is good only as long as block lives.
  if (!VerQueryValueW(block.data(), u"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return {};
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(info->dwFileVersionMS >> 16),
                unsigned(info->dwFileVersionMS & 0xFFFF), unsigned(info->dwFileVersionLS >> 16),
                unsigned(info->dwFileVersionLS & 0xFFFF));
  return platform::Utf8ToWide(text);
}

}  // namespace

// Serves as a carrier for a font: InitInstance makes one, reads ObjectFont from it and drops it
// without showing it.
CDefaultFontDlg::CDefaultFontDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("169");
  QFont font("Times New Roman");
  font.setPointSize(8);
  setFont(font);
}

FontRecord CDefaultFontDlg::ObjectFont() const {
  FontRecord record;
  // The height is fixed and does not follow the dialog's 8 points; weight, italic and face do come
  // from the dialog's font.
  record.height = -35;
  record.width = 0;
  record.weight = font().bold() ? 700 : 400;
  record.italic = font().italic() ? 1 : 0;
  const std::string face = platform::WideToAnsi(font().family().toStdU16String());
  // A longer name is cut. The last byte is not written here, so the terminating zero then has to
  // come from FontRecord's initial value.
  std::strncpy(record.faceName, face.c_str(), sizeof record.faceName - 1);
  return record;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("174");
  setWindowTitle(Localized(kIdsAbout));
  std::string lrcVersion;
  // When the string file gives no version the text is left empty, and the label shows just the
  // word "Language".
  LrcGetVersionText(lrcVersion);
  const auto label = [this](const char* name, int y, const QString& text) {
    auto* control = new QLabel(this);
    control->setObjectName(name);
    // Plain text keeps Qt from reading markup into strings that come from files.
    control->setTextFormat(Qt::PlainText);
    control->setText(text);
    platform::gui::PlaceByDialogUnits(*control, 40, y, 150, 8);
  };
  label("1032", 10, "KVO Leafwright");
  label("1033", 22, "Version " + QString::fromStdU16String(OwnFileVersion()));
  label("1034", 34, "Language " + QString::fromStdU16String(platform::AnsiToWide(lrcVersion)));
  label("1040", 46, "Copyright (C) KVO");
  auto* ok = new QPushButton(Localized(kIdsOk), this);
  ok->setObjectName("IDOK");
  ok->setDefault(true);
  platform::gui::PlaceByDialogUnits(*ok, 188, 7, 50, 14);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 245, 70).size());
}

CLeafwrightApp::CLeafwrightApp(std::filesystem::path programFile) : programFile_(std::move(programFile)) {
  // Done in the constructor, so the log is configured before InitInstance does its work.
  TraceLog::Instance().Configure(kTraceLogKey, "Leafwright.log", "Leafwright.xml");
}

CLeafwrightApp::~CLeafwrightApp() = default;

bool CLeafwrightApp::InitInstance(const std::vector<std::u16string>& arguments) {
  commandLine_ = ParseCommandLine(arguments);

  // The texts: the string file beside the program, and the application's title from it.
  LrcOpenPath(platform::Utf8ToWide(programFile_.string() + ".lrc"));
  // A missing or empty title leaves appName_ as it was.
  if (const std::string title = CLrcText().GetString(kIdsApplicationTitle); !title.empty()) appName_ = title;

  // Needs a running QApplication, since it creates a widget, and comes before the frame, whose
  // constructor already makes the first document.
  Editor().DefaultObjectFont = CDefaultFontDlg().ObjectFont();

  RegisterTemplateType(programFile_);
  letterLocale_ = UserUsesLetterPaper();

  // The callback may hold this because the application owns the frame and resets it in
  // ExitInstance.
  frame_ = std::make_unique<CMainFrame>([this] { OnAppAbout(); });
  // The editor's temporary file, which names the undo snapshot; made after the first document,
  // whose deleted contents take it with them.
  try {
    Editor().UndoSnapshotFile = StorePictureInTempFile({});
  } catch (const std::exception&) {
    Editor().UndoSnapshotFile.clear();  // the snapshot is then made on first use
  }
  frame_->SetLetterLocale(letterLocale_);
  frame_->BuildWindowMenu();
  frame_->BuildDefaultMenu();

  frame_->ShowWithPlacement();

  samples_ = SamplesFolder(commandLine_, programFile_);
  frame_->Document().SetSamplesFolder(samples_);
  // This just queues the opening; the file is read once the event loop runs.
  frame_->OpenCommandLineFile(commandLine_);

  localAuto_ = CLrcText().GetString(kIdsLocalAuto);
  return true;
}

int CLeafwrightApp::ExitInstance() {
  // The frame goes while the string file is still open, so no frame window outlives the source of
  // its texts.
  frame_.reset();
  LrcCloseAll();
  return 0;
}

void CLeafwrightApp::OnAppAbout() {
  CAboutDlg about(frame_.get());
  about.exec();
}

}  // namespace leafwright
