// The PJL header lines both drivers share, written into a string, against the lines of the design;
// and texts from outside made safe and short for a quoted PJL value.
#include "pclcommon/pjl_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using pcl::PclDevmode;
using pcl::PjlSink;

// A sink appending to a string; `failAt` > 0 loses that write (1-based) and every later one.
struct StringSink {
  std::string bytes;
  // Counted only while failAt is above 0, since the test below stops at its first half otherwise.
  int writes = 0;
  int failAt = 0;
  // The returned sink points back at this object, so the StringSink must outlive it and stay where
  // it is.
  PjlSink Sink() {
    return PjlSink{[](void* target, const void* data, DWORD length) -> BOOL {
                     auto* self = static_cast<StringSink*>(target);
                     // With failAt 2 the first write counts 1 and is kept; the second counts 2 and
                     // is lost, as are the later ones because the count keeps rising.
                     if (self->failAt > 0 && ++self->writes >= self->failAt) return FALSE;
                     self->bytes.append(static_cast<const char*>(data), length);
                     return TRUE;
                   },
                   this};
  }
};

PclDevmode Letter() {
  PclDevmode d;
  pcl::DefaultPclDevmode(d, true);
  return d;
}

std::string Lines(const PclDevmode& d) {
  StringSink out;
  const PjlSink sink = out.Sink();
  // The order of these calls fixes the order of the lines in each expected text. EXPECT lets the
  // later writers run even if one fails, so the comparison still shows what they wrote.
  EXPECT_TRUE(pcl::WriteBindingAndGutters(sink, d));
  EXPECT_TRUE(pcl::WriteFinishing(sink, d));
  EXPECT_TRUE(pcl::WritePunchHoles(sink, d));
  EXPECT_TRUE(pcl::WriteStaplePosition(sink, d));
  EXPECT_TRUE(pcl::WriteSecurityAndUser(sink, d));
  return out.bytes;
}

// A case changes only the settings it names, starting from the defaults, and lists the complete
// output, so an extra line fails it as well as a missing one.
struct HeaderCase {
  const char* name;
  std::function<void(PclDevmode&)> set;
  std::string lines;
};

