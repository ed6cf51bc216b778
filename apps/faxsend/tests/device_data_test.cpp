// The device data against the simulated device: the address book requests as the device logs
// them, every answer's result, the cover page list, and no request at all for a host name.
#include "telesend/device_data.h"
#include "telesend/device_worker.h"

#include <gtest/gtest.h>

#include "devicesim/request_password.h"
#include "devicesim/xml_reader.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/text.h"

namespace {

using devicesim::AddressEntry;
using telesend::CAIList;

class DeviceData : public devicesim::testing::SimulatorFixture {
 protected:
  // Fills the device before the tests talk to it: one user, a personal book of two entries, a
  // shared book of one, and three cover pages, one with a name of spaces only. The counts expected
  // below follow from this data.
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.users.push_back({"ann", "pw-ann", "Ann", "staff"});
      state.personalBooks["ann"] = {{"00000001", "Acme", "AKME", "Bo", "BO", "0123", "bo@acme"},
                                    {"00000002", "", "", "Cy", "SAI", "0456", ""}};
      state.sharedBook = {{"00000010", "Shared Co", "", "Di", "", "0789", "di@shared"}};
      state.coverPages = {{3, "Plain"}, {7, "   "}, {12, "Urgent"}};
    });
  }

  telesend::DeviceTarget Target() const { return {u"127.0.0.1", HttpPort()}; }
  // The password can be replaced to make the device refuse the user; the default is the one stored
  // above.
  telesend::DeviceUserInfo Ann(const char16_t* password = u"pw-ann") const { return {u"ann", password, u"127.0.0.1"}; }
};

// The personal book is fetched first and the shared one second, each with a request of its own.
// The test checks the filled lists, then the two logged requests byte for byte.
TEST_F(DeviceData, TheBooksArriveInOrderAndTheRequestsAreTheDocumentedOnes) {
  CAIList personal, shared;
  int progress = 0;
  EXPECT_EQ(telesend::RecvAddressInfo(Target(), Ann(), personal, shared, [&] { ++progress; }), 0);
  ASSERT_EQ(personal.size(), 2u);
  // The extra parentheses are needed: the macro would otherwise split its arguments at the commas
  // inside the braces.
  EXPECT_EQ(personal[0], (telesend::__TAG_AI__{u"00000001", u"Acme", u"AKME", u"Bo", u"BO", u"0123", u"bo@acme"}));
  EXPECT_EQ(personal[1].Name, u"Cy");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].EMail, u"di@shared");
  // Three steps were reported, as many as the entries of both books together, 2 + 1.
  EXPECT_EQ(progress, 3);

  const auto requests = Log().ForPath("/cgi-bin/GetAddressBookList.cgi");
  ASSERT_EQ(requests.size(), 2u);
  for (int book = 0; book < 2; ++book) {
    const devicesim::LoggedRequest& request = requests[book];
    EXPECT_EQ(request.method, "POST");
    // No HTTP sign-in is used; the user name and the password travel in the body's XML.
    EXPECT_EQ(request.Header("Authorization"), "");
    // The password element goes scrambled with the request's date and unscrambles to the password.
    const std::size_t open = request.body.find("<PASSWORD>"), close = request.body.find("</PASSWORD>");
    ASSERT_NE(open, std::string::npos);
    // 10 is the length of "<PASSWORD>", so this takes the text between the two tags.
    const std::string scrambled = request.body.substr(open + 10, close - open - 10);
    // The scrambling depends on the request's own Date header, so the key is taken from the logged
    // request and not from the test's clock.
    EXPECT_EQ(devicesim::UnscramblePassword(scrambled, *devicesim::RequestDateKey(request.Header("Date"))), "pw-ann");
    // The scrambled text changes with the date, so the copy cut from the body is put into the
    // expected document. The two flags are 1 and 0 for the personal book and 0 and 1 for the
    // shared one.
    const std::string expected =
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>GETADDRESSBOOKENTRIES</COMMAND><PARAM><USER_NAME>ann</USER_NAME>"
        "<PASSWORD>" +
        scrambled + "</PASSWORD><GETPRIVATEADDRESS>" + (book == 0 ? "1" : "0") +
        "</GETPRIVATEADDRESS><GETSHAREDADDRESS>" + (book == 0 ? "0" : "1") +
        "</GETSHAREDADDRESS></PARAM></REQUEST>\r\n";
    EXPECT_EQ(request.Header("Content-Type"), "application/xml");
    EXPECT_EQ(request.body, expected);
  }
}

