// The six conversions between the ANSI code page, UTF-8 and UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "codec_output.h"
#include "platform/text.h"
#include "tavcodec/tavcodec.h"

namespace {

using namespace std::string_literals;

// The shape the six exports share: input, its length in units of In, and two out parameters.
// Convert deduces In from the export and from the string, so callers pass a std::basic_string (the
// ""s literals), not a bare literal.
template <class In, class Out>
using Conversion = int (*)(const In*, DWORD, Out**, DWORD*);

template <class In, class Out>
std::basic_string<Out> Convert(Conversion<In, Out> convert, const std::basic_string<In>& input) {
  CodecOutput<Out> out;
  // size() counts units, so a wide input is measured in UTF-16 units, not bytes.
  EXPECT_EQ(convert(input.data(), static_cast<DWORD>(input.size()), &out.data, &out.length), QELCODEC_SUCCESS);
  // With nothing handed over, data still points at the one-unit marker and length may still be
  // 0xDEADBEEF, so neither terminator() nor text() may be used.
  if (!out.handedOver()) return {};
  EXPECT_EQ(out.terminator(), Out{0});
  return out.text();
}

class CodePageConversion : public ::testing::Test {
 protected:
  // The page stays set after the test, so TearDown puts UTF-8 back; AnsiAsUtf8 relies on that page
  // without setting it.
  void UseAnsiCodePage(UINT codePage) { ASSERT_TRUE(platform::SetAnsiCodePage(codePage)); }
  void TearDown() override { platform::SetAnsiCodePage(CP_UTF8); }
};

}  // namespace

TEST_F(CodePageConversion, Utf8AndUtf16) {
  // Characters of one, two, three and four bytes: 1 + 2 + 1 + 3 + 1 + 4 = 12 bytes, which become 7
  // units because only the last character needs two.
  const std::string utf8 = "h\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80";  // "hé あ 😀"
  const std::u16string utf16 = u"h\u00E9 \u3042 \U0001F600";
  EXPECT_EQ(Convert(QelUTF8ToWCS, utf8), utf16);
  EXPECT_EQ(Convert(QelUTF8ToWCS, utf8).size(), 7u);  // units, with a surrogate pair
  EXPECT_EQ(Convert(QelWCSToUTF8, utf16), utf8);
}

// The default ANSI code page is UTF-8: the MBCS forms are the UTF-8 forms.
TEST_F(CodePageConversion, AnsiAsUtf8) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe" would be
  // read as one escape.
  const std::string text =
      "gr\xC3\xBC\xC3\x9F"
      "e";
  EXPECT_EQ(Convert(QelMBCSToWCS, text), u"gr\u00FC\u00DFe");
  EXPECT_EQ(Convert(QelWCSToMBCS, std::u16string(u"gr\u00FC\u00DFe")), text);
  EXPECT_EQ(Convert(QelMBCSToUTF8, text), text);
  EXPECT_EQ(Convert(QelUTF8ToMBCS, text), text);
}

