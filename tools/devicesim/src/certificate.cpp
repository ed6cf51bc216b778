/*
 * Makes a self-signed P-256 certificate with its key and writes the certificate out as PEM.
 * Generate fills in the fields and signs last, because the signature covers everything set before
 * it. Failed OpenSSL calls become exceptions through Check; the key and certificate already sit in
 * smart pointers, so a throw frees them.
 */
#include "certificate.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace devicesim {
namespace {

constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("cannot make the HTTPS certificate: ") + what);
}

bool IsIpAddress(const std::string& address) {
  // Sized for the longer IPv6 form, so it serves both attempts; the parsed bytes themselves are
  // not used.
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, address.c_str(), buffer) == 1 || inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

void AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Subject and issuer are the same certificate, as it signs itself.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  Check(extension != nullptr, "extension");
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  // X509_add_ext stores a copy, so this one is freed either way, and before Check can throw.
  X509_EXTENSION_free(extension);
  Check(added, "extension");
}

void SetRandomSerial(X509* cert) {
  unsigned char bytes[16];
  Check(RAND_bytes(bytes, sizeof bytes) == 1, "serial");
  // A first byte of 0xFF becomes 0x7F, which keeps the number below 2^127, so its DER form needs
  // no extra leading zero byte.
  bytes[0] &= 0x7F;  // positive
  BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
  Check(number != nullptr, "serial");
  const bool set = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  Check(set, "serial");
}

}  // namespace

Certificate Certificate::Generate(const std::string& address) {
  Certificate made;
  made.key_.reset(EVP_EC_gen("P-256"));
  Check(made.key_ != nullptr, "key");
  made.cert_.reset(X509_new());
  X509* cert = made.cert_.get();
  Check(cert != nullptr, "certificate");
  // Versions count from zero: 2 means X.509 v3, which the extensions below need.
  Check(X509_set_version(cert, 2) == 1, "version");
  SetRandomSerial(cert);
  // Starts an hour in the past, so that a client whose clock runs a little behind still finds the
  // certificate valid.
  Check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "validity");
  Check(X509_gmtime_adj(X509_getm_notAfter(cert), kValiditySeconds) != nullptr, "validity");
  X509_NAME* name = X509_get_subject_name(cert);
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Device simulator"),
                                   -1, -1, 0) == 1,
        "name");
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(address.c_str()),
                                   -1, -1, 0) == 1,
        "name");
  // Copies the subject, so it has to come after both name entries are in.
  Check(X509_set_issuer_name(cert, name) == 1, "issuer");
  Check(X509_set_pubkey(cert, made.key_.get()) == 1, "public key");
  AddExtension(cert, NID_subject_alt_name, (IsIpAddress(address) ? "IP:" : "DNS:") + address + ",DNS:localhost");
  AddExtension(cert, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert, NID_ext_key_usage, "serverAuth");
  Check(X509_sign(cert, made.key_.get(), EVP_sha256()) > 0, "signature");
  return made;
}

std::string Certificate::Pem() const {
  BIO* memory = BIO_new(BIO_s_mem());
  Check(memory != nullptr, "PEM");
  const bool written = PEM_write_bio_X509(memory, cert_.get()) == 1;
  char* data = nullptr;
  const long size = BIO_get_mem_data(memory, &data);
  // `data` points into the BIO's own memory, so the text is copied before BIO_free.
  std::string pem = written && size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
  BIO_free(memory);
  Check(!pem.empty(), "PEM");
  return pem;
}

}  // namespace devicesim
