// The sheet entry: the sheet lives on the GUI thread, whichever thread asks.
#include "platform/compstui.h"
#include "platform/error.h"
#include "platform/export_guard.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"
#include "property_sheet.h"

SUITE_EXPORT LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                         LPDWORD pResult) {
  return platform::GuardExport(
      [&]() -> LONG {
        // Refused before a sheet exists, so there is no function to send DESTROY to.
        if (pfnPropSheetUI == nullptr) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return ERR_CPSUI_GETLASTERROR;
        }
        // The sheet is built, run and destroyed inside this call, so what the lambda captures by
        // reference outlives it.
        const auto answer = platform::gui::CallOnGuiThread([&] {
          compstui::PropertySheet sheet(platform::gui::LiveWidget(hWndOwner), pfnPropSheetUI, lParam);
          return sheet.Run(pResult);
        });
        // Tests whether there is an answer, not its value: CPSUI_CANCEL is 0 and still returned
        // here.
        if (answer) return *answer;
        SetLastError(ERROR_NOT_SUPPORTED);
        return ERR_CPSUI_GETLASTERROR;
      },
      platform::FailWith<LONG>(ERR_CPSUI_GETLASTERROR, ERROR_NOT_ENOUGH_MEMORY));
}
