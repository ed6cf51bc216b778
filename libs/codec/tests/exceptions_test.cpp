// The library's exceptions and how the export boundary turns them into result codes.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <type_traits>

#include "exceptions.h"
#include "export_guard.h"

namespace {

// Throws an E built from the arguments inside RunGuarded and returns the code it is turned into,
// so each expectation below names just the exception type.
template <class E, class... Args>
int ResultOf(Args&&... args) {
  // The return type is spelled out because a body that only throws would be deduced as void.
  return qelcodec::RunGuarded([&]() -> int { throw E(std::forward<Args>(args)...); });
}

}  // namespace

TEST(CodecExceptions, DescriptionNamesModuleLineAndMessage) {
  // what() is built as module(line):qelcodec exception:message, here from "PasswordCodec", 123 and
  // the type's own text.
  const qelcodec::InvalidPassword invalid("PasswordCodec", 123);
  EXPECT_STREQ(invalid.what(), "PasswordCodec(123):qelcodec exception:password is invalid.");
  const qelcodec::MD5EncryptFailure encrypt("MD5Codec", 7);
  EXPECT_STREQ(encrypt.what(), "MD5Codec(7):qelcodec exception:CryptEncrypt failed.");
  EXPECT_EQ(encrypt.message(), "CryptEncrypt failed.");
  EXPECT_EQ(encrypt.module(), "MD5Codec");
  EXPECT_EQ(encrypt.line(), 7u);
  // Read through the base reference, what() must still give the full description, so a handler
  // that knows just the standard type loses nothing.
  const std::domain_error& root = encrypt;  // the hierarchy's root is the standard domain error
  EXPECT_STREQ(root.what(), encrypt.what());
}

TEST(CodecExceptions, EveryCryptographyFailureHasItsMessage) {
  using namespace qelcodec;
  // Checked at compile time: a change to the hierarchy breaks the build rather than a test run.
  static_assert(std::is_base_of_v<Exception, MD5Exception> && std::is_base_of_v<Exception, InvalidPassword>);
  static_assert(std::is_base_of_v<MD5Exception, MD5AcquireContextFailure> &&
                std::is_base_of_v<MD5Exception, MD5DecryptFailure>);
  // message() is the bare text, without the module and line that what() puts before it.
  EXPECT_EQ(MD5AcquireContextFailure("MD5", 1).message(), "CryptAcquireContext failed.");
  EXPECT_EQ(MD5CreateHashFailure("MD5", 1).message(), "CryptCreateHash failed.");
  EXPECT_EQ(MD5HashDataFailure("MD5", 1).message(), "CryptHashData failed.");
  EXPECT_EQ(MD5GetHashFailure("MD5", 1).message(), "CryptGetHashParam failed.");
  EXPECT_EQ(MD5CreateKeyFailure("MD5", 1).message(), "CryptCreateKey failed.");
  EXPECT_EQ(MD5EncryptFailure("MD5", 1).message(), "CryptEncrypt failed.");
  EXPECT_EQ(MD5DecryptFailure("MD5", 1).message(), "CryptDecrypt failed.");
}

// A failing cryptography call gives 100, lack of memory 1 (also where the provider reports it),
// a refused password 30, anything else 999.
TEST(CodecExceptions, GuardMapsToResultCodes) {
  EXPECT_EQ(qelcodec::RunGuarded([] { return 0; }), QELCODEC_SUCCESS);
  EXPECT_EQ(ResultOf<qelcodec::InvalidPassword>("PasswordCodec", 1u), QELCODEC_ERROR_INVALID_PASSWORD);
  // Two different cryptography failures share one code, so a caller cannot tell from it which step
  // failed.
  EXPECT_EQ(ResultOf<qelcodec::MD5HashDataFailure>("MD5", 1u), QELCODEC_ERROR_MD5_CRYPT_FAILURE);
  EXPECT_EQ(ResultOf<qelcodec::MD5DecryptFailure>("MD5Codec", 1u), QELCODEC_ERROR_MD5_CRYPT_FAILURE);
  EXPECT_EQ(ResultOf<std::bad_alloc>(), QELCODEC_ERROR_ALLOCATE_FAILURE);
  // A settings failure has no code of its own and ends in the same 999 as a foreign
  // std::runtime_error.
  EXPECT_EQ(ResultOf<qelcodec::ScrambleSettingsFailure>("x", "ScrambleSettings", 1u), QELCODEC_ERROR);
  EXPECT_EQ(ResultOf<std::runtime_error>("refused"), QELCODEC_ERROR);
  // An int is no std::exception, so this passes only if the guard also catches types outside that
  // hierarchy.
  EXPECT_EQ(qelcodec::RunGuarded([]() -> int { throw 5; }), QELCODEC_ERROR);
}
