// The cover page store's documents byte for byte, the device's answers as one table, and the
// commands against the device simulator with their trace lines.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "devicesim_testing/simulator_fixture.h"
#include "fax_decode.h"
#include "leafwright/cover_page_store.h"
#include "leafwright/draw_doc.h"
#include "leafwright/multipart_client.h"
#include "leafwright/page_image.h"
#include "leafwright/trace_log.h"
#include "platform/paths.h"
#include "platform/program_store.h"
#include "platform/registry.h"
#include "platform_testing/fresh_root.h"
#include "temp_files.h"

namespace leafwright {
namespace {

using testing::ReadText;
using testing::Temp;

// The span points into the string and copies nothing. A temporary string lasts until the end of
// the call it is passed to, so the result must not be kept longer.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Size 300 x 40 and font size 1 x 2 are fixed, so the four numbers are easy to tell apart in the
// written XML.
FieldLayoutEntry Field(std::int32_t x, std::int32_t y, const char16_t* keyword, const char16_t* alignment = u"LEFT") {
  return {x, y, 300, 40, 1, 2, alignment, keyword};
}

// The comparison covers the whole file, including the CR LF line ends and the closing line break.
TEST(CoverPageDocuments, ListRequest) {
  const auto path = Temp() / "LIST_SEND.XML";
  ASSERT_EQ(EncodeListRequest(path), 0);
  EXPECT_EQ(ReadText(path),
            "<?xml version=\"1.0\"?>\r\n<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>."
            "</COVERPAGE></PARAM></JOB>\r\n");
}

TEST(CoverPageDocuments, CreateRequest) {
  const auto path = Temp() / "CREATE_SEND.XML";
  FieldLayout layout;
  layout.coverPageId = 3;
  layout.templateName = u"Sales & Co";
  // A field at the page's corner, an address-2 field (no keyword), a message field.
  layout.recipient = {Field(0, 0, u"NAME", u"CENTER"), Field(10, 50, u"")};
  layout.message = {Field(-5, 2000, u"PAGES", u"RIGHT")};
  ASSERT_EQ(EncodeCreateRequest(path, layout), 0);
  // The ampersand in the name comes out escaped, and the position -5 is written as it is, not
  // moved onto the page. A group without fields still gets its element, as SENDERINFO shows here.
  EXPECT_EQ(ReadText(path),
            "<?xml version=\"1.0\"?>\r\n<JOB><COMMAND>CREATE</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>"
            "<COVERPAGEID>3</COVERPAGEID><NAME>Sales &amp; Co</NAME>"
            "<ADDRESSEEINFO><NAME><POSITION><X>0</X><Y>0</Y></POSITION><SIZE><X>300</X><Y>40</Y></SIZE>"
            "<FONTSIZE><X>1</X><Y>2</Y></FONTSIZE><ALLIGN>CENTER</ALLIGN></NAME></ADDRESSEEINFO>"
            "<MESSAGEINFO><PAGES><POSITION><X>-5</X><Y>2000</Y></POSITION><SIZE><X>300</X><Y>40</Y></SIZE>"
            "<FONTSIZE><X>1</X><Y>2</Y></FONTSIZE><ALLIGN>RIGHT</ALLIGN></PAGES></MESSAGEINFO>"
            "<SENDERINFO/></COVERPAGE></PARAM></JOB>\r\n");
  FieldLayout empty;
  ASSERT_EQ(EncodeCreateRequest(path, empty), 0);
  EXPECT_NE(ReadText(path).find("<ADDRESSEEINFO/><MESSAGEINFO/><SENDERINFO/>"), std::string::npos);
  // The encoder does not create a missing folder; it reports -1.
  EXPECT_EQ(EncodeCreateRequest(Temp() / "missing" / "CREATE_SEND.XML", empty), -1);
}

TEST(CoverPageDocuments, Answers) {
  struct Case {
    const char* name;
    std::string body;
    int result;
    std::int32_t code;
    std::uint32_t serviceId;
  };
  // The code is read like a leading decimal number: " +601xyz" gives 601, "abc" gives 0, and a
  // value too large stops at 2147483647. The service id is hexadecimal and ends after eight
  // digits, so 123456789 gives 0x12345678. Only the first RESPONSE counts, its CODE must be a
  // direct child, and of repeated children the last one wins.
  const std::vector<Case> cases = {
      {"success", "<RESPONSE><CODE>600</CODE><SERVICEID>ABCD</SERVICEID></RESPONSE>", 0, 600, 0xABCD},
      {"CORD", "<?xml version=\"1.0\"?><RESPONSE><CORD>600</CORD><SERVICEID>1a2b3c4d</SERVICEID></RESPONSE>", 0, 600,
       0x1a2b3c4d},
      {"deeper", "<X><RESPONSE><CODE> +601xyz</CODE></RESPONSE><RESPONSE><CODE>600</CODE></RESPONSE></X>", 0, 601, 0},
      {"later child wins", "<RESPONSE><CODE>600</CODE><SERVICEID>1</SERVICEID><SERVICEID>2</SERVICEID></RESPONSE>", 0,
       600, 2},
      {"9 hex digits", "<RESPONSE><CODE>600</CODE><SERVICEID>123456789</SERVICEID></RESPONSE>", 0, 600, 0x12345678},
      {"no digits", "<RESPONSE><CODE>abc</CODE><SERVICEID>xyz</SERVICEID></RESPONSE>", 0, 0, 0},
      {"huge code", "<RESPONSE><CODE>99999999999</CODE></RESPONSE>", 0, 2147483647, 0},
      {"code not a child", "<RESPONSE><A><CODE>600</CODE></A></RESPONSE>", -1, 0, 0},
      {"name case", "<RESPONSE><code>600</code></RESPONSE>", -1, 0, 0},
      {"no response", "<CODE>600</CODE>", -1, 0, 0},
      {"cut", "<RESPONSE><CODE>600</CODE>", -1, 0, 0},
      {"empty", "", -1, 0, 0},
  };
  for (const Case& c : cases) {
    CoverPageAnswer answer;
    EXPECT_EQ(DecodeAnswerBytes(Bytes(c.body), answer), c.result) << c.name;
    // After a failed decode the contents of the answer are not checked, so callers should not
    // count on them.
    if (c.result != 0) continue;
    EXPECT_EQ(answer.code, c.code) << c.name;
    EXPECT_EQ(answer.serviceId, c.serviceId) << c.name;
  }
  CoverPageAnswer answer;
  // Job and document ids are hexadecimal as well: "10" is 16, and " ff" gives 255 after its
  // leading blank is skipped.
  EXPECT_EQ(DecodeAnswerBytes(Bytes("<RESPONSE><CODE>600</CODE><FAXJOBID>10</FAXJOBID><DOCUMENTID> ff</DOCUMENTID>"
                                    "</RESPONSE>"),
                              answer),
            0);
  EXPECT_EQ(answer.codeText, u"600");
  EXPECT_EQ(answer.faxJobId, 0x10u);
  EXPECT_EQ(answer.documentId, 0xFFu);
}

std::string ListAnswer(const std::string& pages) {
  return "<?xml version=\"1.0\"?><RESPONSE><CODE>600</CODE>" + pages + "</RESPONSE>";
}

// An empty id leaves out the COVERPAGEID element altogether, which is how the table below makes a
// page without an id.
std::string Page(const std::string& id, const std::string& name) {
  return "<COVERPAGE>" + (id.empty() ? "" : "<COVERPAGEID>" + id + "</COVERPAGEID>") + "<NAME>" + name +
         "</NAME><IMAGEPATH>/cp/" + name + ".tif</IMAGEPATH><TIMESTAMP>2026/12/17 10:00:00</TIMESTAMP></COVERPAGE>";
}

TEST(CoverPageDocuments, ListAnswersMakeTheSlots) {
  struct Case {
    const char* name;
    std::string body;
    std::size_t slotCount;
    std::map<int, std::string> names;
  };
  // The highest id decides the number of slots: up to 5 gives 5, from 6 on gives 20. Id 21
  // therefore still makes 20 slots but finds no place among them, and a page without an id or with
  // id 0 is dropped. For a repeated id the first page stays.
  const std::vector<Case> cases = {
      {"empty store", ListAnswer(""), 5, {}},
      {"highest 5", ListAnswer(Page("5", "e") + Page("2", "b")), 5, {{2, "b"}, {5, "e"}}},
      {"highest 6", ListAnswer(Page("6", "f")), 20, {{6, "f"}}},
      {"first of an id wins", ListAnswer(Page("1", "first") + Page("1", "second")), 5, {{1, "first"}}},
      {"no id or 0", ListAnswer(Page("", "none") + Page("0", "zero") + Page("2", "b")), 5, {{2, "b"}}},
      {"past 20", ListAnswer(Page("21", "u") + Page("3", "c")), 20, {{3, "c"}}},
  };
  for (const Case& c : cases) {
    std::vector<CoverPageEntry> entries;
    std::int32_t code = 0;
    ASSERT_EQ(DecodeListAnswerBytes(Bytes(c.body), entries, code), 0) << c.name;
    EXPECT_EQ(code, 600);
    const auto made = StoreSlots(entries);
    ASSERT_EQ(made.size(), c.slotCount) << c.name;
    for (std::size_t i = 0; i < made.size(); ++i) {
      // Slot ids count from 1 without gaps, so the slot with id n is at index n - 1. The tests
      // below rely on this when they pick entries.
      EXPECT_EQ(made[i].slotId, int(i + 1)) << c.name;
      const auto named = c.names.find(int(i + 1));
      const std::string name = named == c.names.end() ? "" : named->second;
      // Widening the name character by character is enough here because the names are plain ASCII.
      EXPECT_EQ(made[i].name, std::u16string(name.begin(), name.end())) << c.name << " " << i;
      EXPECT_EQ(made[i].imagePath.empty(), name.empty()) << c.name << " " << i;
    }
  }
  std::vector<CoverPageEntry> entries;
  std::int32_t code = 0;
  // A result of 0 means only that the answer could be read. The device's verdict is in the code,
  // here 601, and the caller has to look at it separately.
  EXPECT_EQ(DecodeListAnswerBytes(Bytes("<RESPONSE><CORD>601</CORD></RESPONSE>"), entries, code), 0);
  EXPECT_EQ(code, 601);
  EXPECT_NE(DecodeListAnswerBytes(Bytes("<RESPONSE></RESPONSE>"), entries, code), 0);
  EXPECT_NE(DecodeListAnswerBytes(Bytes("<RESPONSE><CODE>600</CODE>"), entries, code), 0);
}

// A path must start with a slash and hold no blanks or control characters. In an HTTP request line
// a blank would end the path, and CR LF would end the line itself.
TEST(CoverPageDocuments, ImagePathsThatMayBeRequested) {
  EXPECT_TRUE(IsRequestableImagePath(u"/cp/1.tif"));
  for (const std::u16string path : {u"", u"cp/1.tif", u"http://x/1.tif", u"/cp/1 .tif", u"/cp/\t1", u"/a\r\nB: c"})
    EXPECT_FALSE(IsRequestableImagePath(path));
}

// Each work folder is its own, readable by its user alone, and goes with everything in it.
TEST(CoverPageDocuments, AWorkFolderIsItsOwnAndLeavesNothing) {
  // Declared outside the block so that the path can still be checked after the folder objects have
  // been destroyed at its end.
  std::filesystem::path kept;
  {
    const StoreWorkFolder folder;
    const StoreWorkFolder other;
    ASSERT_FALSE(folder.Path().empty());
    EXPECT_NE(folder.Path(), other.Path());
    const auto status = std::filesystem::status(folder.Path());
    EXPECT_EQ(status.type(), std::filesystem::file_type::directory);
    // The mask leaves out the special mode bits, so that only the read, write and execute rights
    // are compared.
    EXPECT_EQ(status.permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // The folder must not be empty when it goes: this shows that its contents are deleted with it.
    testing::WriteFile(folder.Path() / "LIST_RET.XML", std::string(100, 'x'));
    kept = folder.Path();
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// Runs the store's commands against a simulated device, with a work folder of the test's own. The
// tests set slots or faults in the device, run a command, then compare the trace, the files left
// in the folder and the requests the device logged.
class CoverPageStore : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    // The base class comes first because the port is known only once the simulator runs. The port
    // set here stays in force beyond the test; ListFailures changes it to 1, and the next SetUp
    // puts it right.
    SimulatorFixture::SetUp();
    SetStorePort(HttpPort());
    folder_ = Temp() / "store";
    std::filesystem::create_directories(folder_);
  }

  // Slots of the state file: an id and a name.
  void SetSlots(const std::vector<std::pair<int, std::string>>& wanted) {
    GetDevice().Update([&](devicesim::DeviceState& state) {
      // The wanted slots replace whatever the device held and keep the order given, so a test can
      // hand them over unsorted.
      state.coverPages.clear();
      for (const auto& [id, name] : wanted) {
        auto& slot = state.coverPages.emplace_back();
        slot.id = id;
        slot.name = name;
      }
    });
  }

  // A trace log switched on at level 2 without times; its lines.
  std::unique_ptr<TraceLog> StartTrace() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTraceLogKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Both values must be in the registry before Configure is called with this key. Without times
    // the lines are the same on each run and can be compared as a whole.
    for (const auto& [name, value] : {std::pair{"OutLevel", DWORD{2}}, std::pair{"OutputTimeInfo", DWORD{0}}})
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(DWORD));
    RegCloseKey(key);
    auto log = std::make_unique<TraceLog>(programFolder_ / "Leafwright");
    log->Configure(kTraceLogKey, kTraceLogFileName, "");
    return log;
  }
  // This gives the whole log so far, not just the last command's lines, so a test that runs
  // several commands must search for text that names the command it means.
  std::string TraceText() const { return ReadText(platform::ProgramStorePath(programFolder_ / kTraceLogFileName)); }

