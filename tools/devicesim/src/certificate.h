#pragma once

// The HTTPS server's certificate: a self-signed one made in memory at start, for the address the
// simulator listens on (and "localhost"), so that a client can pin it.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace devicesim {

class Certificate {
 public:
  // Throws std::runtime_error when OpenSSL fails.
  static Certificate Generate(const std::string& address);

  X509* Cert() const { return cert_.get(); }
  EVP_PKEY* Key() const { return key_.get(); }
  std::string Pem() const;  // the certificate alone, PEM

 private:
  struct FreeCert {
    void operator()(X509* cert) const { X509_free(cert); }
  };
  struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::unique_ptr<X509, FreeCert> cert_;
  std::unique_ptr<EVP_PKEY, FreeKey> key_;
};

}  // namespace devicesim