// The first request's answer decides whether a second follows: a refused sign-in ends the fetch
// after one, while the busy answers, the unknown word and an empty book still lead to the request
// for the shared book.
TEST_F(DeviceData, EachAnswerGivesItsResult) {
  const struct {
    // The fixed word is set for the path and therefore answers both books' requests alike.
    const char* result;  // a fixed RESULT word, or nullptr for the device's own answer
    const char16_t* password;
    // Emptying the personal books changes the device for good, since no row fills them again. A
    // row that needs Ann's entries must come before this one.
    bool personalEmpty;
    int expected;
    std::size_t requests;
  } cases[] = {
      {nullptr, u"pw-ann", false, 0, 2},
      {nullptr, u"wrong", false, 1, 1},  // the shared book is not asked for
      {"FAIL_AUTHENTICATE_X", u"pw-ann", false, 1, 1},
      {"FAIL_ADDRESSBOOK_BUSY", u"pw-ann", false, 2, 2},
      {"FAIL_MACHINE_BUSY", u"pw-ann", false, 3, 2},
      {"FAIL_NO_SUCH_THING", u"pw-ann", false, 5, 2},  // like success: no COUNT decides
      {nullptr, u"pw-ann", true, 0, 2},                // an empty personal book (5) does not stop the shared one
  };
  for (const auto& c : cases) {
    // Clears the log so that each row counts its own requests; clearing the faults next removes
    // the previous row's fixed answer.
    Log().Clear();
    Faults().ClearAll();
    if (c.result) Faults().Set("/cgi-bin/GetAddressBookList.cgi", devicesim::Fault::Result(c.result));
    GetDevice().Update([&](devicesim::DeviceState& state) {
      if (c.personalEmpty) state.personalBooks.clear();
    });
    CAIList personal, shared;
    EXPECT_EQ(telesend::RecvAddressInfo(Target(), Ann(c.password), personal, shared, {}), c.expected)
        << (c.result ? c.result : "device");
    EXPECT_EQ(Log().ForPath("/cgi-bin/GetAddressBookList.cgi").size(), c.requests) << (c.result ? c.result : "device");
  }
}

// Status 500 and an unusable host both end in 6, but they differ in the log: the first sends a
// request, the second does not.
TEST_F(DeviceData, AFailedExchangeOrNoUsableAddressIsResult6) {
  CAIList personal, shared;
  Faults().Set("/cgi-bin/GetAddressBookList.cgi", devicesim::Fault::WithStatus(500));
  EXPECT_EQ(telesend::RecvAddressInfo(Target(), Ann(), personal, shared, {}), 6);
  Faults().ClearAll();
  // The request answered with 500 is in the log and would spoil the count of 0 at the end.
  Log().Clear();
  // A name, an IPv6 address and an address with three parts instead of four are all turned down
  // before anything is sent.
  for (const char16_t* host : {u"localhost", u"::1", u"127.0.0"}) {
    EXPECT_EQ(telesend::RecvAddressInfo({host, HttpPort()}, Ann(), personal, shared, {}), 6);
    EXPECT_TRUE(telesend::GetCoverPageList({host, HttpPort()}).empty());
  }
  EXPECT_EQ(Log().Size(), 0u);  // a host name sends nothing
}

TEST_F(DeviceData, CoverPagesWithANameAndAnIdAreListedInTheDevicesOrder) {
  // The page with id 7 is missing because its name is blank. The device state holds id then name,
  // while the list items hold name then id.
  EXPECT_EQ(telesend::GetCoverPageList(Target()),
            (std::vector<telesend::CoverPageItem>{{u"Plain", 3}, {u"Urgent", 12}}));
  const auto requests = Log().ForPath("/UPCMD.CGI");
  ASSERT_EQ(requests.size(), 1u);
  // The form: the request parameter "version" 1, then the document as "datafile".
  const std::string type = requests[0].Header("Content-Type");
  // The boundary is chosen by the sender, so it is read from the header, 9 being the length of
  // "boundary=". The next check proves that nothing else stands in the header.
  const std::string boundary = type.substr(type.find("boundary=") + 9);
  ASSERT_EQ(type, "multipart/form-data; boundary=" + boundary);
  // The document ends with its own CR LF, and another one belongs to the closing boundary, hence
  // the two in a row.
  EXPECT_EQ(requests[0].body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n--" +
                                  boundary +
                                  "\r\nContent-Disposition: form-data; name=\"datafile\"\r\n"
                                  "Content-Type: application/xml\r\n\r\n"
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<JOB><COMMAND>LIST</COMMAND>"
                                  "<TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.@</COVERPAGE></PARAM></JOB>\r\n\r\n--" +
                                  boundary + "--");
  Faults().Set("/UPCMD.CGI", devicesim::Fault::WithStatus(404));
  // A failed request gives an empty list, so a caller cannot tell it from a device without cover
  // pages.
  EXPECT_TRUE(telesend::GetCoverPageList(Target()).empty());
}

