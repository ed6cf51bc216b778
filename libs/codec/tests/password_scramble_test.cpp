// The password scramble with the settings file the build puts beside the library.
#include <gtest/gtest.h>

#include <string>

#include "codec_output.h"
#include "platform/ascii.h"
#include "tavcodec/tavcodec.h"

namespace {

using namespace std::string_literals;

using NarrowScramble = int (*)(const char*, DWORD, const char*, DWORD, char**, DWORD*);
using WideScramble = int (*)(const WCHAR*, DWORD, const WCHAR*, DWORD, WCHAR**, DWORD*);

// A refusal and an empty password both leave text empty; handedOver tells them apart.
struct Result {
  int code;
  std::string text;
  bool handedOver;
};

// The function pointer's type picks this overload or the wide one. The text is copied into the
// result before the output object frees the block on return.
Result Call(NarrowScramble f, const std::string& text, const std::string& key) {
  NarrowOutput out;
  const int code = f(text.data(), static_cast<DWORD>(text.size()), key.data(), static_cast<DWORD>(key.size()),
                     &out.data, &out.length);
  if (!out.handedOver()) return {code, "", false};
  EXPECT_EQ(out.terminator(), '\0');
  return {code, out.text(), true};
}

struct WideResult {
  int code;
  std::u16string text;
  bool handedOver;
};

WideResult Call(WideScramble f, const std::u16string& text, const std::u16string& key) {
  WideOutput out;
  const int code = f(text.data(), static_cast<DWORD>(text.size()), key.data(), static_cast<DWORD>(key.size()),
                     &out.data, &out.length);
  if (!out.handedOver()) return {code, u"", false};
  EXPECT_EQ(out.terminator(), u'\0');
  return {code, out.text(), true};
}

// For calls that must succeed: a failure is recorded and the test goes on with an empty text.
std::string Scramble(NarrowScramble f, const std::string& password, const std::string& key) {
  const Result r = Call(f, password, key);
  EXPECT_EQ(r.code, QELCODEC_SUCCESS);
  return r.text;
}

// Turns each char into one unit, which is right for ASCII only: where char is signed, 0xE9 would
// become 0xFFE9.
std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// One scramble family: encrypt and decrypt of the same key form, both forms of text.
struct Family {
  // Shown in failure messages to tell which family failed.
  const char* name;
  NarrowScramble encrypt, decrypt;
  WideScramble encryptW, decryptW;
};

// Each row must keep the four functions of one key form together, because the tests undo the
// encrypt of a row with its decrypt.
const Family kFamilies[] = {
    {"date", QelPasswordEncryptWithDateA, QelPasswordDecryptWithDateA, QelPasswordEncryptWithDateW,
     QelPasswordDecryptWithDateW},
    {"string", QelPasswordEncryptWithStringA, QelPasswordDecryptWithStringA, QelPasswordEncryptWithStringW,
     QelPasswordDecryptWithStringW},
};

const std::string kKey = "30142025071559";

}  // namespace

// Pins the key derivation and the default settings: these texts are what the device expects and
// what stored passwords hold.
TEST(PasswordScramble, KnownAnswers) {
  // Passwords of 3, 6 and 0 characters all give 64 digits, that is 32 bytes, so the text does not
  // show the password's length.
  EXPECT_EQ(Scramble(QelPasswordEncryptWithDateA, "abc", "30142025071559"),
            "ECB074246A7A84B66A5E1BD176A9FB60BBE421125C4CB2805C682DE7409FCD56");
  EXPECT_EQ(Scramble(QelPasswordEncryptWithStringA, "secret", "alice"),
            "64E5D842699844EC2DF959D5F28EFB234BDCE76C50B018B071A50589AED2A77F");
  // An empty password with an empty key is valid input and has a fixed text too.
  EXPECT_EQ(Scramble(QelPasswordEncryptWithDateA, "", ""),
            "6E43B619AF64709D9EBE9B776DA2149C5875802F995246ABA888AD415B9422AA");
}