  bool Exists(const char* name) const { return std::filesystem::exists(folder_ / name); }

  std::filesystem::path folder_;
  // Taken from the root in force when the test object is made, and used both to place the log and
  // to find it again.
  std::filesystem::path programFolder_ = platform_testing::CurrentRoot() / "Programs" / "Leafwright";
};

TEST_F(CoverPageStore, ListGivesTheSlotsAndTracesItsSteps) {
  // Given out of order on purpose: the entries must come back sorted into their slots, with slot 2
  // present but empty.
  SetSlots({{3, "Sales"}, {1, "Plain"}});
  auto trace = StartTrace();
  std::vector<CoverPageEntry> entries;
  ASSERT_EQ(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, u"Plain");
  EXPECT_EQ(entries[2].name, u"Sales");
  EXPECT_EQ(entries[1], (CoverPageEntry{2, {}, {}, {}}));
  const std::string port = std::to_string(HttpPort());
  const std::string f = folder_.string();
  EXPECT_EQ(TraceText(),
            "SEND LISTCOVERPAGE START\r\n"
            "SEND LISTCOVERPAGE PORT=" +
                port +
                "\r\n"
                "SEND LISTCOVERPAGE NETPATH=127.0.0.1\r\n"
                "SEND LISTCOVERPAGE NETNAME=/UPCMD.CGI\r\n"
                "SEND LISTCOVERPAGE LOCAL FILE=" +
                f +
                "/LIST_SEND.XML\r\n"
                "SEND LISTCOVERPAGE RET   FILE=" +
                f +
                "/LIST_RET.XML\r\n"
                "SEND LISTCOVERPAGE STEP 1 MAKE HEAD FILE\r\n"
                "SEND LISTCOVERPAGE STEP 2 ENCODE FILE\r\n"
                "SEND LISTCOVERPAGE STEP 3 POST\r\n"
                "SEND LISTCOVERPAGE STEP 4 DECODE RET\r\n");
  // A successful command deletes its three files; ListFailures shows that they stay after an
  // unreadable answer.
  EXPECT_FALSE(Exists("LIST_HEAD.XML") || Exists("LIST_SEND.XML") || Exists("LIST_RET.XML"));
  // The request as the device received it.
  const auto logged = Log().ForPath("/UPCMD.CGI");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].body.find("<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.</COVERPAGE>"),
            std::string::npos);

  SetSlots({{7, "Far"}});
  ASSERT_EQ(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  // Slot 7 raises the count to 20. It is 20 and not 25 because the new list replaces the five
  // entries from before.
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries[6].name, u"Far");
}