TEST(PjlHeader, BindingFinishingAndUserLinesFollowTheSettings) {
  const HeaderCase cases[] = {
      {"one-sided Letter", [](PclDevmode&) {},
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = 0\r\n@PJL SET FINISH = NONE\r\n"},
      {"duplex 100: no binding", [](PclDevmode& d) { d.duplexMode = 100; }, "@PJL SET FINISH = NONE\r\n"},
      {"duplex 101 with staples: binding",
       [](PclDevmode& d) {
         // Mode 100 by itself leaves the binding lines out, but stapling brings them back because
         // staples need an edge. Both staple and stapleAvailable must be set for that. Edge 0
         // gives SHORTEDGE here, and position 4 becomes STAPLE = 2.
         d.duplexMode = 101, d.staple = d.stapleAvailable = 1, d.staplePosition = 4, d.bindingEdge = 0;
       },
       "@PJL SET BINDING = SHORTEDGE\r\n@PJL SET FRONTGUTTER = 0\r\n@PJL SET BACKGUTTER = 0\r\n"
       "@PJL SET FINISH = STAPLE\r\n@PJL SET STAPLE = 2\r\n"},
      {"edge 2 with no front gutter: minus zero", [](PclDevmode& d) { d.bindingEdge = 2; },
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = -0\r\n@PJL SET FINISH = NONE\r\n"},
      {"two-sided, inches, landscape 2-up: an upright sheet bound at the side",
       [](PclDevmode& d) {
         // Gutters in inches are multiplied by 600: 0.25 gives 150 and 0.5 gives 300.
         d.duplexMode = 2, d.pagesPerSheet = 2, d.pub.dmOrientation = 2, d.frontGutter = 0.25f, d.backGutter = 0.5f;
       },
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = 150\r\n@PJL SET BACKGUTTER = 300\r\n"
       "@PJL SET FINISH = NONE\r\n"},
      {"millimetres times 23, top edge turns the sheet",
       [](PclDevmode& d) {
         // 10.5 * 23 is 241.5, cut to 241, and 2 * 23 is 46. Edge 3 puts a minus on the front
         // gutter only. In landscape it gives LONGEDGE, whereas the later case with edge 3 and the
         // default orientation gives SHORTEDGE.
         d.duplexMode = 3, d.gutterUnit = 2, d.bindingEdge = 3, d.pub.dmOrientation = 2, d.frontGutter = 10.5f,
         d.backGutter = 2;
       },
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = -241\r\n@PJL SET BACKGUTTER = 46\r\n"
       "@PJL SET FINISH = NONE\r\n"},
      {"booklet: short edge, no gutters",
       [](PclDevmode& d) { d.duplexMode = 2, d.bookletPrint = 1, d.frontGutter = 3; },
       "@PJL SET BINDING = SHORTEDGE\r\n@PJL SET FRONTGUTTER = 0\r\n@PJL SET BACKGUTTER = 0\r\n"
       "@PJL SET FINISH = NONE\r\n"},
      {"staple and punch: both, three holes",
       [](PclDevmode& d) {
         // Punch position 8 means three holes, and staple position 2 on edge 2 is written as +1.
         // The minus is put before the gutter whatever its value, which is why a zero comes out as
         // -0.
         d.staple = d.stapleAvailable = d.punch = d.punchAvailable = 1, d.punchPosition = 8, d.staplePosition = 2,
         d.bindingEdge = 2;
       },
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = -0\r\n@PJL SET FINISH = BOTH\r\n"
       "@PJL SET PUNCH = 3\r\n@PJL SET STAPLE = +1\r\n"},
      {"punch not installed", [](PclDevmode& d) { d.duplexMode = 100, d.punch = 1, d.punchPosition = 1; },
       "@PJL SET FINISH = NONE\r\n"},
      {"punch two holes, unknown position for staples",
       [](PclDevmode& d) {
         // Position 16 means two holes. Staple position 3 has no line of its own, yet FINISH still
         // says BOTH.
         d.duplexMode = 100, d.punch = d.punchAvailable = 1, d.punchPosition = 16, d.staple = d.stapleAvailable = 1,
         d.staplePosition = 3;
       },
       "@PJL SET BINDING = LONGEDGE\r\n@PJL SET FRONTGUTTER = 0\r\n@PJL SET BACKGUTTER = 0\r\n"
       "@PJL SET FINISH = BOTH\r\n@PJL SET PUNCH = 2\r\n"},
      {"staple on edge 3: no staple line",
       [](PclDevmode& d) {
         // The same holds for edge 3: FINISH announces the staple, but no STAPLE line follows.
         d.duplexMode = 100, d.staple = d.stapleAvailable = 1, d.staplePosition = 1, d.bindingEdge = 3;
       },
       "@PJL SET BINDING = SHORTEDGE\r\n@PJL SET FRONTGUTTER = -0\r\n@PJL SET BACKGUTTER = 0\r\n"
       "@PJL SET FINISH = STAPLE\r\n"},
      {"security and user",
       [](PclDevmode& d) {
         d.duplexMode = 100, d.sendUserName = 1, d.securityPrint = 1;
         // Twelve bytes are six UTF-16 units without the closing zero, so the name ends properly
         // only because the rest of the field is already zero. The quote becomes an apostrophe and
         // the line feed a space.
         std::memcpy(d.userName, u"J\"Doe\n", 12);
       },
       "@PJL SET FINISH = NONE\r\n@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"J'Doe \"\r\n"},
      {"user name filling its field",
       [](PclDevmode& d) {
         d.duplexMode = 100, d.sendUserName = 1;
         // No unit is left for a closing zero, so the reader has to stop at the field's end, after
         // 64 characters.
         for (WCHAR& c : d.userName) c = u'u';
       },
       "@PJL SET FINISH = NONE\r\n@PJL SET SECURITY = OFF\r\n@PJL SET USERNAME = \"" + std::string(64, 'u') + "\"\r\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh defaults for each case keep one case's settings out of the next.
    PclDevmode d = Letter();
    c.set(d);
    EXPECT_EQ(Lines(d), c.lines);
  }
}

TEST(PjlHeader, AFailedWriteIsReported) {
  PclDevmode d = Letter();
  // With sendUserName at 0 neither the security nor the user line is written, as the first table
  // case shows, so there would be no second write to lose.
  d.sendUserName = 1;
  for (int failAt : {1, 2}) {
    StringSink out;
    out.failAt = failAt;
    EXPECT_FALSE(pcl::WriteBindingAndGutters(out.Sink(), d)) << failAt;
  }
  StringSink lost;
  lost.failAt = 2;
  EXPECT_FALSE(pcl::WriteSecurityAndUser(lost.Sink(), d));
  // Assigning a new sink also clears the write count, so failAt 1 means the first write again.
  lost = StringSink{};
  lost.failAt = 1;
  EXPECT_FALSE(pcl::WriteFinishing(lost.Sink(), d));
}

// The limit is 80 bytes of UTF-8, and the cut falls between whole characters. In the surrogate
// case 79 bytes are used and the pair needs four, so the text ends there; the "z" after it is not
// pulled forward, though one byte would fit.
TEST(PjlHeader, ToPjlTextMakesOutsideTextsSafeAndShort) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {"plain", u"Quarterly report.pdf", "Quarterly report.pdf"},
      {"quotes and controls", u"a\"b\r\n\x1B\x7F\x85z", "a'b     z"},
      {"81 characters cut to 80", std::u16string(81, u'x'), std::string(80, 'x')},
      {"two-byte characters cut to 80 bytes", std::u16string(81, u'\u00E9'),
       [] {
         std::string s;
         // Each character takes two bytes, so 40 of the 81 fit.
         for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"a three-byte character is not cut", u"a" + std::u16string(30, u'\u20AC'),
       [] {
         std::string s = "a";
         // 1 + 26 * 3 is 79 bytes, and one more character would make 82.
         for (int i = 0; i < 26; ++i) s += "\xE2\x82\xAC";
         return s;
       }()},
      {"a surrogate pair at the 80th character is not split", std::u16string(79, u'y') + u"\U0001F600z",
       std::string(79, 'y')},
      {"empty", u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> text = pcl::ToPjlText(c.text.c_str());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.expected);
  }
  // A null pointer yields no value, which keeps it apart from an empty text, whose result is an
  // empty string.
  EXPECT_FALSE(pcl::ToPjlText(static_cast<const WCHAR*>(nullptr)).has_value());
}

}  // namespace
