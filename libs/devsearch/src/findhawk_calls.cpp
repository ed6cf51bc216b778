/*
 * Carries out the exports for a given app, in a wide and an ANSI form. Each Selected or Detected
 * call runs inside RunCall, which turns exceptions into error numbers and reports the error once
 * at the end. The shared bodies Selected and Detected initialize the app first and work on
 * CMfpAddr records; the outer functions convert these to the caller's form. Arrays are allocated
 * with calloc and must be released through FreeAddresses.
 */
#include "findhawk_calls.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "findhawk_dlg.h"
#include "findhawk_error.h"
#include "findhawk_exceptions.h"
#include "findhawk_log.h"
#include "platform/export_guard.h"
#include "platform/gui_thread.h"
#include "platform/text.h"
#include "record_convert.h"

namespace findhawk_calls {
namespace {

constexpr const char* kModule = "FindhawkDLL";

QWidget* ParentWidget(HWND parent) { return static_cast<QWidget*>(parent); }

// The caller's variable is written before the error is shown, so it already holds the result while
// a message is up. A null errorOut drops the number but not the message.
int Finish(HWND parent, int error, int* errorOut) {
  if (errorOut) *errorOut = error;
  if (error != FHA_ERROR_NONE) ShowFindhawkError(ParentWidget(parent), error);
  return error;
}

// Shows "Device Search"; true when the user chose (false also when no dialog can be shown).
bool ChooseInDialog(CFindhawkDLLApp& app, HWND parent, DWORD flags, const std::u16string& initialAddress) {
  const std::optional<bool> chosen = platform::gui::CallOnGuiThread([&] {
    CFindhawkDlg dialog(app, ParentWidget(parent));
    dialog.SetAddress(initialAddress);
    dialog.SetFlags(flags);
    dialog.exec();
    return !dialog.Cancelled();
  });
  // No value means that the dialog did not run, which counts as not chosen.
  return chosen.value_or(false);
}

// The frame of every export: the work runs inside the export guard and sets `error`; what escapes
// it is logged and becomes its error number. Then the error goes out, and is shown, as the exports
// document.
template <class Result, class Work>
Result RunCall(HWND parent, int* errorOut, Work&& work) noexcept {
  // Lives outside the guard so that both the work and the failure handler can set it, and Finish
  // sees whichever wrote last.
  int error = FHA_ERROR_NONE;
  const Result answer = platform::GuardExport([&]() -> Result { return work(error); },
                                              [&]() noexcept {
                                                error = findhawk_log::FailureToError(kModule, __LINE__);
                                                // After an exception the caller gets FALSE or a null
                                                // pointer.
                                                return Result{};
                                              });
  Finish(parent, error, errorOut);
  return answer;
}

// The body of both Selected forms: the stored choice (zeroed, `selected` false, when there is
// none), or nothing with `error` set when the dialog was cancelled. A failure throws.
std::optional<CMfpAddr> Selected(CFindhawkDLLApp& app, HWND parent, bool haveRecord, DWORD flags,
                                 const std::u16string& initialAddress, int& error, bool& selected) {
  // Checked before anything else, so a call without a record fails before the user is asked to
  // choose.
  if (!haveRecord) {
    findhawk_log::ProcessError(kModule, __LINE__);
    throw ProcessException("no record");
  }
  app.Initialize();
  // With FHA_SELECT_NO_DIALOG the dialog is skipped and the stored choice is used as it is.
  if (!(flags & FHA_SELECT_NO_DIALOG) && !ChooseInDialog(app, parent, flags, initialAddress)) {
    error = FHA_ERROR_CANCELLED;
    return std::nullopt;
  }
  error = FHA_ERROR_NONE;
  // The record is read from the profile in both cases, not taken from the dialog.
  const std::optional<CMfpAddr> choice = app.Profile().GetSelected();
  selected = choice.has_value();
  return choice.value_or(CMfpAddr());
}

// The body of every Detected form: the devices, or nothing with `error` set when the search
// failed. A failure throws.
std::optional<std::vector<CMfpAddr>> Detected(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count,
                                              std::optional<int> sendPort, int& error) {
  // Without a count the caller could not know the array's size. It is zeroed before the first step
  // that can fail, so each later failure leaves 0.
  if (!count) {
    findhawk_log::ProcessError(kModule, __LINE__);
    throw ProcessException("no count");
  }
  *count = 0;
  app.Initialize();
  FindhawkSettings& settings = app.Settings();
  // Must follow Initialize, which may load the settings anew and would overwrite the port. The
  // cast keeps the low 16 bits: 70000 becomes 4464. The value stays in the shared settings for
  // later calls, even when this one does not search.
  if (sendPort) settings.SendPort = static_cast<WORD>(*sendPort);
  if (!(flags & FHA_DETECT_NO_SEARCH)) {
    error = app.Search(ParentWidget(parent), settings.SendPort, settings.ReceiveTimeout);
    if (error != FHA_ERROR_NONE) return std::nullopt;
  }
  error = FHA_ERROR_NONE;
  return app.Profile().ReadResults();
}

// A copy of `records` on this library's heap, converted by `convert`.
template <class Record, class Convert>
Record* HandOut(const std::vector<CMfpAddr>& records, Convert convert) {
  // The unique_ptr frees the array if a conversion throws halfway. An empty list must not get
  // here: calloc may return null for size 0, which would be taken for lack of memory.
  std::unique_ptr<Record, decltype(&std::free)> array(static_cast<Record*>(std::calloc(records.size(), sizeof(Record))),
                                                      &std::free);
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < records.size(); ++i) array.get()[i] = convert(records[i]);
  return array.release();
}

template <class Record, class Convert>
Record* DetectedArray(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* errorOut,
                      std::optional<int> sendPort, Convert convert) noexcept {
  return RunCall<Record*>(parent, errorOut, [&](int& error) -> Record* {
    const std::optional<std::vector<CMfpAddr>> records = Detected(app, parent, flags, count, sendPort, error);
    // An empty list gives null with *count 0 and no error, so a caller tells "nothing found" from
    // a failure by the error number.
    if (!records || records->empty()) return nullptr;
    // The count is set only after the array is complete, so it never announces records that were
    // not handed out.
    Record* array = HandOut<Record>(*records, convert);
    *count = static_cast<UINT>(records->size());
    return array;
  });
}

}  // namespace

