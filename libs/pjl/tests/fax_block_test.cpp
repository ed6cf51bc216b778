// The fax parameter block: two passes, the report, format and cover lines, destination lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

// Builds fax parameter blocks and compares them with the exact PJL text expected. The same calls
// run twice: over a pool with no buffer they only return the bytes needed, and over a pool created
// with that size they write. The pool's used count carries the position from call to call, so
// successive calls append to one block. Other tests give hostile texts, null pools and pools that
// are too small.
FaxDestinationEntry Entry(std::u16string id, std::u16string number, std::u16string company = u"",
                          std::u16string name = u"") {
  // Zeroed first, because the copies below bring no terminator; the zeros behind each text end it.
  FaxDestinationEntry entry{};
  std::copy(id.begin(), id.end(), entry.szId);
  std::copy(number.begin(), number.end(), entry.szNumber);
  std::copy(company.begin(), company.end(), entry.szCompany);
  std::copy(name.begin(), name.end(), entry.szName);
  return entry;
}

// Runs `calls` as a counting pass, then as a filling pass into a pool of the counted size.
std::string TwoPasses(const std::function<INT(FAXPOOL*)>& calls) {
  FAXPOOL pool{};
  const INT counted = calls(&pool);
  EXPECT_EQ(pool.used, 0);
  // CreatePjlCmdFAXBuffer is not reached for a count of 0, so a case that sends nothing ends here
  // with an empty text.
  if (counted == 0) return "";
  EXPECT_TRUE(CreatePjlCmdFAXBuffer(&pool, counted));
  const INT filled = calls(&pool);
  EXPECT_EQ(filled, counted);
  // Both passes must agree to the byte: a larger count would leave a tail of unused bytes, a
  // smaller one would make the filling pass fail.
  EXPECT_EQ(pool.used, counted);  // filled exactly
  std::string text(reinterpret_cast<const char*>(pool.lpData), static_cast<std::size_t>(pool.used));
  FreePjlCmdFAXBuffer(&pool);
  EXPECT_EQ(pool.lpData, nullptr);
  EXPECT_EQ(pool.size, 0);
  return text;
}

TEST(FaxBlock, CoverLinesAndCountedSizeMatch) {
  // Longer than the 80 characters that the subject line keeps, so the last 20 are cut in both
  // passes.
  const std::u16string subject(100, u's');
  const std::string text = TwoPasses([&](FAXPOOL* pool) {
    // The cover number 1000 is written as 0. The CR and LF in the comment become one blank each,
    // so the text behind them stays inside the comment line and sets no fax number.
    return SetPjlCmdFAX(pool, 1, 2, TRUE, 1000, subject.c_str(), u"Line one\r\n@PJL SET FAXNUMBER=999");
  });
  EXPECT_EQ(text,
            "@PJL SET FAXTXREPORT = OFF\r\n"
            "@PJL SET FAXFILEFORMAT = PDF\r\n"
            "@PJL SET COVERPAGE = ON\r\n"
            "@PJL SET COVERPAGENO = 0\r\n"
            "@PJL SET COVERSUBJECT = " +
                std::string(80, 's') +
                "\r\n"
                "@PJL SET COVERCOMMENT = Line one  @PJL SET FAXNUMBER=999\r\n");
}

