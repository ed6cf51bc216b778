// Send's reply: blocks against goldens written by hand from the block's line formats, read back
// by a CR LF reader of the test's own; the reply as the driver reads it from a real pipe server.
#include "telesend/fax_reply.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"
#include "platform/named_pipe.h"

namespace {

using telesend::__TAG_AI__;
using telesend::DestinationRow;
using telesend::ManualCounters;
using telesend::SendOutcome;
using telesend::SendSettings;

// The number at the end of kPipe must stay the same as this one: SendFaxReply is given kWorker,
// and its reply is expected at the server the fixture opens under kPipe.
constexpr int kWorker = 42;
constexpr char16_t kPipe[] = u"\\\\.\\pipe\\tervanesvc_42";

// The block's lines: each must end in CR LF, with no CR or LF elsewhere.
std::vector<std::string> Lines(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    if (end == std::string_view::npos) {
      // Without a CR LF there is no end to step past, so reading stops here with a recorded
      // failure and the lines found so far are returned.
      ADD_FAILURE() << "unterminated line: " << block;
      break;
    }
    const std::string_view line = block.substr(0, end);
    // The search above stops at the first CR LF pair, so this catches a lone CR or LF, as in
    // "a\rb\r\n".
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
    // Given position 0, rfind compares just the start of the line. A text that broke out of its
    // line fails here unless it brings its own "@PJL SET ", which the line count in the test with
    // hostile texts covers.
    EXPECT_EQ(line.rfind("@PJL SET ", 0), 0u) << line;
    lines.emplace_back(line);
    block.remove_prefix(end + 2);
  }
  return lines;
}

// The four texts between the id and the fax number are fixed, so two entries made here differ just
// in what the caller passes.
__TAG_AI__ BookEntry(std::u16string id, std::u16string fax, std::u16string mail) {
  return {std::move(id), u"Company", u"CK", u"Person", u"PK", std::move(fax), std::move(mail)};
}

DestinationRow Manual(int list, std::u16string address, std::u16string company = {}, std::u16string name = {}) {
  // The id kManualEntryId marks the row as typed in. The address then goes to the fax or the mail
  // field depending on the list, and the other field stays empty.
  __TAG_AI__ entry{telesend::kManualEntryId, company, u"", name, u"", u"", u""};
  (list == telesend::kFaxList ? entry.FAX : entry.EMail) = std::move(address);
  return telesend::EntryToRow(entry, list);
}

// Options: transmission report off, format TIFF, no cover page, unless a case says otherwise.
SendSettings Settings() {
  SendSettings settings;
  settings.fileFormat = 1;
  return settings;
}

// Takes the settings by value because the recheck rewrites rows in the lists; the caller's
// settings stay as they were. A null counters means the caller does not care about the counts.
std::string Block(SendSettings settings, int coverId, const telesend::CAIList& personal, ManualCounters* counters) {
  ManualCounters own;
  // Must run before the groups are built: it turns book rows that no longer match the personal
  // list into typed-in ones, which moves them from the AFAXNUMBER or AMAILADDRESS line to
  // FAXNUMBER or MAILADDRESS.
  telesend::RecheckDestinations(settings.lists, personal, {}, counters ? *counters : own);
  const auto block = telesend::BuildFaxBlock(telesend::BlockOptions(settings, coverId),
                                             telesend::BuildDestinationGroups(settings.lists));
  // This text has no CR LF and equals no golden, so a missing block fails both the comparison and
  // Lines.
  if (!block) return "(no block)";
  return std::string(block->Bytes());
}

// The lines that Settings() gives ahead of the destinations. Option lines have spaces around "=",
// destination lines have none, and the goldens compare byte for byte.
const std::string kHead = "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = OFF\r\n";