TEST(PasswordScramble, RoundTripsInEveryFamily) {
  for (const Family& f : kFamilies) {
    // Covers the limits: no characters, exactly 32, and 0x7F, the highest ASCII value.
    for (const std::string& password : {""s, "abc"s, "P@ss w0rd~"s, std::string(32, 'z'), "a\x7F"s}) {
      const std::string scrambled = Scramble(f.encrypt, password, kKey);
      EXPECT_EQ(scrambled.size(), 64u);
      EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      const Result back = Call(f.decrypt, scrambled, kKey);
      EXPECT_EQ(back.code, QELCODEC_SUCCESS) << f.name;
      EXPECT_TRUE(back.handedOver);  // an empty password too comes back as a text
      EXPECT_EQ(back.text, password) << f.name;
    }
  }
}

TEST(PasswordScramble, KeyFormsAndKeysGiveDifferentTexts) {
  const std::string date = Scramble(QelPasswordEncryptWithDateA, "abc", kKey);
  // The same password and key text must differ between the two key forms, so a text has to be
  // unscrambled with the form that made it.
  EXPECT_NE(date, Scramble(QelPasswordEncryptWithStringA, "abc", kKey));
  EXPECT_NE(date, Scramble(QelPasswordEncryptWithDateA, "abc", "30142025071600"));
  // Another key text gives another password (or a refusal), never the right one.
  const Result other = Call(QelPasswordDecryptWithDateA, date, "30142025071600");
  EXPECT_NE(other.text, "abc");
}

TEST(PasswordScramble, RefusesPasswordsItCannotScramble) {
  const std::string tooLong(33, 'a');
  const std::string notAscii = "caf\xE9";
  // The validity check tells the two reasons apart, while the encrypt exports below answer both
  // with the one code for an invalid password.
  EXPECT_EQ(QelIsValidPasswordA(tooLong.data(), 33), QELCODEC_ERROR_PASSWORD_TOO_LONG);
  EXPECT_EQ(QelIsValidPasswordA(notAscii.data(), 4), QELCODEC_ERROR_PASSWORD_NOT_ASCII);
  EXPECT_EQ(QelIsValidPasswordA("", 0), QELCODEC_SUCCESS);
  // The length decides where the password ends: a zero byte inside it counts as ASCII and is
  // accepted.
  EXPECT_EQ(QelIsValidPasswordA("a\0b", 3), QELCODEC_SUCCESS);
  EXPECT_EQ(QelIsValidPasswordW(u"caf\u00E9", 4), QELCODEC_ERROR_PASSWORD_NOT_ASCII);
  // The widened temporary lives until the end of the full expression, so its data stays valid
  // during the call.
  EXPECT_EQ(QelIsValidPasswordW(Widen(tooLong).data(), 33), QELCODEC_ERROR_PASSWORD_TOO_LONG);
  EXPECT_EQ(QelIsValidPasswordW(Widen(std::string(32, 'a')).data(), 32), QELCODEC_SUCCESS);
  for (const Family& f : kFamilies) {
    for (const std::string& password : {tooLong, notAscii}) {
      const Result r = Call(f.encrypt, password, kKey);
      EXPECT_EQ(r.code, QELCODEC_ERROR_INVALID_PASSWORD) << f.name;
      EXPECT_FALSE(r.handedOver);
    }
    // Written as a wide literal because Widen is meant for ASCII alone.
    const WideResult w = Call(f.encryptW, u"caf\u00E9", Widen(kKey));
    EXPECT_EQ(w.code, QELCODEC_ERROR_INVALID_PASSWORD);
    EXPECT_FALSE(w.handedOver);
  }
}

TEST(PasswordScramble, RefusesScrambledTextsItCannotRead) {
  const std::string good = Scramble(QelPasswordEncryptWithDateA, "abc", kKey);
  // Refused are: no digits, an odd count (1 and 63), more than 64 digits, and any character that
  // is not a hex digit. Blanks and signs, which number parsers often skip or accept, count as
  // such, and one bad digit in the last pair spoils 31 good pairs.
  for (const std::string& bad : {""s, "A"s, good.substr(0, 63), good + "00", "zz"s, "0g"s, " 1"s, "+1"s, "1 "s, "-1"s,
                                 good.substr(0, 62) + "x0", "\0\0"s}) {
    for (const Family& f : kFamilies) {
      const Result r = Call(f.decrypt, bad, kKey);
      EXPECT_EQ(r.code, QELCODEC_ERROR_INVALID_PASSWORD) << f.name << " " << bad;
      EXPECT_FALSE(r.handedOver);
      const WideResult w = Call(f.decryptW, Widen(bad), Widen(kKey));
      EXPECT_EQ(w.code, QELCODEC_ERROR_INVALID_PASSWORD) << f.name << " " << bad;
    }
  }
  // A unit outside ASCII in the wide form never reads as a digit.
  EXPECT_EQ(Call(QelPasswordDecryptWithDateW, u"\uFF10\uFF10", Widen(kKey)).code, QELCODEC_ERROR_INVALID_PASSWORD);
}

