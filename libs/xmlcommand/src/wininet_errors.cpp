/*
 * Translates a libcurl result into the WinINet number reported for it. The mapping loses detail,
 * since several libcurl codes share one number, and only a failed peer verification consults the
 * OpenSSL verify result as well.
 */
#include "wininet_errors.h"

#include <openssl/x509_vfy.h>

#include "xwire_error.h"

namespace xwire {
namespace {

// Called only after libcurl has refused the peer, so even X509_V_OK yields an error here. An
// expired certificate gives 12037, while a result not listed, such as an unknown issuer, falls to
// 12045.
int CertificateError(long verifyResult) {
  switch (verifyResult) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return kInternetCertDateInvalid;
    case X509_V_ERR_CERT_REVOKED:
      return kInternetCertRevoked;
    case X509_V_ERR_INVALID_PURPOSE:
      return kInternetInvalidCert;
    case X509_V_OK:
      return kInternetCertCnInvalid;  // the chain is good: the name is not
    default:
      return kInternetInvalidCa;
  }
}

}  // namespace

int WinInetError(CURLcode code, long verifyResult) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_OPERATION_TIMEDOUT:
      return kInternetTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
      return kInternetNameNotResolved;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kInternetProxyUnreachable;
    case CURLE_COULDNT_CONNECT:
      return kInternetCannotConnect;
    case CURLE_URL_MALFORMAT:
      return kInternetInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kInternetUnrecognizedScheme;
    case CURLE_ABORTED_BY_CALLBACK:
      return kInternetOperationCancelled;
    case CURLE_SEND_ERROR:
      return kInternetConnectionAborted;
    case CURLE_RECV_ERROR:
      return kInternetConnectionReset;
    // A body cut short counts as an aborted connection, 12030, the same as a failed send.
    case CURLE_PARTIAL_FILE:
      return kInternetConnectionAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return kHttpInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return kHttpRedirectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
      // The only case that reads verifyResult; for the other codes its value has no effect.
      return CertificateError(verifyResult);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
      return kInternetSecurityChannelError;
    case CURLE_BAD_CONTENT_ENCODING:
      return kInternetDecodingFailed;
    case CURLE_OUT_OF_MEMORY:
      return kErrorOutOfMemory;
    // Codes without an entry become 12004, so a failure never comes back as 0.
    default:
      return kInternetInternalError;
  }
}

}  // namespace xwire
