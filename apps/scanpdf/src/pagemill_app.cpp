/*
 * Runs the program from start to shutdown. InitInstance loads the texts, binds the libraries,
 * takes the single-instance lock, works out the settings file, has a device chosen and then runs
 * the main dialog. Each step relies on the ones before it, and a failure ends the start.
 * ExitInstance undoes the setup and is also reached through the destructor, so an abandoned start
 * is cleaned up as well.
 */
#include "pagemill/pagemill_app.h"

#include <QApplication>
#include <string_view>

#include "pagemill/conversion.h"
#include "pagemill/libraries.h"
#include "pagemill/localisation.h"
#include "pagemill/main_dlg.h"
#include "pagemill/message_boxes.h"
#include "pagemill/select_mfp_dlg.h"
#include "pagemill/settings.h"
#include "pagemill/texts.h"
#include "pagemill/scan_box_client.h"
#include "platform/gui_thread.h"
#include "platform/module.h"
#include "platform/text.h"

namespace pagemill {
namespace {

void ShowStartupError(const std::u16string& caption, const std::u16string& format, std::u16string_view name) {
  if (caption.empty() || format.empty()) return;
  ShowMessage(nullptr, FillFormat(format, u"%s", name), caption, MB_ICONERROR);
}

}  // namespace

// Qt keeps override cursors on a stack, so each call with true needs one with false. The lambda
// holds its own copy of busy, since a posted call may run after this function has returned.
void ShowWaitCursor(bool busy) {
  const auto apply = [busy] {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  if (platform::gui::OnGuiThread())
    apply();
  else
    platform::gui::PostToGuiThread(apply);
}

CPagemillApp::CPagemillApp(std::filesystem::path programPath)
    : programPath_(programPath.empty() ? platform::ModulePath(nullptr) : std::move(programPath)) {}

CPagemillApp::~CPagemillApp() { ExitInstance(); }

// Every path returns false, even after a normal session: the main dialog has run its own event
// loop in exec, so nothing is left for the caller to run.
bool CPagemillApp::InitInstance() {
  SetScanBoxBusyCursor(ShowWaitCursor);
  LoadLanguageResourcesFor(platform::Utf8ToWide(programPath_.string()));
  for (TextTable* table : {&MessageTexts(), &ProgressTexts(), &LabelTexts()}) LoadTextTable(*table);
  // These are read before any library is bound, because the message about a failed library is
  // built from them.
  const std::u16string caption = Text(20005);
  const std::u16string format = Text(21101);
  if (FAILED(LoadLibraries(caption, format))) return false;

  mutex_ = std::make_unique<platform::NamedLock>(kInstanceMutexName);
  if (!mutex_->TryAcquire()) {
    mutex_.reset();
    ShowMessage(nullptr, Text(21014), u"", MB_ICONERROR | MB_TOPMOST);
    return false;
  }
  if (FAILED(InitProfile(caption, format))) return false;

  PagemillSettings settings(profile_);
  LoadSettings(settings);
  const bool autoConfirm = settings.mfpInfo.isNotShowDlg == 1;
  // The window is only kept for an automatic confirmation; otherwise SelectDeviceAtStart gets a
  // null pointer and has nothing to hide.
  auto startup = std::make_unique<CProgressDlg>(CProgressDlg::kStartUpMode, nullptr);
  if (!autoConfirm) startup.reset();
  if (SelectDeviceAtStart(startup.get(), autoConfirm, settings, nullptr) != 1) return false;

  CMainDlg dialog(settings);
  mainWindow_ = &dialog;
  startup.reset();
  dialog.exec();
  // The dialog is a local object, so the pointer must not outlive it.
  mainWindow_ = nullptr;
  return false;
}

// Stops at the first library that fails and names it to the user. Those already bound stay bound
// until ExitInstance frees them.
HRESULT CPagemillApp::LoadLibraries(const std::u16string& caption, const std::u16string& format) {
  PagemillLibraries& libraries = Libraries();
  const auto fail = [&](HRESULT result, const CAutoLibrary& library) {
    ShowStartupError(caption, format, platform::Utf8ToWide(LibraryFileName(library)));
    return result;
  };
  if (const HRESULT result = libraries.xml.Bind(); FAILED(result)) return fail(result, libraries.xml);
  if (const HRESULT result = libraries.search.Bind(); FAILED(result)) return fail(result, libraries.search);
  if (const HRESULT result = libraries.pdf.Bind(); FAILED(result)) return fail(result, libraries.pdf);
  if (const HRESULT result = libraries.tiff.Bind(); FAILED(result)) return fail(result, libraries.tiff);
  if (const HRESULT result = libraries.codec.Bind(); FAILED(result)) return fail(result, libraries.codec);
  if (const HRESULT result = BindStillImageUnlessServer(libraries.stillImage); FAILED(result))
    return fail(result, libraries.stillImage);
  return 0;
}

HRESULT CPagemillApp::InitProfile(const std::u16string& caption, const std::u16string& format) {
  profile_.clear();
  const std::filesystem::path folder = programPath_.parent_path();
  const std::string name = programPath_.filename().string();
  if (folder.empty() || name.empty()) {
    ShowStartupError(caption, format, u"ini");
    return E_FAIL;
  }
  // The name up to its extension; a name without one is taken whole.
  const std::size_t dot = name.rfind('.');
  // Only the last extension is replaced: tools/scan.v2.exe gives tools/setting/scan.v2.ini.
  profile_ = folder / "setting" / ((dot == std::string::npos ? name : name.substr(0, dot)) + ".ini");
  return 0;
}

int CPagemillApp::ExitInstance() {
  // Makes a second call harmless, as the destructor calls this again after an explicit exit.
  if (exited_) return 0;
  exited_ = true;
  SetScanBoxBusyCursor({});
  profile_.clear();
  PagemillLibraries& libraries = Libraries();
  libraries.stillImage.Free();
  libraries.xml.Free();
  libraries.search.Free();
  libraries.pdf.Free();
  libraries.tiff.Free();
  libraries.codec.Free();
  UnloadLanguageResources();
  // The lock goes last, so a new instance cannot get past it while this one is still freeing its
  // libraries.
  mutex_.reset();
  return 0;
}

}  // namespace pagemill