// A text whose unscrambled bytes reach 0x80 is refused, as is any password the scramble refuses.
TEST(PasswordScramble, RefusesUnscrambledBytesOutsideAscii) {
  std::string scrambled = Scramble(QelPasswordEncryptWithDateA, "abc", kKey);
  // The second string lists each digit with its top bit flipped, at that digit's index in the
  // first: "E" (14) finds "6", and "3" finds "B". This takes the first unscrambled byte, "a", out
  // of the ASCII range.
  scrambled[0] = "89ABCDEF01234567"[std::string("0123456789ABCDEF").find(scrambled[0])];  // flip bit 7
  const Result r = Call(QelPasswordDecryptWithDateA, scrambled, kKey);
  EXPECT_EQ(r.code, QELCODEC_ERROR_INVALID_PASSWORD);
  EXPECT_FALSE(r.handedOver);
}

TEST(PasswordScramble, ShortTextsAndDigitCase) {
  const std::string scrambled = Scramble(QelPasswordEncryptWithStringA, "abc", kKey);
  // Two digits carry one character, and a cut text can be read by itself: 2 digits give "a", 4
  // give "ab".
  EXPECT_EQ(Call(QelPasswordDecryptWithStringA, scrambled.substr(0, 2), kKey).text, "a");
  EXPECT_EQ(Call(QelPasswordDecryptWithStringA, scrambled.substr(0, 4), kKey).text, "ab");
  // Two digits that unscramble to a zero byte give the empty password.
  const std::string empty = Scramble(QelPasswordEncryptWithStringA, "", kKey);
  // The scrambled empty password supplies such a pair: its first two digits stand for a zero byte.
  const Result none = Call(QelPasswordDecryptWithStringA, empty.substr(0, 2), kKey);
  // The code has to be checked as well, since a refusal would also leave the text empty.
  EXPECT_EQ(none.code, QELCODEC_SUCCESS);
  EXPECT_EQ(none.text, "");
  // Lower-case digits read; the output is upper-case.
  EXPECT_EQ(Call(QelPasswordDecryptWithStringA, platform::AsciiToLower(scrambled), kKey).text, "abc");
  EXPECT_EQ(scrambled.find_first_of("abcdef"), std::string::npos);
}

TEST(PasswordScramble, WideFormsEqualNarrowForms) {
  for (const Family& f : kFamilies) {
    const std::string scrambled = Scramble(f.encrypt, "Pa55word", kKey);
    const WideResult w = Call(f.encryptW, u"Pa55word", Widen(kKey));
    EXPECT_EQ(w.code, QELCODEC_SUCCESS);
    // The scrambled text is plain hex digits, so widening the narrow result gives exactly what the
    // wide form must return.
    EXPECT_EQ(w.text, Widen(scrambled));
    const WideResult back = Call(f.decryptW, w.text, Widen(kKey));
    EXPECT_EQ(back.code, QELCODEC_SUCCESS);
    EXPECT_EQ(back.text, u"Pa55word");
    // The empty password comes back as an empty text with its terminator.
    const WideResult empty = Call(f.decryptW, Call(f.encryptW, u"", u"").text, u"");
    // Password and key are both empty here, and the result must still be a block of its own rather
    // than a refusal.
    EXPECT_EQ(empty.code, QELCODEC_SUCCESS);
    EXPECT_TRUE(empty.handedOver);
    EXPECT_EQ(empty.text, u"");
    // A key text outside ASCII is hashed as UTF-8.
    EXPECT_EQ(Call(f.encryptW, u"abc", u"J\u00FCrgen \u3042").text,
              Widen(Scramble(f.encrypt, "abc", "J\xC3\xBCrgen \xE3\x81\x82")));
  }
}