TEST(FaxBlock, CoverNumbersAndNoCover) {
  FAXPOOL pool{};
  ASSERT_TRUE(CreatePjlCmdFAXBuffer(&pool, 4096));
  // The three calls append to one pool. A cover number of -1 comes out as 0 while 999 is kept;
  // together with the 1000 above, this puts the upper limit at 999.
  SetPjlCmdFAX(&pool, 0, 0, TRUE, -1, u"", u"");
  SetPjlCmdFAX(&pool, 0, 1, TRUE, 999, u"", u"");
  SetPjlCmdFAX(&pool, 0, 0, FALSE, 5, nullptr, nullptr);
  const std::string text(reinterpret_cast<const char*>(pool.lpData), static_cast<std::size_t>(pool.used));
  EXPECT_NE(text.find("@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = ON\r\n@PJL SET COVERPAGENO = 0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("@PJL SET FAXFILEFORMAT = TIFF-S\r\n@PJL SET COVERPAGE = ON\r\n@PJL SET COVERPAGENO = 999\r\n"),
            std::string::npos);
  // The 26 characters are the whole last line with its CR and LF: with the cover off, the number 5
  // is not written and no line follows.
  EXPECT_EQ(text.substr(text.size() - 26), "@PJL SET COVERPAGE = OFF\r\n");
  // Clearing rewinds the pool but keeps its buffer, which is why lpData can still be read below.
  ClearPjlCmdFAXBuffer(&pool);
  EXPECT_EQ(pool.used, 0);
  EXPECT_EQ(pool.lpData[0], 0);
  FreePjlCmdFAXBuffer(&pool);
}

TEST(FaxBlock, DestinationLines) {
  const std::vector<FaxDestinationEntry> to = {Entry(u"********", u"a@example.com", u"Acme", u"Ann"),
                                               Entry(u"********", u"b@example.com")};
  const std::vector<FaxDestinationEntry> cc = {Entry(u"********", u"c@example.com")};
  // Address book destinations send the id, such as 0001, where the manual kinds send the number
  // field; x, y and z must not appear in the output.
  const std::vector<FaxDestinationEntry> book = {Entry(u"0001", u"x"), Entry(u"0002", u"y"), Entry(u"0003", u"z")};
  struct Case {
    const char* name;
    // Runs once per pass, so it has to set its own index; one kept outside would start the filling
    // pass where the counting pass ended.
    std::function<INT(FAXPOOL*)> calls;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"manual TO then CC",
       [&](FAXPOOL* pool) {
         // The index is read and moved on: it starts at 0 and ends at the count, 2. FAXPARAM_FIRST
         // opens the line, and without FAXPARAM_LAST it stays open for the CC call.
         INT index = 0, total = SetPjlCmdFAXParam(pool, FAXDEST_MAIL_TO, to.data(), 2, &index, FAXPARAM_FIRST, FALSE);
         EXPECT_EQ(index, 2);
         index = 0;
         return total + SetPjlCmdFAXParam(pool, FAXDEST_MAIL_CC, cc.data(), 1, &index, FAXPARAM_LAST, FALSE);
       },
       "@PJL SET MAILADDRESS=TO:a@example.com,b@example.com,CC:c@example.com\r\n"},
      {"CC first on its line",
       [&](FAXPOOL* pool) {
         INT index = 0;
         return SetPjlCmdFAXParam(pool, FAXDEST_MAIL_CC, cc.data(), 1, &index, FAXPARAM_FIRST | FAXPARAM_LAST, FALSE);
       },
       "@PJL SET MAILADDRESS=CC:c@example.com\r\n"},
      {"numbers with names, continued",
       [&](FAXPOOL* pool) {
         INT index = 0, total = SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, to.data(), 1, &index, FAXPARAM_FIRST, TRUE);
         // The third number is the end of the range, not an amount: index 1 with count 2 sends
         // just the second entry. It has neither company nor name, so no colon follows it.
         index = 1;
         return total + SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, to.data(), 2, &index, FAXPARAM_LAST, TRUE);
       },
       "@PJL SET FAXNUMBER=a@example.com:Acme/Ann,b@example.com\r\n"},
      {"book TO, CC and BCC",
       [&](FAXPOOL* pool) {
         INT index = 0,
             total = SetPjlCmdFAXParam(pool, FAXDEST_BOOK_MAIL_TO, book.data(), 2, &index, FAXPARAM_FIRST, TRUE);
         // Index 2 with count 3 picks only 0003 for the CC group.
         index = 2;
         total += SetPjlCmdFAXParam(pool, FAXDEST_BOOK_MAIL_CC, book.data(), 3, &index, 0, TRUE);
         index = 0;
         return total + SetPjlCmdFAXParam(pool, FAXDEST_BOOK_MAIL_BCC, book.data(), 1, &index, FAXPARAM_LAST, TRUE);
       },
       "@PJL SET AMAILADDRESS=TO:0001,0002,CC:0003,BCC:0001\r\n"},
      {"nothing to send",
       [&](FAXPOOL* pool) {
         INT index = 0;
         // With no entries, even both flags together write nothing, so the device gets no empty
         // destination line.
         return SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, to.data(), 0, &index, FAXPARAM_FIRST | FAXPARAM_LAST, FALSE);
       },
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TwoPasses(c.calls), c.expected) << c.name;
}

TEST(FaxBlock, DestinationTextsCannotAddLines) {
  const std::vector<FaxDestinationEntry> entries = {Entry(u"********", u"123\r\n@PJL EOJ", u"A\"B")};
  const std::string text = TwoPasses([&](FAXPOOL* pool) {
    INT index = 0;
    return SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, entries.data(), 1, &index, FAXPARAM_FIRST | FAXPARAM_LAST, TRUE);
  });
  // CR and LF turn into two blanks and the double quote into an apostrophe. The slash after the
  // company stays although the person's name is empty.
  EXPECT_EQ(text, "@PJL SET FAXNUMBER=123  @PJL EOJ:A'B/\r\n");
}