TEST(FaxBlock, MatchesTheGoldenOfEachChoiceOfDestinations) {
  // These two are the personal list for the whole table; a book row counts as unchanged when it
  // matches one of them.
  const __TAG_AI__ b1 = BookEntry(u"B1", u"111", u"b1@x.jp"), b2 = BookEntry(u"B2", u"222", u"b2@x.jp");
  struct Case {
    const char* name;
    SendSettings settings;
    int coverId;
    std::string golden;
    // How many fax and mail rows the recheck is expected to turn from book entries into typed-in
    // ones.
    ManualCounters counters;
  };
  std::vector<Case> cases;
  {
    // push_back copies s, so the changes made to it further down reach the later cases and not
    // those already stored.
    SendSettings s = Settings();
    s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"0123")};
    cases.push_back({"one manual fax", s, -1, kHead + "@PJL SET FAXNUMBER=0123\r\n", {}});
    s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"0123", u"C", u"N")};
    // Cover page 7 is given but coverPage is off, so neither its number nor the company and name
    // appear.
    cases.push_back({"names without attach", s, 7, kHead + "@PJL SET FAXNUMBER=0123\r\n", {}});
    s.coverPage = 1;
    s.subject = u"Sub";
    s.content = u"Text";
    cases.push_back({"names with attach",
                     s,
                     7,
                     "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = ON\r\n"
                     "@PJL SET COVERPAGENO = 7\r\n@PJL SET COVERSUBJECT = Sub\r\n@PJL SET COVERCOMMENT = Text\r\n"
                     "@PJL SET FAXNUMBER=0123:C/N\r\n",
                     {}});
    // With the cover page on and -1 as its id, the number is written as 0 rather than -1.
    cases.push_back({"attach with no cover page listed",
                     s,
                     -1,
                     "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = ON\r\n"
                     "@PJL SET COVERPAGENO = 0\r\n@PJL SET COVERSUBJECT = Sub\r\n@PJL SET COVERCOMMENT = Text\r\n"
                     "@PJL SET FAXNUMBER=0123:C/N\r\n",
                     {}});
  }
  {
    SendSettings s = Settings();
    s.lists[telesend::kCcList] = {telesend::EntryToRow(b1, telesend::kCcList)};
    s.lists[telesend::kBccList] = {telesend::EntryToRow(b2, telesend::kBccList)};
    cases.push_back({"cc and bcc from the book", s, -1, kHead + "@PJL SET AMAILADDRESS=CC:B1,BCC:B2\r\n", {}});
    // The second row has an empty address and must vanish without leaving a stray comma in the
    // MAILADDRESS line.
    s.lists[telesend::kToList] = {Manual(telesend::kToList, u"m@x.jp"), Manual(telesend::kToList, u"")};
    s.lists[telesend::kFaxList] = {telesend::EntryToRow(b1, telesend::kFaxList),
                                   telesend::EntryToRow(b2, telesend::kFaxList), Manual(telesend::kFaxList, u"9")};
    // Typed-in destinations come before those from the book, and fax before mail within both,
    // whatever the order of the rows: "9" is last in the fax list but comes first in the block.
    cases.push_back({"every kind",
                     s,
                     -1,
                     kHead + "@PJL SET FAXNUMBER=9\r\n@PJL SET MAILADDRESS=TO:m@x.jp\r\n"
                             "@PJL SET AFAXNUMBER=B1,B2\r\n@PJL SET AMAILADDRESS=CC:B1,BCC:B2\r\n",
                     {}});
  }
  {
    // Changed on the device since it was chosen: sent as typed in, with the row's texts.
    __TAG_AI__ oldB1 = b1;
    // The id still exists in the list, but one differing text is enough for the row to count as
    // changed, so its number 111 is sent instead of the id B1.
    oldB1.Company = u"Old";
    SendSettings s = Settings();
    s.lists[telesend::kFaxList] = {telesend::EntryToRow(oldB1, telesend::kFaxList)};
    s.lists[telesend::kToList] = {telesend::EntryToRow(BookEntry(u"GONE", u"3", u"g@x.jp"), telesend::kToList)};
    cases.push_back({"changed and vanished book entries",
                     s,
                     -1,
                     kHead + "@PJL SET FAXNUMBER=111\r\n@PJL SET MAILADDRESS=TO:g@x.jp\r\n",
                     {1, 1}});
  }
  for (const Case& c : cases) {
    ManualCounters counters;
    const std::string block = Block(c.settings, c.coverId, {b1, b2}, &counters);
    EXPECT_EQ(block, c.golden) << c.name;
    // Called for the checks inside it; the returned lines are not needed here.
    Lines(block);
    EXPECT_EQ(counters.fax, c.counters.fax) << c.name;
    EXPECT_EQ(counters.mail, c.counters.mail) << c.name;
  }
}

