#pragma once

// Text numbers of the library. The texts come from the library's .lrc file, else from the
// string table compiled into it.
#include <string>

#include "platform/types.h"

// The ids live in the library's namespace, so that two libraries' ids never meet in one program.
namespace findhawk::resources {

inline constexpr UINT IDS_APP_NAME = 6000;
inline constexpr UINT IDS_FINDHAWK_TITLE = 6001;
inline constexpr UINT IDS_OK = 6008;
inline constexpr UINT IDS_CANCEL = 6009;
inline constexpr UINT IDS_REFRESH = 6010;
inline constexpr UINT IDS_ADDRESS_LABEL = 6011;
inline constexpr UINT IDS_DETECTED_LABEL = 6013;
inline constexpr UINT IDS_PORT_GROUP = 6015;
inline constexpr UINT IDS_CHANGE_PORT = 6016;
inline constexpr UINT IDS_SEARCHING = 6019;
inline constexpr UINT IDS_COLUMN_ADDRESS = 6040;
inline constexpr UINT IDS_COLUMN_NAME = 6041;
inline constexpr UINT IDS_ERROR_COMMUNICATION = 6050;
inline constexpr UINT IDS_ERROR_PROCESS = 6051;
inline constexpr UINT IDS_ERROR_MEMORY = 6052;

}  // namespace findhawk::resources

// Text `id` of the module this code is linked into.
std::u16string FindhawkText(UINT id);