// The device splits a destination line at "," (destinations) and ":" (names, or after a group
// word) everywhere, and at "/" (company and person) in the names after the ":": there these become
// blanks, so no text adds, moves or changes a destination. A "/" in a number is a dial character
// ("/P" pauses) and reaches the device as typed.
TEST(FaxBlock, DestinationTextsCannotAddDestinations) {
  const std::vector<FaxDestinationEntry> entries = {Entry(u"********", u"0123,0999", u"Smith, 0999888", u"Ann/Bob:x"),
                                                    Entry(u"12,34:5/", u"a@b.example,c@d.example:e/f"),
                                                    Entry(u"********", u"0123/P45/t", u"A/B", u"C")};
  const std::string numbers = TwoPasses([&](FAXPOOL* pool) {
    INT index = 0;
    return SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, entries.data(), 1, &index, FAXPARAM_FIRST | FAXPARAM_LAST, TRUE);
  });
  // The comma in "Smith, 0999888" becomes a blank beside the one already there, hence two blanks.
  // The only slash left is the one the library puts between company and person.
  EXPECT_EQ(numbers, "@PJL SET FAXNUMBER=0123 0999:Smith  0999888/Ann Bob x\r\n");
  const std::string dial = TwoPasses([&](FAXPOOL* pool) {
    // Index 2 with count 3 selects the third entry, whose number has slashes that must survive
    // while the one in its company becomes a blank.
    INT index = 2;
    return SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, entries.data(), 3, &index, FAXPARAM_FIRST | FAXPARAM_LAST, TRUE);
  });
  EXPECT_EQ(dial, "@PJL SET FAXNUMBER=0123/P45/t:A B/C\r\n");
  const std::string mail = TwoPasses([&](FAXPOOL* pool) {
    INT index = 1;
    return SetPjlCmdFAXParam(pool, FAXDEST_MAIL_TO, entries.data(), 2, &index, FAXPARAM_FIRST | FAXPARAM_LAST, TRUE);
  });
  // One entry stays one address: its comma and colon are blanked, and the slash in e/f is kept as
  // in a number.
  EXPECT_EQ(mail, "@PJL SET MAILADDRESS=TO:a@b.example c@d.example e/f\r\n");
  const std::string book = TwoPasses([&](FAXPOOL* pool) {
    INT index = 1;
    return SetPjlCmdFAXParam(pool, FAXDEST_BOOK_MAIL_CC, entries.data(), 2, &index, FAXPARAM_FIRST | FAXPARAM_LAST,
                             TRUE);
  });
  EXPECT_EQ(book, "@PJL SET AMAILADDRESS=CC:12 34 5/\r\n");
}

TEST(FaxBlock, PoolFailuresOnlyLog) {
  FreePjlCmdFAXBuffer(nullptr);
  ClearPjlCmdFAXBuffer(nullptr);
  // Has no buffer yet, so clearing it must not write a terminator through the null lpData.
  FAXPOOL empty{};
  ClearPjlCmdFAXBuffer(&empty);
  EXPECT_FALSE(CreatePjlCmdFAXBuffer(nullptr, 10));
  EXPECT_EQ(SetPjlCmdFAX(nullptr, 0, 0, FALSE, 0, nullptr, nullptr), 0);
}

// A filling pass over a pool smaller than the counting pass gave: the call whose pieces do not all
// fit fails (-1, ERROR_INSUFFICIENT_BUFFER) and takes back what it wrote; nothing is overrun and
// no destination is left out of a block that is then taken for whole.
TEST(FaxBlock, ACallThatDoesNotFitFailsWhole) {
  const std::vector<FaxDestinationEntry> entries = {Entry(u"********", u"0123"), Entry(u"********", u"0456")};
  const auto calls = [&](FAXPOOL* pool, std::vector<INT>& results) {
    results.push_back(SetPjlCmdFAX(pool, 0, 0, FALSE, 0, nullptr, nullptr));
    INT index = 0;
    results.push_back(
        SetPjlCmdFAXParam(pool, FAXDEST_FAXNUMBER, entries.data(), 2, &index, FAXPARAM_FIRST | FAXPARAM_LAST, FALSE));
  };
  FAXPOOL pool{};
  std::vector<INT> counted;
  // The pool has no buffer yet, so this run only collects the two sizes.
  calls(&pool, counted);
  const std::string header =
      "@PJL SET FAXTXREPORT = ON\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = OFF\r\n";
  ASSERT_EQ(counted[0], static_cast<INT>(header.size()));
  // The three headers take 84 bytes and the line for 0123,0456 takes 30, so the pools hold 113,
  // 109 and 84 bytes. The last leaves no room at all for the second call.
  for (const INT shortBy : {1, 5, counted[1]}) {
    ASSERT_TRUE(CreatePjlCmdFAXBuffer(&pool, counted[0] + counted[1] - shortBy));
    std::vector<INT> filled;
    // Cleared so that the error read below comes from this filling pass.
    SetLastError(0);
    calls(&pool, filled);
    EXPECT_EQ(filled[0], counted[0]) << shortBy;
    EXPECT_EQ(filled[1], -1) << shortBy;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << shortBy;
    EXPECT_EQ(pool.used, counted[0]) << shortBy;
    // Compares the whole buffer, not just the used part: behind the header there must be zeros,
    // with no trace of the destination line that was taken back.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool.lpData), static_cast<std::size_t>(pool.size)),
              header + std::string(static_cast<std::size_t>(counted[1] - shortBy), '\0'))
        << shortBy;
  }
  FreePjlCmdFAXBuffer(&pool);
}

}  // namespace
