#pragma once

// The WinINet error numbers the library reports for failures of its HTTP stack, and the one
// table that maps libcurl's failures onto them.
#include <curl/curl.h>

namespace xwire {

inline constexpr int kInternetTimeout = 12002;
inline constexpr int kInternetInternalError = 12004;
inline constexpr int kInternetInvalidUrl = 12005;
inline constexpr int kInternetUnrecognizedScheme = 12006;
inline constexpr int kInternetNameNotResolved = 12007;
inline constexpr int kInternetOperationCancelled = 12017;
inline constexpr int kInternetIncorrectHandleState = 12019;
inline constexpr int kInternetCannotConnect = 12029;
inline constexpr int kInternetConnectionAborted = 12030;
inline constexpr int kInternetConnectionReset = 12031;
inline constexpr int kInternetCertDateInvalid = 12037;
inline constexpr int kInternetCertCnInvalid = 12038;
inline constexpr int kInternetInvalidCa = 12045;
inline constexpr int kHttpInvalidServerResponse = 12152;
inline constexpr int kHttpRedirectFailed = 12156;
inline constexpr int kInternetSecurityChannelError = 12157;
inline constexpr int kInternetProxyUnreachable = 12165;
inline constexpr int kInternetInvalidCert = 12169;
inline constexpr int kInternetCertRevoked = 12170;
inline constexpr int kInternetDecodingFailed = 12175;

// The WinINet number of a failed transfer. `verifyResult` is the certificate check's result
// (CURLINFO_SSL_VERIFYRESULT), which tells certificate failures apart.
int WinInetError(CURLcode code, long verifyResult);

}  // namespace xwire