TEST_F(CodePageConversion, Windows1252) {
  UseAnsiCodePage(1252);
  // Byte 0x80 is the euro sign in this page, U+20AC, so the bytes are mapped through the page and
  // not merely widened.
  EXPECT_EQ(Convert(QelMBCSToWCS, "\xE9t\xE9\x80"s), u"\u00E9t\u00E9\u20AC");
  EXPECT_EQ(Convert(QelMBCSToWCS, "\xE9t\xE9"s).size(), 3u);
  // Four bytes grow to eight (2 + 1 + 2 + 3), so the output can be longer than the input.
  EXPECT_EQ(Convert(QelMBCSToUTF8, "\xE9t\xE9\x80"s), "\xC3\xA9t\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Convert(QelUTF8ToMBCS, "\xE2\x82\xAC\xC3\xA9"s), "\x80\xE9");
  // A character the page lacks becomes the default character.
  EXPECT_EQ(Convert(QelWCSToMBCS, std::u16string(u"a\u3042b")), "a?b");
  // The three bytes are one character, so a single "?" comes out: replacement goes by character,
  // not by byte.
  EXPECT_EQ(Convert(QelUTF8ToMBCS, "\xE3\x81\x82"s), "?");
}

TEST_F(CodePageConversion, ShiftJis) {
  UseAnsiCodePage(932);
  // Five bytes give three units: 82 A0 and 93 FA are pairs of lead and trail byte, "A" stands
  // alone. The literal is split before "A" because that is a hex digit too.
  EXPECT_EQ(Convert(QelMBCSToWCS,
                    "\x82\xA0"
                    "A\x93\xFA"s),
            u"\u3042A\u65E5");
  EXPECT_EQ(Convert(QelMBCSToWCS,
                    "\x82\xA0"
                    "A"s)
                .size(),
            2u);  // units, not bytes
  EXPECT_EQ(Convert(QelWCSToMBCS, std::u16string(u"\u3042A\u65E5")),
            "\x82\xA0"
            "A\x93\xFA");
  EXPECT_EQ(Convert(QelUTF8ToMBCS, "\xE3\x81\x82"s), "\x82\xA0");
  EXPECT_EQ(Convert(QelMBCSToUTF8, "\x82\xA0"s), "\xE3\x81\x82");
}

// Malformed input is converted as the converter does it, with replacement characters.
TEST_F(CodePageConversion, MalformedInputIsReplacedNotRefused) {
  // C3 announces a two-byte character, but the input ends there; the cut sequence becomes one
  // U+FFFD.
  EXPECT_EQ(Convert(QelUTF8ToWCS, "a\xC3"s), u"a\uFFFD");
  // ED A0 80 would be the surrogate U+D800, which UTF-8 does not allow. Just the first unit is
  // compared, so the number of replacement characters is left open.
  EXPECT_EQ(Convert(QelUTF8ToWCS, "\xED\xA0\x80"s).substr(0, 1), u"\uFFFD");
  // A high surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(Convert(QelWCSToUTF8, std::u16string(u"a") + char16_t(0xD800)), "a\xEF\xBF\xBD");
  // The ANSI page is UTF-8 here, so it can hold U+FFFD and the result is EF BF BD, not the "?"
  // that page 1252 gives.
  EXPECT_EQ(Convert(QelUTF8ToMBCS, "\xFF"s), "\xEF\xBF\xBD");
}

TEST_F(CodePageConversion, EmptyInputHandsOverNothing) {
  // The outputs are shared by the calls: a pointer still at its marker after the last one shows
  // that none of them handed over a block.
  NarrowOutput narrow;
  WideOutput wide;
  EXPECT_EQ(QelWCSToMBCS(u"", 0, &narrow.data, &narrow.length), QELCODEC_SUCCESS);
  EXPECT_EQ(QelWCSToUTF8(u"", 0, &narrow.data, &narrow.length), QELCODEC_SUCCESS);
  EXPECT_EQ(QelMBCSToUTF8("", 0, &narrow.data, &narrow.length), QELCODEC_SUCCESS);
  EXPECT_EQ(QelUTF8ToMBCS("", 0, &narrow.data, &narrow.length), QELCODEC_SUCCESS);
  EXPECT_EQ(QelMBCSToWCS("", 0, &wide.data, &wide.length), QELCODEC_SUCCESS);
  EXPECT_EQ(QelUTF8ToWCS("", 0, &wide.data, &wide.length), QELCODEC_SUCCESS);
  EXPECT_FALSE(narrow.handedOver());
  EXPECT_FALSE(wide.handedOver());
  EXPECT_EQ(narrow.length, 0u);
  EXPECT_EQ(wide.length, 0u);
}

// An input longer than the converter takes is refused (999) before a byte of it is read.
TEST_F(CodePageConversion, InputBeyondTheConverterIsRefused) {
  const char narrowInput[] = "abc";
  const WCHAR wideInput[] = u"abc";
  // One more than the largest signed 32-bit value. The arrays hold four units each, so a
  // conversion that trusted this length would read far past them.
  const DWORD huge = 0x80000000u;
  NarrowOutput narrow;
  WideOutput wide;
  EXPECT_EQ(QelMBCSToWCS(narrowInput, huge, &wide.data, &wide.length), QELCODEC_ERROR);
  EXPECT_EQ(QelUTF8ToWCS(narrowInput, huge, &wide.data, &wide.length), QELCODEC_ERROR);
  EXPECT_EQ(QelMBCSToUTF8(narrowInput, huge, &narrow.data, &narrow.length), QELCODEC_ERROR);
  EXPECT_EQ(QelUTF8ToMBCS(narrowInput, huge, &narrow.data, &narrow.length), QELCODEC_ERROR);
  EXPECT_EQ(QelWCSToMBCS(wideInput, huge, &narrow.data, &narrow.length), QELCODEC_ERROR);
  EXPECT_EQ(QelWCSToUTF8(wideInput, huge, &narrow.data, &narrow.length), QELCODEC_ERROR);
  EXPECT_FALSE(narrow.handedOver());
  EXPECT_FALSE(wide.handedOver());
  EXPECT_EQ(narrow.length, 0u);
  EXPECT_EQ(wide.length, 0u);
}