TEST(FaxBlock, MapsTheReportAndFileFormatChoices) {
  const struct {
    int report, fileFormat;
    const char* lines;
  } cases[] = {
      {0, 0, "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF-S\r\n"},
      {1, 1, "@PJL SET FAXTXREPORT = ON\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n"},
      {0, 2, "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = PDF\r\n"},
  };
  for (const auto& c : cases) {
    SendSettings s;
    s.report = c.report;
    s.fileFormat = c.fileFormat;
    s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"1")};
    // No personal list is needed, as a typed-in row is not looked up in the book.
    EXPECT_EQ(Block(s, -1, {}, nullptr), std::string(c.lines) + "@PJL SET COVERPAGE = OFF\r\n@PJL SET FAXNUMBER=1\r\n")
        << c.report << c.fileFormat;
  }
}

TEST(FaxBlock, TextsNeverAddALineOrADestination) {
  // Copied raw, this would close the current line and start a complete second FAXNUMBER line.
  const std::u16string evil = u"x\r\n@PJL SET FAXNUMBER=999";
  __TAG_AI__ bookEvil = BookEntry(u"E1", u"5", u"e@x.jp");
  // The same entry is also passed as the personal list below, so it still matches and stays a book
  // destination, which brings its id into the AMAILADDRESS line.
  bookEvil.ID = u"E1\r\n@PJL";
  SendSettings s = Settings();
  s.coverPage = 1;
  s.subject = evil;
  s.content = evil;
  s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"0123", evil, evil), Manual(telesend::kFaxList, evil)};
  // The comma and colon in the address would read as separators, so both are expected as spaces:
  // "a@b,c:d/e" becomes "a@b c d/e".
  s.lists[telesend::kToList] = {Manual(telesend::kToList, u"a@b,c:d/e", evil, u"N")};
  s.lists[telesend::kCcList] = {telesend::EntryToRow(bookEvil, telesend::kCcList)};
  const std::vector<std::string> lines = Lines(Block(s, 1, {bookEvil}, nullptr));
  // Report, format, four cover page lines, the fax numbers, the mail line, the book's mail line.
  ASSERT_EQ(lines.size(), 9u);
  // Indexes 0 and 1 are report and format, 2 to 5 the cover page, 6 the typed-in faxes, 7 the
  // typed-in mail and 8 the book's mail.
  const std::string fax = lines[6], mail = lines[7];
  EXPECT_EQ(fax.rfind("@PJL SET FAXNUMBER=0123:", 0), 0u) << fax;
  EXPECT_EQ(std::count(fax.begin(), fax.end(), ','), 1) << fax;  // two destinations, no more
  EXPECT_EQ(std::count(fax.begin(), fax.end(), '/'), 1) << fax;  // only the first has names
  // A "/" before the ":" is no separator: the address keeps it.
  EXPECT_EQ(mail.rfind("@PJL SET MAILADDRESS=TO:a@b c d/e:", 0), 0u) << mail;
  EXPECT_EQ(std::count(mail.begin(), mail.end(), ','), 0) << mail;
}

TEST(FaxBlock, GroupFlagsFollowWhichGroupsHaveDestinations) {
  // TO, CC, BCC present -> their flags.
  const struct {
    bool to, cc, bcc;
    // By the table, a group alone in its kind gets 5 and the last of several gets 6. TO followed
    // by others gets 3; CC with BCC after it gets 2 if TO is there and 1 if not.
    DWORD toFlags, ccFlags, bccFlags;
  } cases[] = {
      {true, false, false, 5, 0, 0}, {true, true, false, 3, 6, 0},  {true, false, true, 3, 0, 6},
      {true, true, true, 3, 2, 6},   {false, true, false, 0, 5, 0}, {false, true, true, 0, 1, 6},
      {false, false, true, 0, 0, 5},
  };
  // Groups 0 to 3 are fax, TO, CC and BCC as typed in, and 4 to 7 the same for book entries, so
  // both halves must give the same flags.
  for (int kind : {0, 4}) {
    for (const auto& c : cases) {
      telesend::DestinationGroups groups;
      const FaxDestinationEntry entry{};
      if (c.to) groups[kind + 1].push_back(entry);
      if (c.cc) groups[kind + 2].push_back(entry);
      if (c.bcc) groups[kind + 3].push_back(entry);
      // Flags are checked just for groups that have an entry; the 0 in the table for an absent
      // group is never compared.
      if (c.to) {
        EXPECT_EQ(telesend::GroupFlags(groups, kind + 1), c.toFlags) << c.to << c.cc << c.bcc;
      }
      if (c.cc) {
        EXPECT_EQ(telesend::GroupFlags(groups, kind + 2), c.ccFlags) << c.to << c.cc << c.bcc;
      }
      if (c.bcc) {
        EXPECT_EQ(telesend::GroupFlags(groups, kind + 3), c.bccFlags) << c.to << c.cc << c.bcc;
      }
      // The fax group is left empty throughout, yet 5 is expected: the mail groups beside it must
      // not influence it.
      EXPECT_EQ(telesend::GroupFlags(groups, kind), 5u);
    }
  }
}

