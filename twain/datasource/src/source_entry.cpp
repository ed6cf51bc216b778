// DS_Entry: the TWAIN state machine and the control-group triplets, the two notices to the
// application, and the module's start and end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "lrc_plain/language_resources.h"
#include "platform/module.h"
#include "platform/string_table.h"
#include "platform/twain_manager.h"
#include "twain_datasource/capabilities.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/pending_error.h"
#include "twain_datasource/progress.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
namespace {

// Texts are found by id, not by position. Those with %s or %d are format strings, so a changed
// wording must keep the number, order and type of its placeholders.
const platform::StringTableEntry kStrings[] = {
    {IDS_MAKER, u"Tervane"},
    {IDS_FAMILY, u"TWAIN"},
    {IDS_VERSION, u"1.0.0.7"},
    // The scan box page: list columns, menus, questions, page texts, image formats, paper sizes.
    {32, u"File Number"},
    {33, u"Date/Time"},
    {34, u"Pages"},
    {64, u"&Rename"},
    {65, u"&Delete"},
    {112, u"Are you sure you want to delete '%s'?"},
    {113, u"Are you sure you want to delete these %d files?"},
    {160, u"%d page(s)"},
    {161, u"%dx%d (%dx%ddpi)"},
    {30010, u"B/W"},
    {30011, u"Color"},
    {31000, u"A3"},
    {31001, u"B4"},
    {31002, u"A4"},
    {31003, u"A4(LEF)"},
    {31004, u"B5"},
    {31005, u"B5(LEF)"},
    {31006, u"A5"},
    {31007, u"A5(LEF)"},
    {31008, u"F4"},
    {31020, u"11x17"},
    {31021, u"Legal"},
    {31022, u"Letter"},
    {31023, u"Letter(LEF)"},
    {31024, u"H.Letter"},
    {31025, u"H.Letter(LEF)"},
    {80, u"The scanner parameter is invalid."},
    {IDS_NOW_PRINTING, u"Now printing.\nRetry."},
    {IDS_TRANSFERRING, u"%d/%d transferring"},
    {IDS_MAKER_NAME, u"Tervane"},
    {323, u"Memory unavailable."},
    {IDS_APPLICATION_ERROR, u"Application error."},
    {IDS_CANNOT_CONNECT, u"Unable to connect to the scanner."},
    {IDS_CANNOT_DOWNLOAD, u"Unable to download the file."},
    {342, u"No document stored."},
    {807, u"Authentication failed. (Error Code: 807)"},
    {808, u"This file does not exist. (Error Code: 808)"},
    {809, u"Invalid string. (Error Code: 809)"},
    {810, u"The specified file does not exist. (Error Code: 810)"},
    {811, u"The specified file cannot be deleted. (Error Code: 811)"},
};
const platform::ModuleStringTable g_strings(kStrings);

// Lets a handler record the condition and return TWRC_FAILURE in one statement; unless box is
// false the user also sees the application error text.
TW_UINT16 Fail(TW_UINT16 condition, bool box = true) { return FailCall(condition, box); }

// Fills the identity from zero, so its Id stays 0 until MSG_OPENDS copies in the caller's
// identity. DataSourceEntry takes that 0 as the sign that the identity still has to be built.
void BuildIdentity() {
  TW_IDENTITY& id = State().source;
  id = TW_IDENTITY{};
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = 68;
  id.Version.Country = 81;
  HMODULE module = platform::CurrentModule();
  LoadStringA(module, IDS_VERSION, id.Version.Info, sizeof id.Version.Info);
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 6;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  LoadStringA(module, IDS_MAKER, id.Manufacturer, sizeof id.Manufacturer);
  LoadStringA(module, IDS_FAMILY, id.ProductFamily, sizeof id.ProductFamily);
  // ProductName is a TW_STR32 of 34 bytes: 33 characters and the terminator. A name of 40
  // characters is cut to 33, and the copy below then moves exactly 34 bytes.
  const std::string name = DriverName().substr(0, 33);
  std::memcpy(id.ProductName, name.c_str(), name.size() + 1);
}

// Calls the source manager with the source as origin and the application as destination. If the
// library or its entry point is not found, the notice is dropped and the caller is not told.
void SendNotice(TW_UINT16 msg) {
  const platform::Library manager = platform::Library::Load("TWAIN_32.DLL");
  if (!manager) return;
  if (auto entry = manager.Bind<PFN_DSM_Entry>("DSM_Entry"))
    entry(&State().source, &State().application, DG_CONTROL, DAT_NULL, msg, nullptr);
}

// MSG_DISABLEDS's work: the dialog goes and the application window is enabled again.
void Disable() {
  State().dsState = 400;
  StopProgress();  // a download's window never outlives the source dialog
  // The pointer in the state is cleared before the dialog is destroyed, so code that looks at
  // State().dialog meanwhile finds null and not a dying window.
  DestroySourceDialog(std::exchange(State().dialog, nullptr));
  if (kSourceKind.releaseDevice) kSourceKind.releaseDevice();
  EnableApplicationWindow(State().applicationWindow, true);
}

// Opens and closes the source for one application. dsState holds the TWAIN state number times one
// hundred: 300 is not yet opened, 400 open, 500 enabled, 600 ready to transfer. Opening is
// accepted in 300 alone, closing in the later states.
TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_MEMREF data) {
  SourceState& s = State();
  switch (msg) {
    case MSG_GET:
      if (!data) return Fail(TWCC_BADVALUE);
      std::memcpy(data, &s.source, sizeof s.source);
      return TWRC_SUCCESS;
    case MSG_OPENDS: {
      if (s.dsState != 300) return Fail(TWCC_SEQERROR);
      if (!data || !origin) return Fail(TWCC_BADVALUE);
      BuildCapabilityTable();
      if (s.application.Id != 0) {
        s.dsState = 400;
        return Fail(TWCC_MAXCONNECTIONS);
      }
      s.application = *origin;
      // The identity handed in replaces the built one, Id included. SendNotice names the source by
      // it from here on.
      std::memcpy(&s.source, data, sizeof s.source);
      s.dsState = 400;
      return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
      if (s.dsState == 300) return Fail(TWCC_SEQERROR);
      // A source closed while enabled leaves no dialog or download behind.
      if (s.dsState >= 500) Disable();
      CancelTransferQueue();
      // An Id of 0 means that no application holds the source, so DataSourceEntry again accepts a
      // call from a different origin.
      s.application.Id = 0;
      s.dsState = 300;
      ClearCapabilityTable();
      return TWRC_SUCCESS;
    default:
      return Fail(TWCC_BADPROTOCOL);
  }
}

// Takes the source from 400 to 500. The application window is disabled first and the dialog
// created next; then the device is opened, and last either the unattended download starts or the
// dialog is shown.
TW_UINT16 Enable(TW_USERINTERFACE* ui) {
  SourceState& s = State();
  if (!ui) return Fail(TWCC_BADVALUE);
  // A new enable starts without the close request of an earlier one.
  s.closeRequested = false;
  s.applicationWindow = ui->hParent;
  EnableApplicationWindow(s.applicationWindow, false);
  // With Auto at 0, a call with ShowUI false runs unattended, since Quick defaults to 1; with
  // Quick set to 0 the same call shows the dialog. A nonzero Auto runs unattended even when ShowUI
  // is true.
  const bool unattended = ReadSettingInt("Auto", 0) != 0 || (!ui->ShowUI && ReadSettingInt("Quick", 1) != 0);
  s.dialog = CreateSourceDialog();
  // The unattended download needs no window: without a QApplication it runs with the page
  // folder alone.
  if (!s.dialog && !(unattended && CreateTemporaryFolder())) {
    // The window disabled above must be usable again, as no MSG_DISABLEDS will follow. The state
    // is still 400, so the application may try to enable once more.
    EnableApplicationWindow(s.applicationWindow, true);
    return Fail(TWCC_LOWMEMORY);
  }
  // The dialog holds the device open while it lives; without it the source asks to be closed.
  if (kSourceKind.openDevice && !kSourceKind.openDevice()) {
    SetPendingError(IDS_CANNOT_CONNECT);
    ReportPendingError();
    NotifyCloseDSReq();
  }
  // The state becomes 500 even if the device could not be opened: the application answers the
  // close request with MSG_DISABLEDS, which UserInterface refuses in 400.
  s.dsState = 500;
  // A close already asked for during this enable means that neither a download nor the dialog is
  // started.
  if (s.closeRequested) return TWRC_SUCCESS;
  if (unattended) {
    // A failed start may have sent the close request itself; the flag keeps the application from
    // getting a second one.
    if (!StartUnattendedDownload() && !s.closeRequested) NotifyCloseDSReq();
    return TWRC_SUCCESS;
  }
  ShowSourceDialog(s.dialog);
  return TWRC_SUCCESS;
}

TW_UINT16 UserInterface(TW_UINT16 msg, TW_MEMREF data) {
  const int state = State().dsState;
  switch (msg) {
    case MSG_ENABLEDS:
      if (state != 400) return Fail(TWCC_SEQERROR);
      return Enable(static_cast<TW_USERINTERFACE*>(data));
    case MSG_DISABLEDS:
      if (!In(state, {500, 600, 700})) return Fail(TWCC_SEQERROR);
      Disable();
      return TWRC_SUCCESS;
    default:
      return Fail(TWCC_BADPROTOCOL);
  }
}

// Reading the condition also clears it. After a call refused with TWCC_SEQERROR the first MSG_GET
// reports that code, and a second one reports TWCC_SUCCESS.
TW_UINT16 Status(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  if (!data) return Fail(TWCC_BADVALUE);
  *static_cast<TW_STATUS*>(data) = TW_STATUS{State().condition, 0};
  State().condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_MEMREF data) {
  SourceState& s = State();
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  // Message and pointer are checked before the switch, so its default branch can only be MSG_RESET
  // and the branches may write to pending.
  if (!In(msg, {MSG_GET, MSG_ENDXFER, MSG_RESET})) return Fail(TWCC_BADPROTOCOL);
  if (!pending) return Fail(TWCC_BADVALUE);
  switch (msg) {
    case MSG_GET:
      if (!In(s.dsState, {400, 500, 600, 700})) return Fail(TWCC_SEQERROR);
      // With the feeder on, the count tells whether pages remain, as 1 or 0, not how many. Without
      // it there is a single page, counted until state 700.
      if (FeederEnabled())
        pending->Count = PagesRemain() ? 1 : 0;
      else
        pending->Count = s.dsState == 700 ? 0 : 1;
      return TWRC_SUCCESS;
    case MSG_ENDXFER:
      // In TWAIN a count of 0xFFFF, which is -1 in 16 bits, says that more transfers follow but
      // their number is unknown. A count of 0 ends the job, hence the close request.
      pending->Count = FeederEnabled() && PagesRemain() ? 0xFFFF : 0;
      if (pending->Count == 0) NotifyCloseDSReq();
      if (!In(s.dsState, {400, 600, 700})) return Fail(TWCC_SEQERROR);
      s.dsState = 600;
      return TWRC_SUCCESS;
    default:  // MSG_RESET
      if (!In(s.dsState, {600, 700})) return Fail(TWCC_SEQERROR);
      CancelTransferQueue();
      NotifyCloseDSReq();
      s.dsState = 500;
      pending->Count = 0;
      return TWRC_SUCCESS;
  }
}

// The three figures in the answer are the minimum, maximum and preferred buffer sizes in bytes:
// 16384 at least, 65535 at most and by preference.
TW_UINT16 SetupMemoryTransfer(TW_UINT16 msg, TW_MEMREF data) {
  if (!In(State().dsState, {400, 500, 600})) return Fail(TWCC_SEQERROR);
  if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
  if (!data) return Fail(TWCC_BADVALUE);
  *static_cast<TW_SETUPMEMXFER*>(data) = TW_SETUPMEMXFER{16384, 65535, 65535};
  return TWRC_SUCCESS;
}

TW_UINT16 SetupFileTransfer(TW_UINT16 msg, TW_MEMREF data) {
  SourceState& s = State();
  if (!In(s.dsState, {400, 500, 600})) return Fail(TWCC_SEQERROR);
  auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
  if (!In(msg, {MSG_SET, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT})) return Fail(TWCC_BADPROTOCOL);
  if (!setup) return Fail(TWCC_BADVALUE);
  if (msg == MSG_SET) {
    // At most 255 characters are taken, which leaves the last of 256 bytes for the terminator; a
    // name without a zero byte in that range is cut there.
    const std::size_t length = strnlen(setup->FileName, 255);
    std::memcpy(s.fileTransferTarget, setup->FileName, length);
    s.fileTransferTarget[length] = '\0';
    // Opening the file proves that the path can be written before a transfer needs it. A missing
    // file is created empty; an existing one keeps its content, as O_TRUNC is not given.
    const int fd = ::open(s.fileTransferTarget, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(TWCC_SEQERROR);
    ::close(fd);
    return TWRC_SUCCESS;
  }
  std::memcpy(setup->FileName, s.fileTransferTarget, sizeof setup->FileName);
  // The answer is TIFF for each of the three get messages; the format passed with MSG_SET is not
  // read.
  setup->Format = TWFF_TIFF;
  setup->VRefNum = 0;
  return TWRC_SUCCESS;
}

TW_UINT16 TransferGroup(TW_UINT16 msg, TW_MEMREF data) {
  if (!In(State().dsState, {400, 500, 600})) return Fail(TWCC_SEQERROR);
  // Accepted without reading data: images are the one group reported below, so there is no choice
  // to store.
  if (msg == MSG_SET) return TWRC_SUCCESS;
  if (!In(msg, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET})) return Fail(TWCC_BADPROTOCOL);
  if (!data) return Fail(TWCC_BADVALUE);
  const TW_UINT32 group = DG_IMAGE;  // all 32 bits, so no stale upper half reaches the application
  std::memcpy(data, &group, sizeof group);
  return TWRC_SUCCESS;
}

TW_UINT16 Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IDENTITY:
      return Identity(origin, msg, data);
    case DAT_USERINTERFACE:
      return UserInterface(msg, data);
    case DAT_CAPABILITY:
      return HandleCapabilityMessage(msg, static_cast<TW_CAPABILITY*>(data), State().application, State().condition);
    case DAT_STATUS:
      return Status(msg, data);
    case DAT_PENDINGXFERS:
      return PendingTransfers(msg, data);
    case DAT_SETUPMEMXFER:
      return SetupMemoryTransfer(msg, data);
    case DAT_SETUPFILEXFER:
      return SetupFileTransfer(msg, data);
    case DAT_XFERGROUP:
      return TransferGroup(msg, data);
    default:
      // An unknown data type is refused with the condition recorded but no message box.
      return Fail(TWCC_BADPROTOCOL, false);
  }
}

