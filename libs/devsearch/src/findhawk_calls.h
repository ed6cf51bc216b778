#pragma once

// The bodies of the exports, over one CFindhawkDLLApp. Each catches every failure, stores the
// error through `error` when given and shows its message.
#include <optional>

#include "findhawk_app.h"
#include "tavfhawk/tavfhawk.h"

namespace findhawk_calls {

BOOL GetSelectedW(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRW* address, DWORD flags, LPCWSTR initialAddress,
                  int* error) noexcept;
BOOL GetSelectedA(CFindhawkDLLApp& app, HWND parent, tagFHAMFPADDRA* address, DWORD flags, LPCSTR initialAddress,
                  int* error) noexcept;

// `sendPort`: the SpecifyPort forms' port; nothing for the plain forms.
tagFHAMFPADDRW* GetDetectedW(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* error,
                             std::optional<int> sendPort) noexcept;
tagFHAMFPADDRA* GetDetectedA(CFindhawkDLLApp& app, HWND parent, DWORD flags, UINT* count, int* error,
                             std::optional<int> sendPort) noexcept;

// Frees an array of either form.
void FreeAddresses(void* addresses) noexcept;

}  // namespace findhawk_calls
