#include "findhawk_calls.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "findhawk_dlg.h"
#include "findhawk_error.h"
#include "findhawk_exceptions.h"
#include "findhawk_log.h"
#include "platform/gui_thread.h"
#include "platform/text.h"
#include "record_convert.h"

namespace findhawk_calls {
namespace {

constexpr const char* kModule = "FindhawkDLL";

QWidget* ParentWidget(HWND parent) { return static_cast<QWidget*>(parent); }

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
  return chosen.value_or(false);
}

// The body of both Selected forms: the stored choice (zeroed, `selected` false, when there is
// none), or nothing with `error` set.
std::optional<CMfpAddr> Selected(CFindhawkDLLApp& app, HWND parent, bool haveRecord, DWORD flags,
                                 const std::u16string& initialAddress, int& error, bool& selected) {
  try {
    if (!haveRecord) {
      findhawk_log::ProcessError(kModule, __LINE__);
      throw ProcessException("no record");
    }
    app.Initialize();
    if (!(flags & FHA_SELECT_NO_DIALOG) && !ChooseInDialog(app, parent, flags, initialAddress)) {
      error = FHA_ERROR_CANCELLED;
      return std::nullopt;
    }
    error = FHA_ERROR_NONE;
    const std::optional<CMfpAddr> choice = app.Profile().GetSelected();
    selected = choice.has_value();
    return choice.value_or(CMfpAddr());
  } catch (...) {
    error = findhawk_log::FailureToError(kModule, __LINE__);
    return std::nullopt;
  }
}

// The body of every Detected form: the devices, or nothing with `error` set.
std::optional<std::vector<CMfpAddr>> Detected(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count,
                                              std::optional<int> sendPort, int& error) {
  try {
    if (!count) {
      findhawk_log::ProcessError(kModule, __LINE__);
      throw ProcessException("no count");
    }
    *count = 0;
    app.Initialize();
    FindhawkSettings& settings = app.Settings();
    if (sendPort) settings.SendPort = static_cast<WORD>(*sendPort);
    if (!(flags & FHA_DETECT_NO_SEARCH)) {
      error = app.Search(ParentWidget(parent), settings.SendPort, settings.ReceiveTimeout);
      if (error != FHA_ERROR_NONE) return std::nullopt;
    }
    error = FHA_ERROR_NONE;
    return app.Profile().ReadResults();
  } catch (...) {
    error = findhawk_log::FailureToError(kModule, __LINE__);
    return std::nullopt;
  }
}

// A copy of `records` on this library's heap, converted by `convert`.
template <class Record, class Convert>
Record* HandOut(const std::vector<CMfpAddr>& records, Convert convert) {
  auto* array = static_cast<Record*>(std::calloc(records.size(), sizeof(Record)));
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < records.size(); ++i) array[i] = convert(records[i]);
  return array;
}

template <class Record, class Convert>
Record* DetectedArray(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* errorOut,
                      std::optional<int> sendPort, Convert convert) noexcept {
  int error = FHA_ERROR_NONE;
  Record* array = nullptr;
  const std::optional<std::vector<CMfpAddr>> records = Detected(app, parent, flags, count, sendPort, error);
  if (records && !records->empty()) {
    try {
      array = HandOut<Record>(*records, convert);
      *count = static_cast<UINT>(records->size());
    } catch (...) {
      error = findhawk_log::FailureToError(kModule, __LINE__);
    }
  }
  Finish(parent, error, errorOut);
  return array;
}

}  // namespace

BOOL GetSelectedW(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRW* address, DWORD flags, LPCWSTR initialAddress,
                  int* errorOut) noexcept {
  int error = FHA_ERROR_NONE;
  BOOL answer = FALSE;
  try {
    const std::u16string initial = initialAddress ? initialAddress : u"";
    bool selected = false;
    if (const std::optional<CMfpAddr> chosen =
            Selected(app, parent, address != nullptr, flags, initial, error, selected)) {
      *address = *chosen;
      answer = selected ? TRUE : FALSE;
    }
  } catch (...) {
    error = findhawk_log::FailureToError(kModule, __LINE__);
  }
  Finish(parent, error, errorOut);
  return answer;
}

BOOL GetSelectedA(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRA* address, DWORD flags, LPCSTR initialAddress,
                  int* errorOut) noexcept {
  int error = FHA_ERROR_NONE;
  BOOL answer = FALSE;
  try {
    const std::u16string initial = initialAddress ? platform::AnsiToWide(initialAddress) : u"";
    bool selected = false;
    if (const std::optional<CMfpAddr> chosen =
            Selected(app, parent, address != nullptr, flags, initial, error, selected)) {
      answer = selected ? TRUE : FALSE;
      if (answer) *address = ToAnsiRecord(*chosen);
    }
  } catch (...) {
    error = findhawk_log::FailureToError(kModule, __LINE__);
  }
  Finish(parent, error, errorOut);
  return answer;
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

void FreeAddresses(void* addresses) noexcept { std::free(addresses); }

}  // namespace findhawk_calls
