#pragma once

// Text numbers of the library. Texts come from the library's .lrc file, else from the string
// table compiled into it.
#include <string>

#include "platform/types.h"

// The ids live in the library's namespace, so that two libraries' ids never meet in one program.
namespace ugate::resources {

inline constexpr UINT IDS_OK = 1;
inline constexpr UINT IDS_CANCEL = 2;
inline constexpr UINT IDS_COMM_TITLE = 3000;
inline constexpr UINT IDS_SECURE = 3002;
inline constexpr UINT IDS_USER_MODE_TITLE = 3003;
inline constexpr UINT IDS_EDIT_MODE_TITLE = 3004;
inline constexpr UINT IDS_HTTP_PORT = 3005;
inline constexpr UINT IDS_HTTP_RANGE = 3006;
inline constexpr UINT IDS_HTTPS_PORT = 3007;
inline constexpr UINT IDS_HTTPS_RANGE = 3009;
inline constexpr UINT IDS_USER_NAME = 3010;
inline constexpr UINT IDS_PASSWORD = 3011;
inline constexpr UINT IDS_USER_ID = 3013;
inline constexpr UINT IDS_ERR_COMMUNICATION = 10010;
inline constexpr UINT IDS_ERR_IRRECOVERABLE = 10011;
inline constexpr UINT IDS_ERR_SYSTEM = 10012;
inline constexpr UINT IDS_ERR_ACCESS = 10013;  // %s: what cannot be read or loaded
inline constexpr UINT IDS_ASK_RECONNECT = 10014;
inline constexpr UINT IDS_ERR_AUTHENTICATION = 10015;
inline constexpr UINT IDS_ERR_NUMBER = 10016;  // %d: the error number
inline constexpr UINT IDS_ERR_NO_USERS = 10017;
inline constexpr UINT IDS_ERR_NOT_NETWORK = 10018;

}  // namespace ugate::resources

namespace ugate {

// Text `id`; the thread's last error is kept.
std::u16string Text(UINT id);
// Text `id` with its single %s replaced by `argument`.
std::u16string TextWith(UINT id, std::u16string_view argument);
// Text `id` with its single %d replaced by `number` (as a signed decimal).
std::u16string TextWithNumber(UINT id, DWORD number);

}  // namespace ugate