BOOL GetSelectedW(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRW* address, DWORD flags, LPCWSTR initialAddress,
                  int* errorOut) noexcept {
  return RunCall<BOOL>(parent, errorOut, [&](int& error) {
    // Copied inside the guarded work, so running out of memory here also becomes an error number.
    const std::u16string initial = initialAddress ? initialAddress : u"";
    bool selected = false;
    // A cancelled dialog leaves the caller's record untouched. When there is just no stored
    // choice, a zeroed record is written and the result is FALSE without an error.
    const std::optional<CMfpAddr> chosen = Selected(app, parent, address != nullptr, flags, initial, error, selected);
    if (!chosen) return FALSE;
    *address = *chosen;
    return selected ? TRUE : FALSE;
  });
}

BOOL GetSelectedA(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRA* address, DWORD flags, LPCSTR initialAddress,
                  int* errorOut) noexcept {
  return RunCall<BOOL>(parent, errorOut, [&](int& error) {
    const std::u16string initial = initialAddress ? platform::AnsiToWide(initialAddress) : u"";
    bool selected = false;
    const std::optional<CMfpAddr> chosen = Selected(app, parent, address != nullptr, flags, initial, error, selected);
    // Unlike the wide form, this one writes the record only when there is a choice.
    if (!chosen || !selected) return FALSE;
    *address = ToAnsiRecord(*chosen);
    return TRUE;
  });
}

tagFHAMFPADDRW* GetDetectedW(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* error,
                             std::optional<int> sendPort) noexcept {
  return DetectedArray<tagFHAMFPADDRW>(app, parent, flags, count, error, sendPort,
                                       [](const CMfpAddr& a) { return static_cast<tagFHAMFPADDRW>(a); });
}

tagFHAMFPADDRA* GetDetectedA(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* error,
                             std::optional<int> sendPort) noexcept {
  return DetectedArray<tagFHAMFPADDRA>(app, parent, flags, count, error, sendPort,
                                       [](const CMfpAddr& a) { return ToAnsiRecord(a); });
}

// Accepts null, as free does. It takes any record type because the records need no destructor.
void FreeAddresses(void* addresses) noexcept { std::free(addresses); }

}  // namespace findhawk_calls
