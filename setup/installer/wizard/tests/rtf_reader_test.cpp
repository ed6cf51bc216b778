// The licence's RTF reader: what it shows of real licence RTF, and what it refuses.
#include "rollout_ui/rtf_reader.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace rollout {
namespace {

// The document as "paragraph|paragraph", each run's text marked with its styles: *bold*,
// /italic/, _underline_.
std::string Shown(const RtfDocument& document) {
  std::string out;
  for (const RtfParagraph& paragraph : document.paragraphs) {
    // The address tells the first paragraph from the others, so an empty paragraph still gets its
    // separator: "first", "" and "third" give "first||third".
    if (&paragraph != &document.paragraphs.front()) out += "|";
    for (const RtfRun& run : paragraph.runs) {
      std::string text = platform::WideToUtf8(run.text);
      // The marks nest in a fixed order, underline innermost and bold outermost: an italic,
      // underlined "e" becomes "/_e_/", whatever order the RTF named the styles in.
      if (run.underline) text = "_" + text + "_";
      if (run.italic) text = "/" + text + "/";
      if (run.bold) text = "*" + text + "*";
      out += text;
    }
  }
  return out;
}

TEST(RtfReaderTest, ShowsTheBodyTextWithItsStyles) {
  const struct {
    const char* rtf;
    const char* shown;
  } cases[] = {
      // As word processors save a licence: tables, generator and info before the body.
      {R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}{\colortbl ;\red0\green0\blue0;})"
       R"({\*\generator Msftedit 5.41.21.2510;}{\info{\title Terms}}\viewkind4\uc1\pard\f0\fs20 )"
       R"({\b LICENSE AGREEMENT}\par Read this \i carefully\i0 .\par\ul Terms\ulnone  end.\par})",
       "*LICENSE AGREEMENT*|Read this /carefully/.|_Terms_ end."},
      {R"({\rtf1 a\b b\b0 c\plain d {\i\ul e} f})", "a*b*cd /_e_/ f"},
      {R"({\rtf1 first\par\par third})", "first||third"},
      {R"({\rtf1 one\line two\tab three})", "one\ntwo\tthree"},
      {R"({\rtf1 \\ \{ \} a\~b\emdash c})", "\\ { } a\u00A0b\u2014c"},
      {"{\\rtf1 split\r\nacross\\\r\nlines}", "splitacross|lines"},
      {R"({\rtf1 {\*\unknown hidden}shown{\pict 0102}})", "shown"},
      {R"({\rtf1 text} ignored after the end)", "text"},
  };
  // In the split-line case a bare line end vanishes, while one after a backslash ends the
  // paragraph, hence "splitacross|lines".
  for (const auto& c : cases) {
    const RtfReadResult read = ReadRtf(c.rtf);
    ASSERT_TRUE(read.ok) << c.rtf << ": " << read.error;
    EXPECT_EQ(Shown(read.document), c.shown) << c.rtf;
  }
}

TEST(RtfReaderTest, CharactersByCodePageAndUnicodeWithTheirFallbackSkipped) {
  const struct {
    const char* rtf;
    std::u16string text;
  } cases[] = {
      {R"({\rtf1\ansi Caf\'e9})", u"Caf\u00E9"},
      {R"({\rtf1\ansi\ansicpg1251 \'e9})", u"\u0439"},
      {R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83\'65})", u"\u3042\u30C6"},
      {R"({\rtf1 \u8364?5})", u"\u20AC5"},
      {R"({\rtf1\uc2 \u12354\'82\'a0!})", u"\u3042!"},
      {R"({\rtf1\uc0 \u12354 x})", u"\u3042x"},
      {R"({\rtf1 \u-3913?})", u"\uF0B7"},
      // A code page the system cannot convert falls back to Western European.
      {R"({\rtf1\ansicpg99999 \'e9})", u"\u00E9"},
  };
  for (const auto& c : cases) {
    const RtfReadResult read = ReadRtf(c.rtf);
    ASSERT_TRUE(read.ok) << c.rtf << ": " << read.error;
    // Must be an assertion that stops the test, because the loop below takes paragraph 0.
    ASSERT_EQ(read.document.paragraphs.size(), 1u) << c.rtf;
    // The runs are joined, so the test does not depend on how the reader divides the text into
    // runs.
    std::u16string text;
    for (const RtfRun& run : read.document.paragraphs[0].runs) text += run.text;
    EXPECT_EQ(text, c.text) << c.rtf;
  }
}

// Each limit is passed on purpose: 201 open groups against 128, 40 letters against 32, 11 digits
// against 10, and a document 8 bytes over kMaxRtfBytes, since the opening and closing around the
// filler are 7 and 1 bytes.
TEST(RtfReaderTest, RefusesMalformedInputWithAReason) {
  const struct {
    std::string rtf;
    const char* reason;
  } cases[] = {
      {"", "does not start with {\\rtf"},
      {"plain text", "does not start with {\\rtf"},
      {"{\\rtf1 never closed", "ends inside 1 open groups"},
      {"{\\rtf1 \\'zz}", "without two hex digits"},
      {"{\\rtf1 \\'e", "ends inside a \\' escape"},
      {"{\\rtf1 \\", "ends after a backslash"},
      {"{\\rtf1 " + std::string(200, '{'), "nested deeper than 128"},
      {"{\\rtf1 \\" + std::string(40, 'a') + "}", "longer than 32 letters"},
      {"{\\rtf1 \\b12345678901}", "longer than 10 digits"},
      {"{\\rtf1 \\b-}", "minus sign without a number"},
      {"{\\rtf1 " + std::string(kMaxRtfBytes, 'a') + "}", "larger than"},
  };
  for (const auto& c : cases) {
    const RtfReadResult read = ReadRtf(c.rtf);
    EXPECT_FALSE(read.ok) << c.rtf.substr(0, 40);
    // Only a part of the message is compared, so its wording around the reason may change. The
    // input is cut to 40 characters to keep the oversized case out of the output.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.rtf.substr(0, 40) << ": " << read.error;
  }
}

}  // namespace
}  // namespace rollout