TEST(FaxBlock, CutsKeepSurrogatePairsWholeAndFieldsWithinTheirLimits) {
  // The emoji takes two UTF-16 units, so a limit of 2 falls between its halves and the whole
  // character is dropped; with 3 it fits.
  EXPECT_EQ(telesend::CutText(u"a\U0001F600b", 2), u"a");
  EXPECT_EQ(telesend::CutText(u"a\U0001F600b", 3), u"a\U0001F600");
  EXPECT_EQ(telesend::CutText(u"abc", 5), u"abc");

  SendSettings s;
  s.lists[telesend::kFaxList] = {
      Manual(telesend::kFaxList, std::u16string(45, u'1'), std::u16string(60, u'C'), std::u16string(40, u'N'))};
  // 49 letters and a surrogate pair make 51 units. A cut at 50 would keep half of the pair, so 49
  // letters are expected.
  s.lists[telesend::kToList] = {Manual(telesend::kToList, std::u16string(49, u'm') + u"\U0001F600")};
  // The id has nine characters and is cut to eight. No recheck runs here, so the row stays a book
  // entry and lands in group 6.
  s.lists[telesend::kCcList] = {telesend::EntryToRow(BookEntry(u"123456789", u"", u"x"), telesend::kCcList)};
  const telesend::DestinationGroups groups = telesend::BuildDestinationGroups(s.lists);
  ASSERT_EQ(groups[0].size(), 1u);
  EXPECT_EQ(std::u16string(groups[0][0].szNumber), std::u16string(40, u'1'));
  EXPECT_EQ(std::u16string(groups[0][0].szCompany), std::u16string(50, u'C'));
  EXPECT_EQ(std::u16string(groups[0][0].szName), std::u16string(30, u'N'));
  EXPECT_EQ(std::u16string(groups[1][0].szNumber), std::u16string(49, u'm'));
  EXPECT_EQ(std::u16string(groups[6][0].szId), u"12345678");
  // A book destination goes out by its id; the company "Company" from the entry must not be filled
  // in.
  EXPECT_EQ(std::u16string(groups[6][0].szCompany), u"");
}

// The driver's side of the pipe: a server, and what its one client wrote until it closed.
class ServicePipe : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = platform::NamedPipe::Create(kPipe, platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    ASSERT_NE(server_, nullptr);
  }
  void StartReading() {
    // Reading runs on its own thread so that the test can connect and write meanwhile.
    reader_ = std::thread([this] {
      // The client may come only once the code under test opens the pipe.
      if (!server_->WaitForClient(std::chrono::seconds(20))) return;
      char buffer[1000];
      // A write of 4096 bytes arrives over several reads of at most 1000, so the pieces are joined
      // until Read returns zero or less.
      for (long n; (n = server_->Read(buffer, sizeof buffer)) > 0;) received_.append(buffer, static_cast<size_t>(n));
    });
  }
  std::string Received() {
    // Joining first makes received_ complete and leaves no other thread touching it. The client
    // must be closed by then, or the reader keeps waiting for more; a test that starts the reader
    // must also call this.
    if (reader_.joinable()) reader_.join();
    return received_;
  }
  std::unique_ptr<platform::NamedPipe> server_;
  std::thread reader_;
  std::string received_;
};