TEST_F(CoverPageStore, ListFailures) {
  auto trace = StartTrace();
  std::vector<CoverPageEntry> entries;
  // An answer that cannot be read: step 4 fails and the files stay.
  Faults().Set("/UPCMD.CGI", devicesim::Fault::Do(devicesim::FaultAction::MalformedBody));
  // The device does answer here, so steps 1 to 3 pass and the fault only shows when the reply is
  // decoded.
  EXPECT_NE(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  EXPECT_NE(TraceText().find("SEND LISTCOVERPAGE STEP 4 ERROR\r\n"), std::string::npos);
  EXPECT_TRUE(Exists("LIST_HEAD.XML") && Exists("LIST_SEND.XML") && Exists("LIST_RET.XML"));
  // No device: step 3 fails.
  Faults().ClearAll();
  // Nothing is expected to listen on port 1, so the post itself fails, and the entries stay empty.
  SetStorePort(1);
  EXPECT_NE(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  EXPECT_NE(TraceText().find("SEND LISTCOVERPAGE STEP 3 ERROR\r\n"), std::string::npos);
  EXPECT_TRUE(entries.empty());
}

FieldLayout OneFieldLayout(std::int32_t slot) {
  FieldLayout layout;
  layout.coverPageId = slot;
  layout.templateName = u"Sales";
  layout.recipient = {Field(0, 0, u"NAME")};
  return layout;
}

TEST_F(CoverPageStore, CreateAndImageTraceTheirStepsAndSendTheirRequests) {
  // Fixes the id the device will hand out, so that the test can follow it from the create answer
  // into the image request.
  GetDevice().Update([](devicesim::DeviceState& state) { state.nextCoverPageServiceId = 0xABCD; });
  auto trace = StartTrace();
  std::uint32_t serviceId = 0;
  ASSERT_EQ(CreateCoverPage(folder_, u"127.0.0.1", OneFieldLayout(3), serviceId, *trace), 0);
  EXPECT_EQ(serviceId, 0xABCDu);
  EXPECT_FALSE(Exists("CREATE_HEAD.XML") || Exists("CREATE_SEND.XML") || Exists("CREATE_RET.XML"));
  const auto image = testing::WriteFile("page.tif", std::string("II*\0 not read by the client"));
  EXPECT_NE(SendCoverPageImage(folder_, u"127.0.0.1", image, serviceId, *trace), 0);  // refused: not a page
  const std::string port = std::to_string(HttpPort()), f = folder_.string();
  // The log holds both commands in the order they ran. The create encodes its request before
  // making the head, whereas the list makes the head first. The refused image adds an error line
  // after its step 3.
  EXPECT_EQ(TraceText(),
            "SEND CREATECOVERPAGE MSG START\r\n"
            "SEND CREATECOVERPAGE MSG COVERPAGEID=3\r\n"
            "SEND CREATECOVERPAGE MSG PORT=" +
                port +
                "\r\n"
                "SEND CREATECOVERPAGE MSG NETPATH=127.0.0.1\r\n"
                "SEND CREATECOVERPAGE MSG NETNAME=/UPCMD.CGI\r\n"
                "SEND CREATECOVERPAGE MSG LOCAL FILE=" +
                f +
                "/CREATE_SEND.XML\r\n"
                "SEND CREATECOVERPAGE MSG RET   FILE=" +
                f +
                "/CREATE_RET.XML\r\n"
                "SEND CREATECOVERPAGE MSG STEP 1 ENCODE CREATE\r\n"
                "SEND CREATECOVERPAGE MSG STEP 2 MAKE HEAD\r\n"
                "SEND CREATECOVERPAGE MSG STEP 3 POST\r\n"
                "SEND CREATECOVERPAGE MSG STEP 4 DECODE RET\r\n"
                "SEND SEND_IMAGE START\r\n"
                "SEND SEND_IMAGE PORT=" +
                port +
                "\r\n"
                "SEND SEND_IMAGE NETPATH=127.0.0.1\r\n"
                "SEND SEND_IMAGE NETNAME=/UPDATA.CGI\r\n"
                "SEND SEND_IMAGE LOCAL FILE=" +
                image.string() +
                "\r\n"
                "SEND SEND_IMAGE RET   FILE=" +
                f +
                "/CPIMG_RET.XML\r\n"
                "SEND SEND_IMAGE STEP 1 MAKE HEAD FILE\r\n"
                "SEND SEND_IMAGE STEP 2 POST FILE\r\n"
                "SEND SEND_IMAGE STEP 3 DECODE RET\r\n"
                "SEND SEND_IMAGE STEP 3 ERROR\r\n");
  // The refused upload leaves its head and answer files behind, while the create before it, which
  // succeeded, removed its own.
  EXPECT_TRUE(Exists("CPIMG_HEAD.XML") && Exists("CPIMG_RET.XML"));

  // The requests as the device received them.
  const std::string closing = "\r\n--------Tideway--\r\n";
  // The expected body is built with the same encoders the command uses, so this part checks how
  // head, content and closing line are joined. The exact XML is pinned by the CreateRequest test.
  ASSERT_EQ(EncodeCreateRequest(Temp() / "expected.xml", OneFieldLayout(3)), 0);
  ASSERT_EQ(BuildMultipartBody(Temp() / "head.xml"), 0);
  const auto created = Log().ForPath("/UPCMD.CGI");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].body, ReadText(Temp() / "head.xml") + ReadText(Temp() / "expected.xml") + closing);
  const auto sent = Log().ForPath("/UPDATA.CGI");
  ASSERT_EQ(sent.size(), 1u);
  // This writes over the head file of the create request, so the comparison of that request has to
  // come before it.
  ASSERT_EQ(BuildMultipartBody(Temp() / "head.xml", 0xABCD, 1), 0);
  EXPECT_EQ(sent[0].body, ReadText(Temp() / "head.xml") + ReadText(image) + closing);
  // The service id travels as eight lower-case hexadecimal digits, filled up with zeros, in a part
  // of its own after the blank line that ends the part's headers.
  EXPECT_NE(sent[0].body.find("\r\n\r\n0000abcd\r\n"), std::string::npos);
}