// The module's start, at its first call (static texts and tables are ready by then): the
// language resources, freed when the module leaves.
void AttachModule() {
  // A static local is constructed at the first call and skipped at later ones, so DataSourceEntry
  // can call this every time.
  static const struct LanguageResources {
    LanguageResources() {
      lrc_plain::LoadLanguageResources(platform::CurrentModule());
      // Registers the same function that PendingTransfers asks, so both answers about remaining
      // pages agree.
      SetPagesRemainQuery(&PagesRemain);
    }
    ~LanguageResources() { lrc_plain::FreeLanguageResources(); }
  } resources;
}

}  // namespace

// The one state that the handlers, the notices and the entry point share. Being a static local, it
// is constructed at first use, whatever the order of static initialisation.
SourceState& State() {
  static SourceState state;
  return state;
}

// The return value says only that the call failed; the reason waits in the state until the
// application fetches it through DAT_STATUS.
TW_UINT16 FailCall(TW_UINT16 condition, bool box) {
  State().condition = condition;
  if (box) ShowTextBox(State().applicationWindow, IDS_APPLICATION_ERROR, MB_OK);
  return TWRC_FAILURE;
}

// Serves for both states and message codes, as a TW_UINT16 converts to int without loss. An empty
// list gives false.
bool In(int state, std::initializer_list<int> states) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// The state must be 600 before the notice goes out, because the application may begin its transfer
// calls from inside it and they are checked against dsState.
void NotifyXferReady() {
  State().dsState = 600;
  SendNotice(MSG_XFERREADY);
  EnableApplicationWindow(State().applicationWindow, true);
}