// The reply as the driver reads it: "Ok" CR LF, a decimal size, CR LF, that many bytes, the end.
std::string ReadReplyBlock(const std::string& reply) {
  if (reply.rfind("Ok\r\n", 0) != 0) return "(no Ok)";
  // The search starts at 4, just past "Ok" and its CR LF.
  const std::size_t sizeEnd = reply.find("\r\n", 4);
  if (sizeEnd == std::string::npos) return "(no size)";
  const std::size_t size = std::stoul(reply.substr(4, sizeEnd - 4));
  // The size counts the block alone. For a reply of 4107 bytes with sizeEnd at 8, 4107 - 8 - 2
  // gives 4097.
  if (reply.size() - sizeEnd - 2 != size) return "(size differs from the bytes)";
  return reply.substr(sizeEnd + 2);
}

TEST_F(ServicePipe, ALongBlockGoesInChunksOf4096AndTheSizeLineCountsItsBytes) {
  std::string block(4097, 'x');
  // One byte over a full chunk, and different from the rest, so a lost or repeated byte at the
  // chunk border shows up.
  block[4096] = 'y';
  std::vector<std::size_t> writes;
  auto client = platform::NamedPipe::Open(kPipe, platform::PipeType::Byte, platform::PeerIsThisUser);
  StartReading();
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(telesend::WriteFaxDialogReply(
      [&](std::string_view bytes) {
        writes.push_back(bytes.size());
        return client->Write(bytes);
      },
      block));
  // Closing the client ends the reader's loop, which Received waits for.
  client.reset();
  // "Ok" with CR LF is 4 bytes, "4097" with CR LF is 6, then come a full chunk and the one byte
  // left.
  EXPECT_EQ(writes, (std::vector<std::size_t>{4, 6, 4096, 1}));
  const std::string reply = Received();
  EXPECT_EQ(reply.substr(0, 10), "Ok\r\n4097\r\n");
  EXPECT_EQ(ReadReplyBlock(reply), block);

  // A failed write ends the reply there.
  writes.clear();
  EXPECT_FALSE(telesend::WriteFaxDialogReply(
      [&](std::string_view bytes) {
        writes.push_back(bytes.size());
        // The first two writes, "Ok" and the size, succeed and the third, the full chunk, fails;
        // the last byte must then not be tried.
        return writes.size() < 3;
      },
      block));
  EXPECT_EQ(writes.size(), 3u);
}

TEST_F(ServicePipe, SendWritesTheReplyOfTheCheckedDestinations) {
  StartReading();
  SendSettings s = Settings();
  s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"0123")};
  // The personal list passed below is empty, so B9 counts as vanished and is sent by its mail
  // address.
  s.lists[telesend::kBccList] = {telesend::EntryToRow(BookEntry(u"B9", u"9", u"b9@x.jp"), telesend::kBccList)};
  // Starts at one fax to show that the recheck adds to the counts it is given: fax stays 1 and
  // mail goes from 0 to 1.
  ManualCounters counters{1, 0};
  EXPECT_EQ(telesend::SendFaxReply(s, -1, {}, {}, counters, u"", 1, kWorker), SendOutcome::kReplied);
  EXPECT_EQ(ReadReplyBlock(Received()), kHead + "@PJL SET FAXNUMBER=0123\r\n@PJL SET MAILADDRESS=BCC:b9@x.jp\r\n");
  EXPECT_EQ(counters.fax, 1);
  EXPECT_EQ(counters.mail, 1);
  // The caller's own row is rewritten, not a copy, so the lists afterwards show what was sent.
  EXPECT_EQ(s.lists[telesend::kBccList][0][telesend::kRowId], telesend::kManualEntryId);
}

TEST_F(ServicePipe, SendWithoutDestinationsWritesNothingAndNoPipeMeansNotDelivered) {
  SendSettings s = Settings();
  ManualCounters counters;
  EXPECT_EQ(telesend::SendFaxReply(s, -1, {}, {}, counters, u"", 1, kWorker), SendOutcome::kNoDestination);
  platform::ManualClock clock;
  // With a zero timeout this asks whether a client has connected already; none may have, as a send
  // without destinations must not open the pipe.
  EXPECT_FALSE(server_->WaitForClient(std::chrono::milliseconds(0), clock));

  // Destroying the server removes the pipe, so the next send has a destination but nobody to
  // deliver to.
  server_.reset();
  s.lists[telesend::kFaxList] = {Manual(telesend::kFaxList, u"1")};
  EXPECT_EQ(telesend::SendFaxReply(s, -1, {}, {}, counters, u"", 1, kWorker), SendOutcome::kNotDelivered);
}

}  // namespace