TEST_F(CoverPageStore, RefusedAnswersFailTheCommands) {
  auto trace = StartTrace();
  std::uint32_t serviceId = 0;
  // Slot 21: the device refuses the layout; the files stay.
  EXPECT_NE(CreateCoverPage(folder_, u"127.0.0.1", OneFieldLayout(21), serviceId, *trace), 0);
  EXPECT_NE(TraceText().find("SEND CREATECOVERPAGE MSG STEP 4 ERROR\r\n"), std::string::npos);
  EXPECT_TRUE(Exists("CREATE_HEAD.XML") && Exists("CREATE_SEND.XML") && Exists("CREATE_RET.XML"));
  // Code 601 in a list answer: a failure without a step-4 line, the files deleted.
  GetDevice().Update([](devicesim::DeviceState& state) { state.coverPageFaultCode = 601; });
  std::vector<CoverPageEntry> entries;
  EXPECT_NE(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  // The log still holds the step 4 error of the create above, so the search names the list
  // command. Code 601 comes in a readable answer: decoding succeeds, the files go, and only the
  // command's result reports the failure.
  EXPECT_EQ(TraceText().find("SEND LISTCOVERPAGE STEP 4 ERROR"), std::string::npos);
  EXPECT_FALSE(Exists("LIST_HEAD.XML") || Exists("LIST_SEND.XML") || Exists("LIST_RET.XML"));
  // The code element named "CORD" reads as "CODE".
  GetDevice().Update([](devicesim::DeviceState& state) {
    // The fault code is cleared first, as otherwise the answers would still be refused and the
    // renamed element could not be tested.
    state.coverPageFaultCode = 0;
    state.coverPageCodeAsCord = true;
  });
  EXPECT_EQ(CreateCoverPage(folder_, u"127.0.0.1", OneFieldLayout(4), serviceId, *trace), 0);
  EXPECT_EQ(ListCoverPages(folder_, u"127.0.0.1", entries, *trace), 0);
  // Index 3 is slot 4, so this also shows that the create just before was stored by the device.
  EXPECT_EQ(entries.at(3).name, u"Sales");
}

// Takes a template the whole way: drawn objects become a layout and a page image, both go to the
// device, and the stored copy is compared with what was sent.
TEST_F(CoverPageStore, UploadOfATemplate) {
  // Drawing text with Qt needs an application object, so it must exist before the page is drawn.
  testing::EnsureGuiApplication();
  CDrawDoc doc;
  auto caption = std::make_unique<CDrawRect>(DocRect{-700, 1000, -100, 900});
  caption->fieldKind = kKindLabel;
  caption->text = "To:";
  caption->font.height = -40;
  std::strcpy(caption->font.faceName, "Arial");
  doc.AddObject(std::move(caption));
  auto field = std::make_unique<CDrawRect>(DocRect{-100, 1000, 600, 900});
  field->fieldKind = 14;
  field->text = "Recipient";
  doc.AddObject(std::move(field));
  // The caption is a label and belongs only to the picture; the layout keeps just the real field,
  // which is why the device ends up with one entry named NAME. The slot is filled in by the test
  // afterwards.
  FieldLayout layout = doc.BuildFieldLayout();
  layout.coverPageId = 2;

  std::uint32_t serviceId = 0;
  ASSERT_EQ(CreateCoverPage(folder_, u"127.0.0.1", layout, serviceId), 0);
  CPageImage image;
  ASSERT_TRUE(DrawUploadPage(doc, image));
  const auto bmp = Temp() / "Img1.bmp";
  // The bitmap is written to the given path, and the file to upload comes back under the returned
  // one. The bitmap is needed again below for the comparison.
  const auto page = image.MakeUploadFile(bmp);
  ASSERT_FALSE(page.empty());
  ASSERT_EQ(SendCoverPageImage(folder_, u"127.0.0.1", page, serviceId), 0);
  // The caller's image file is left in place after a successful upload, unlike the command's own
  // working files.
  EXPECT_TRUE(std::filesystem::exists(page));

  const devicesim::DeviceState state = GetDevice().Snapshot();
  EXPECT_EQ(state.coverPages.at(0).id, 2);
  EXPECT_EQ(state.coverPages.at(0).name, "Untitled");
  const devicesim::CoverPageContent& stored = state.coverPageContents.at(2);
  ASSERT_EQ(stored.layout.size(), 1u);
  EXPECT_EQ(stored.layout[0].keyword, "NAME");
  EXPECT_EQ(stored.imageCompression, 4);
  const auto storedFile = testing::WriteFile("stored.tif", stored.image);
  // The stored page is unpacked and must match the bitmap dot for dot, so neither the compression
  // nor the transfer lost anything. Comparing inside EXPECT_TRUE keeps a failure from printing two
  // whole pages.
  EXPECT_TRUE(testing::DecodePage(storedFile).black == testing::FromBmp(bmp).black);

  std::vector<CoverPageEntry> entries;
  ASSERT_EQ(ListCoverPages(folder_, u"127.0.0.1", entries), 0);
  // Index 1 is slot 2, the slot the layout was given. The device chose this path itself, and it
  // must also pass the check for paths that may be requested.
  EXPECT_EQ(entries.at(1).imagePath, u"/coverpage/2.tif");
  EXPECT_TRUE(IsRequestableImagePath(entries.at(1).imagePath));
  // A date of 10 characters, a blank and a time of 8 make 19.
  EXPECT_EQ(entries.at(1).timeStamp.size(), 19u);
}

}  // namespace
}  // namespace leafwright