// Only asks for the close: dsState stays as it is until the application sends MSG_DISABLEDS. The
// flag is set before the notice and tells Enable to go no further.
void NotifyCloseDSReq() {
  StopProgress();
  State().closeRequested = true;
  SendNotice(MSG_CLOSEDSREQ);
  EnableApplicationWindow(State().applicationWindow, true);
}

}  // namespace tavds

// Checks the module and the caller first, then handles events, then passes the call to the control
// or image group. The order matters: a call turned away by the early checks leaves the stored
// condition untouched.
TW_UINT16 DataSourceEntry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  using namespace tavds;
  AttachModule();
  SourceState& s = State();
  // A source without its settings file or product name refuses everything (it would not load on
  // Windows); a call of another application changes nothing.
  if (s.dsState == 300 && s.application.Id == 0) {
    const auto settings = ModuleSettingsPath();
    if (settings.empty() || !std::filesystem::exists(settings) || DriverName().empty()) return TWRC_FAILURE;
    if (s.source.Id == 0) BuildIdentity();
  }
  // While application 7 holds the source, a call with Id 9 fails here; with no holder, a non-null
  // origin of whatever Id passes.
  if (!pOrigin || (s.application.Id != 0 && pOrigin->Id != s.application.Id)) return TWRC_FAILURE;
  if (MSG == MSG_PROCESSEVENT) {
    auto* event = static_cast<TW_EVENT*>(pData);
    // Without a dialog, as in an unattended run with no window, events go back to the application
    // as not handled.
    if (!event || !s.dialog || !IsDialogMessage(s.dialog, event->pEvent)) return TWRC_NOTDSEVENT;
    // The dialog has consumed the event, and MSG_NULL says that it carries no message for the
    // application; those go through SendNotice.
    event->TWMessage = MSG_NULL;
    return TWRC_DSEVENT;
  }
  // Control calls keep the old condition, because DAT_STATUS is itself a control call and has to
  // find what the call before it left. Other groups start from success.
  if (DG != DG_CONTROL) s.condition = TWCC_SUCCESS;
  if (DG == DG_CONTROL) return Control(pOrigin, DAT, MSG, pData);
  if (DG == DG_IMAGE) return ImageGroup(DAT, MSG, pData);
  s.condition = TWCC_BADPROTOCOL;
  return TWRC_FAILURE;
}