TEST_F(DeviceData, AQueueWithoutAStoredUserGivesNoUserInformation) {
  // The fields start filled, so the checks show that the call empties user name and password on
  // failure and does not just leave them alone.
  telesend::DeviceUserInfo info{u"x", u"y", u"z"};
  EXPECT_FALSE(telesend::GetUserInfoAndPriIPAddress(u"No Such Queue", info));
  EXPECT_EQ(info.userName, u"");
  EXPECT_EQ(info.password, u"");
}

// What the worker asked of the view, in order.
class RecordingView : public telesend::DeviceDataView {
 public:
  void EnableCommands(bool enabled) override { steps.push_back(enabled ? "commands on" : "commands off"); }
  // Answers from what SetCoverPages stored, which lets the second run of the worker find the list
  // filled and skip that request.
  bool CoverPageListEmpty() override { return coverPages.empty(); }
  void SetCoverPages(std::vector<telesend::CoverPageItem> pages, int position) override {
    coverPages = std::move(pages);
    steps.push_back("cover pages, select " + std::to_string(position));
  }
  void SetProgressRange(int low, int high) override {
    steps.push_back("range " + std::to_string(low) + "-" + std::to_string(high));
  }
  // Counted apart from the steps, so that the expected order does not depend on the number of
  // entries.
  void StepProgress() override { ++progress; }
  void SetProgressPosition(int position) override { steps.push_back("position " + std::to_string(position)); }
  void HandOverBooks(CAIList personal, CAIList shared) override {
    books[0] = std::move(personal);
    books[1] = std::move(shared);
    // The sizes are read from the stored lists, because the parameters have been moved from by
    // now.
    steps.push_back("books " + std::to_string(books[0].size()) + "+" + std::to_string(books[1].size()));
  }
  void ShowAddressBooks() override { steps.push_back("show books"); }
  void ShowError(const std::u16string& text) override { steps.push_back("error " + platform::WideToUtf8(text)); }

  std::vector<std::string> steps;
  std::vector<telesend::CoverPageItem> coverPages;
  CAIList books[2];
  int progress = 0;
};

// Runs the worker three times against one view: a full success on a thread of its own, then a
// refused password and a failed exchange by direct calls. In all of them the view keeps the cover
// pages from the first run.
TEST_F(DeviceData, TheWorkerFetchesCoverPagesOnceAndHandsTheBooksOver) {
  telesend::CTextSet texts;
  // The worker looks its error messages up by number, 2200 for a refused sign-in and 2201 for a
  // failed exchange, so both must be present.
  texts.texts[2200] = u"Authentication failed.";
  texts.texts[2201] = u"An error has occurred while communicating with the printer.";
  platform::ManualClock clock;
  RecordingView view;
  const auto start = clock.Now();
  // The last value, 1, is the position to select in the cover page list, and it returns in the
  // step "cover pages, select 1".
  auto request = std::make_unique<telesend::DeviceDataRequest>(telesend::DeviceDataRequest{Target(), Ann(), 1});
  // The worker writes to the view from its own thread, so the test joins it before reading any
  // recorded step.
  telesend::StartRecvDeviceDataThread(std::move(request), view, texts, clock).join();
  // The commands stay off from before the first request until the books are shown, and the bar is
  // set to its end, 2000, just before that.
  EXPECT_EQ(view.steps, (std::vector<std::string>{"commands off", "cover pages, select 1", "range 0-2000", "books 2+1",
                                                  "position 2000", "show books", "commands on"}));
  EXPECT_EQ(view.progress, 3);
  // The worker's one-second wait passes on the manual clock, so the test can measure it exactly.
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(view.coverPages.size(), 2u);

  // A retry with the list filled asks for the books only; a refused password shows text 2200 and
  // leaves the books hidden, though the (empty) books are handed over.
  view.steps.clear();
  Log().Clear();
  // Called directly, the same work returns false on failure. Neither "position 2000" nor "show
  // books" may appear, but the commands must come back on so that the user can try again.
  EXPECT_FALSE(telesend::RecvDeviceData({Target(), Ann(u"wrong"), 0}, view, texts, clock));
  EXPECT_EQ(view.steps, (std::vector<std::string>{"commands off", "range 0-2000", "books 0+0",
                                                  "error Authentication failed.", "commands on"}));
  EXPECT_TRUE(Log().ForPath("/UPCMD.CGI").empty());

  // A failed exchange: text 2201, the books not shown.
  view.steps.clear();
  Faults().Set("/cgi-bin/GetAddressBookList.cgi", devicesim::Fault::WithStatus(503));
  EXPECT_FALSE(telesend::RecvDeviceData({Target(), Ann(), 0}, view, texts, clock));
  // Index 3 follows "commands off", the range and the books. It holds because the filled list adds
  // no cover page step.
  EXPECT_EQ(view.steps[3], "error An error has occurred while communicating with the printer.");
}

}  // namespace
