/*
 * Checks how a password scrambled with a time-based key is recovered from a request.
 * RequestDateKey turns the Date header into the key text, UnscramblePassword applies it, and
 * RequestPassword joins the two for a request and its PASSWORD element.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/request_password.h"
#include "tavcodec/tavcodec.h"

namespace devicesim {
namespace {

std::string Scrambled(const std::string& password, const std::string& key) {
  char* output = nullptr;
  DWORD length = 0;
  EXPECT_EQ(QelPasswordEncryptWithDateA(password.data(), static_cast<DWORD>(password.size()), key.data(),
                                        static_cast<DWORD>(key.size()), &output, &length),
            QELCODEC_SUCCESS);
  // The text is copied by its length before the codec's buffer is released, since output must not
  // be read after QelCodecFree.
  std::string text(output, length);
  QelCodecFree(output);
  return text;
}

TEST(RequestPasswordTest, TheDateHeaderGivesTheKeyText) {
  // The key holds second, hour, month, year, day and minute in that order: 34 01 04 2012 26 36.
  EXPECT_EQ(RequestDateKey("Thu, 26 Apr 2012 01:36:34 GMT"), "34010420122636");
  EXPECT_EQ(RequestDateKey("Sun, 01 Jan 2023 23:59:05 GMT"), "05230120230159");
  for (const char* bad :
       {"", "Thu, 26 Apr 2012 01:36:34 UTC", "Thu, 26 Avr 2012 01:36:34 GMT", "Thursday, 26 Apr 2012 01:36:34 GMT",
        "Thu, 26 Apr 2012 1:36:34 GMT", "Thu, 26 Apr 2012 25:36:34 GMT", "Thu, 2x Apr 2012 01:36:34 GMT"})
    EXPECT_FALSE(RequestDateKey(bad).has_value()) << bad;
}

TEST(RequestPasswordTest, OnlyTheKeyOfTheSameSecondUnscramblesThePassword) {
  const std::string scrambled = Scrambled("wonder1and", "34010420122636");
  EXPECT_EQ(UnscramblePassword(scrambled, "34010420122636"), "wonder1and");
  // A wrong key may give no result or some other text; value_or lets either pass.
  EXPECT_NE(UnscramblePassword(scrambled, "35010420122636").value_or(""), "wonder1and");
  EXPECT_FALSE(UnscramblePassword("wonder1and", "34010420122636").has_value()) << "not scrambled";

  Request request;
  request.headers.emplace_back("Date", "Thu, 26 Apr 2012 01:36:34 GMT");
  EXPECT_EQ(RequestPassword(request, Element("PASSWORD", scrambled)), "wonder1and");
  request.headers.clear();
  EXPECT_FALSE(RequestPassword(request, Element("PASSWORD", scrambled)).has_value()) << "no Date header";
}

}  // namespace
}  // namespace devicesim
