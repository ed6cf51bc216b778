/*
 * Sends one settings request to a running simulator over TLS and over plain HTTP and compares the
 * answers, then examines the server's certificate with OpenSSL. Call builds the request from a
 * URL, so the HTTP tests differ in the URL's scheme and in whether caFile is set. The fixture's
 * request log shows which requests got past the handshake.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <string>

#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::Send;

class DevicesimHttpsTest : public testing::SimulatorFixture {
 protected:
  HttpCall Call(const std::string& url) const {
    HttpCall call;
    call.url = url;
    call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
    return call;
  }
};

TEST_F(DevicesimHttpsTest, AnswersOverHttpsWithThePinnedCertificate) {
  HttpCall call = Call(HttpsUrl("/cgi-bin/GetMachineSettings.cgi"));
  call.caFile = CertificateFile().string();
  const auto secure = Send(call);
  ASSERT_EQ(secure.code, CURLE_OK) << curl_easy_strerror(secure.code);
  EXPECT_EQ(secure.status, 200);
  EXPECT_EQ(secure.body, Send(Call(HttpUrl("/cgi-bin/GetMachineSettings.cgi"))).body);
  ASSERT_EQ(Log().Size(), 2u);
  EXPECT_EQ(Log().Entries()[0].scheme, "https");
  EXPECT_EQ(Log().Entries()[1].scheme, "http");
}

TEST_F(DevicesimHttpsTest, ClientsThatDoNotTrustTheCertificateRefuseIt) {
  const auto reply = Send(Call(HttpsUrl("/cgi-bin/GetMachineSettings.cgi")));
  EXPECT_EQ(reply.code, CURLE_PEER_FAILED_VERIFICATION);
  // Verification fails inside the TLS handshake, before the client sends its request, so there is
  // nothing to log.
  EXPECT_EQ(Log().Size(), 0u);
}

TEST_F(DevicesimHttpsTest, CertificateNamesTheLoopbackAddressAndLocalhost) {
  const std::string pem = Sim().CertificatePem();
  // The BIO reads pem's bytes in place, so pem must outlive it; the parsed certificate does not
  // depend on the BIO.
  BIO* memory = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr);
  BIO_free(memory);
  ASSERT_NE(cert, nullptr);
  EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ca(cert), 0) << "a server certificate, not an authority";
  X509_free(cert);
}

}  // namespace
}  // namespace devicesim
