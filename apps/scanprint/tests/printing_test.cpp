// Folder passes printing what the device delivers, on the recorder driver's queue.
#include <regex>

#include "tray_fixture.h"

namespace copyrelay::testing {
namespace {

namespace fs = std::filesystem;
using devicesim::DeliverScan;
using devicesim::ScanJpeg;

// Fixture whose device list gives place 3 to this computer's scans folder, with "Recorder" as its
// printer. Places and profile sections count from 1 and slots from 0, so place 3, section Folder3
// and slot 2 are the same thing throughout these tests.
class PrintingTest : public TrayFixture {
 protected:
  void SetUp() override {
    TrayFixture::SetUp();
    profile_->WriteText("Folder3", "Printer", "Recorder");
    // The slot is filled from the device's list, so the place has to be there before ReadAgentList
    // runs below.
    SetPlaces([&](devicesim::AgentListState& list) { list.places[2] = {1, local_, "Scans", "bob", ScansUnc(), ""}; });
    context_.clock = &clock_;
    clock_.SetWallTime(std::chrono::system_clock::from_time_t(1800000000));
    ConfigureRecorder("page=900x1200;dpi=100;devmode=1");
    ASSERT_TRUE(Tray().ReadAgentList());
    ASSERT_EQ(Tray().Slot(2).folder, scans_.string());
  }
  void ConfigureRecorder(const std::string& settings) {
    // Clearing after the change drops the lines of earlier prints; tests call this again to switch
    // the page, the resolution or the driver call that fails.
    recorder_.configure(settings.c_str());
    recorder_.clear();
  }
  // The recorder's lines of `kind` since the last call, the drawing calls cut to their rectangles.
  std::vector<std::string> Take(const std::string& kind) {
    // The lines are returned whole and the log is left as it is, so the same lines can be taken
    // twice. Calls and ConfigureRecorder are what empty it.
    std::vector<std::string> lines;
    std::istringstream log(recorder_.log());
    for (std::string line; std::getline(log, line);)
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }
  // The right edge of each page's first tile in the scan's pixels, page by page: which scan each
  // page printed.
  std::vector<int> FirstTileRights() {
    std::vector<int> rights;
    std::istringstream log(recorder_.log());
    // Set by DrvStartPage and dropped at the first blit after it, so a page drawn in many tiles
    // adds one number. The third value of src is the tile's right edge: 20 for a scan 80 pixels
    // wide and 15 for one of 60, about a quarter of the width.
    bool pageStarted = false;
    for (std::string line; std::getline(log, line);) {
      if (line.rfind("DrvStartPage", 0) == 0) pageStarted = true;
      std::smatch match;
      if (pageStarted && std::regex_search(line, match, std::regex("^DrvStretchBlt .* src=\\(-?\\d+,-?\\d+,(\\d+),"))) {
        rights.push_back(std::stoi(match[1]));
        pageStarted = false;
      }
    }
    return rights;
  }
  // Reduces the log to the document calls in their order, without the "Drv" and with a space after
  // each, then empties it. Two calls in a row therefore show what each step added, and anything
  // else wanted from the log must be read first.
  std::string Calls() {
    std::string calls;
    std::istringstream log(recorder_.log());
    for (std::string line; std::getline(log, line);) {
      for (const char* name : {"DrvStartDoc", "DrvSendPage", "DrvEndDoc"})
        if (line.rfind(name, 0) == 0) calls += std::string(name).substr(3) + " ";
    }
    recorder_.clear();
    return calls;
  }
  // Runs the slot's passes as the message loop would: the first, then every one asked for.
  void RunPasses() {
    Tray().ProcessFolder(2);
    // The count stops a slot that keeps asking for passes from hanging the test. Posts are cleared
    // before the pass and not after it, so one made during the pass still brings the next.
    for (int i = 0; i < 50 && host_.Posts() > 0; ++i) {
      host_.ClearPosts();
      Tray().ProcessFolder(2);
    }
  }
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception. The names
    // are sorted below because directory order is not defined.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path Temp() const { return context_.files.TempFolder(); }
  fs::path Unprinted() const { return context_.files.UnprintedFolder(); }
  std::string Log() {
    std::ifstream in(context_.files.LogFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The context keeps a pointer to this clock, so moving it changes the time the tray works with;
  // the log's stamps are checked against it.
  platform::ManualClock clock_;
};

// Copies are made in two ways. A single file is sent once and the driver is asked for the copies
// (copies=2, one SendPage). A set asks the driver for one copy and sends its pages again in order:
// 2 pages x 3 copies = 6 SendPage calls within one document.
TEST_F(PrintingTest, ScanFilesArePrintedAsTheirNamesSay) {
  const std::string a4 = ScanJpeg(80, 110, 10), narrow = ScanJpeg(60, 110, 10);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // delivered in this order, one pass each
    std::string devmode;                                     // of the document, "" for none
    std::string calls;
    std::vector<std::string> left, temp;
    std::vector<int> pages;  // the first tile's right edge, page by page: 20 the A4 scan, 15 the narrow
  } cases[] = {
      {"single file: copies 2, A4 turned",
       {{"scan-1-2-A4R-1234.jpg", a4}},
       "orientation=2 paper=9 copies=2 resolution=600x600",
       "StartDoc SendPage EndDoc ",
       {},
       {"scan-1-2-A4R-1234.jpg"},
       {20}},
      {"two-page set, copies 3: one document 1, 2, 1, 2, 1, 2",
       {{"scan-1-3-A4-77-S.jpg", a4}, {"scan-2E-3-A4-77-S.jpg", narrow}},
       "orientation=1 paper=9 copies=1 resolution=600x600",
       "StartDoc SendPage SendPage SendPage SendPage SendPage SendPage EndDoc ",
       {},
       {"scan-1-3-A4-77-S.jpg", "scan-2E-3-A4-77-S.jpg"},
       {20, 15, 20, 15, 20, 15}},
      {"page 2 alone stays", {{"scan-2-1-A4-78-S.jpg", a4}}, "", "", {"scan-2-1-A4-78-S.jpg"}, {}, {}},
      {"not scan files are left alone", {{"notes.jpg", a4}, {"a-b.jpg", a4}}, "", "", {"a-b.jpg", "notes.jpg"}, {}, {}},
      {"B6, which the printer lacks, prints on its own paper",
       {{"scan-1-1-B6-5.jpg", a4}},
       "orientation=1 paper=9 copies=1 resolution=600x600",
       "StartDoc SendPage EndDoc ",
       {},
       {"scan-1-1-B6-5.jpg"},
       {20}},
  };
  for (const auto& c : cases) {
    // Printed scans end up in Temp, so both folders are emptied or one case's files would show in
    // the next. RunPasses starts the first pass itself, so nothing here waits for the watch of the
    // recreated folder.
    for (const fs::path& folder : {scans_, Temp()}) fs::remove_all(folder), fs::create_directories(folder);
    recorder_.clear();
    for (const auto& [name, bytes] : c.files) {
      // Each file gets its passes before the next one arrives, so page 1 of a set is handled while
      // page 2 does not exist yet.
      DeliverScan(scans_, name, bytes);
      RunPasses();
    }
    const std::vector<std::string> pdev = Take("DrvEnablePDEV");
    // When nothing is printable the driver is not even opened.
    if (c.devmode.empty()) {
      EXPECT_TRUE(pdev.empty()) << c.what;
    } else {
      ASSERT_FALSE(pdev.empty()) << c.what;
      EXPECT_NE(pdev.front().find(c.devmode), std::string::npos) << c.what << ": " << pdev.front();
    }
    EXPECT_EQ(FirstTileRights(), c.pages) << c.what;
    // Comes after Take and FirstTileRights because it empties the log they read.
    EXPECT_EQ(Calls(), c.calls) << c.what;
    EXPECT_EQ(Files(scans_), c.left) << c.what;
    EXPECT_EQ(Files(Temp()), c.temp) << c.what;
  }
}

// A 400 x 520 scan at 50 dpi (HIMETRIC 10583 x 13758) on a 100 dpi page of 900 x 1200. Metric
// margins 42: 42 x 50 x 10 / 2539 = 8 pixels, 212 HIMETRIC; printed 100 x (400 - 16) / 50 = 768
// by 1008, tiles of 192 x 252. Inch margins 50: 25 pixels, printed 700 x 940. On a 500 x 600
// page the 768 x 1008 print is fitted by its height: 768 x 600 / 1008 = 457 x 600.
TEST_F(PrintingTest, TheRecorderGetsTheTilesAndTheSingleCallWorkedOutByHand) {
  const std::string scan = ScanJpeg(400, 520, 50);
  const struct {
    const char* what;
    bool metric, tiles;
    int margin;
    std::string page;
    std::vector<std::string> rects;
  } cases[] = {
      {"tiles, metric margins", true, true, 42, "page=900x1200;dpi=100", {}},
      {"one call, inch margins", false, false, 50, "page=900x1200;dpi=100", {"(0,0,700,940)"}},
      {"one call, fitted", true, false, 42, "page=500x600;dpi=100", {"(0,0,457,600)"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rects = c.rects;
    // Empty rects stand for the 4 x 4 tiles, 768 / 4 = 192 wide and 1008 / 4 = 252 high. The
    // column loop is the outer one because the order is compared too: (0,0,192,252) is followed by
    // (0,252,192,504).
    if (rects.empty())
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
          rects.push_back("(" + std::to_string(col * 192) + "," + std::to_string(row * 252) + "," +
                          std::to_string(col * 192 + 192) + "," + std::to_string(row * 252 + 252) + ")");
    context_.IsMetric = c.metric;
    // Memory chooses the way of drawing: 1 prints in tiles, 0 with a single call.
    profile_->WriteInt("Config", "Memory", c.tiles ? 1 : 0);
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) profile_->WriteInt("Folder3", side, c.margin);
    ASSERT_TRUE(Tray().ReadAgentList());  // takes the margins
    // Also removes the previous case's drawing lines, which Take would otherwise return again.
    ConfigureRecorder(c.page);
    DeliverScan(scans_, "scan-1-1-A4-9.jpg", scan);
    RunPasses();
    std::vector<std::string> drawn;
    for (const std::string& line : Take("DrvStretchBlt")) {
      std::smatch match;
      ASSERT_TRUE(std::regex_search(line, match, std::regex("rect=(\\([-0-9,]+\\))"))) << line;
      drawn.push_back(match[1]);
    }
    EXPECT_EQ(drawn, rects) << c.what;
    if (c.tiles) {
      // The first tile's source: HIMETRIC 212 to 212 + 2539 across, 212 to 212 + 3333 down.
      const std::string first = Take("DrvStretchBlt").front();
      // Back in pixels, 2751 x 400 / 10583 = 103.98 and 3545 x 520 / 13758 = 133.99. Rounding to
      // the nearest gives 104 and 134, where cutting off would lose a pixel on each side.
      EXPECT_NE(first.find("src=(8,8,104,134)"), std::string::npos) << first;
    }
  }
}

TEST_F(PrintingTest, TheLogNamesWhatWasPrintedAndAFileHeldOpenWaits) {
  profile_->WriteInt("Config", "Log", 1);
  context_.logOn = true;
  {
    // The delivery stays open after its first 100 bytes, and the passes inside this scope must
    // neither print nor move the file. Leaving the scope ends the delivery.
    devicesim::ScanDelivery delivery(scans_, "scan-1-1-B6-5.jpg", ScanJpeg(80, 110, 10));
    delivery.WriteNext(100);
    RunPasses();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Files(scans_), std::vector<std::string>{"scan-1-1-B6-5.jpg"});
  }
  RunPasses();
  EXPECT_EQ(Calls(), "StartDoc SendPage EndDoc ");
  // Both pages are in place before the first pass this time, and the small e marks the last page
  // just as a capital does.
  DeliverScan(scans_, "scan-1-2-A4-6-S.jpg", ScanJpeg(80, 110, 10));
  DeliverScan(scans_, "scan-2e-2-A4-6-S.jpg", ScanJpeg(80, 110, 10));
  RunPasses();
  std::tm local{};
  const std::time_t now = std::chrono::system_clock::to_time_t(clock_.WallNow());
  // The stamp is built from the test's clock in local time, so the expected header holds in any
  // time zone.
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  const std::string header = std::string("\r\n==================== ") + stamp + " ====================\r\n";
  // The B6 scan is logged with the paper it was printed on, A4. A set is logged once for all its
  // pages, each name followed by a space, hence the two spaces before "Printed"; Copy=2 is the
  // count from the file names.
  EXPECT_EQ(Log(), header +
                       "scan-1-1-B6-5.jpg Printed\nPrinter=Recorder, Paper=A4, Orient=1, Copy=1, Resolution=100x100\n" +
                       header +
                       "scan-1-2-A4-6-S.jpg scan-2e-2-A4-6-S.jpg  Printed\nPrinter=Recorder, Paper=A4, Orient=1, "
                       "Copy=2, Resolution=100x100\n");
}

// Page 1 prints as soon as it arrives and its document stays open for the pages to come. The
// timer, ten minutes here, is what closes it if the last page never does; the test fires it by
// hand instead of waiting.
TEST_F(PrintingTest, ASetWithoutItsLastPageEndsWhenItsTimeRunsOut) {
  DeliverScan(scans_, "scan-1-1-A4-7-S.jpg", ScanJpeg(80, 110, 10));
  RunPasses();
  ASSERT_TRUE(host_.timer.has_value());
  EXPECT_EQ(*host_.timer, std::chrono::milliseconds(600000));
  EXPECT_EQ(Calls(), "StartDoc SendPage ");
  Tray().OnPageTimer();
  EXPECT_FALSE(host_.timer.has_value());
  EXPECT_EQ(Calls(), "EndDoc ");
  EXPECT_EQ(Files(Temp()), std::vector<std::string>{"scan-1-1-A4-7-S.jpg"});
}

TEST_F(PrintingTest, AFailedPrintIsKeptUnprintedAndOnlyPrintedScansAreCleanedUp) {
  profile_->WriteInt("Config", "Log", 1);
  context_.logOn = true;
  ConfigureRecorder("page=900x1200;dpi=100;fail=DrvStartDoc");
  DeliverScan(scans_, "scan-1-1-A4-8.jpg", ScanJpeg(80, 110, 10));
  // With the print error dialog, Retry leaves the file for the next pass.
  profile_->WriteInt("Config", "Pop", 1);
  int asked = 0;
  // The first question is answered with Retry, every later one with Cancel.
  context_.askRetry = [&] { return ++asked == 1; };
  // The watch posts on its own time. Waiting for its post and clearing it ensures that the one
  // counted below was made by the retry.
  ASSERT_TRUE(host_.WaitForPost(2));  // the watch saw the file written
  host_.ClearPosts();
  Tray().ProcessFolder(2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(host_.Posts(), 1u);
  EXPECT_EQ(Files(scans_), std::vector<std::string>{"scan-1-1-A4-8.jpg"});
  // Cancel gives it up: kept apart from Temp, and logged.
  Tray().ProcessFolder(2);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Files(scans_), std::vector<std::string>{});
  EXPECT_EQ(Files(Unprinted()), std::vector<std::string>{"scan-1-1-A4-8.jpg"});
  EXPECT_NE(Log().find("scan-1-1-A4-8.jpg Not printed (print error)\n"), std::string::npos) << Log();

  // Clean-up: printed scans in Temp older than the retention go; other files stay.
  ConfigureRecorder("page=900x1200;dpi=100");
  DeliverScan(scans_, "scan-1-1-A4-9.jpg", ScanJpeg(80, 110, 10));
  DeliverScan(Temp(), "notes.jpg", "n");
  DeliverScan(Temp(), "a-b.jpg", "n");
  profile_->WriteInt("Config", "Delete", 1);
  profile_->WriteInt("Config", "Hour", 2);
  // File times come from the real clock, so the tray's clock is set an hour ahead of it and the
  // scan counts as about an hour old: too young for Hour=2, old enough for Hour=0.
  clock_.SetWallTime(std::chrono::system_clock::now() + std::chrono::hours(1));
  RunPasses();
  EXPECT_EQ(Files(Temp()), (std::vector<std::string>{"a-b.jpg", "notes.jpg", "scan-1-1-A4-9.jpg"}));
  profile_->WriteInt("Config", "Hour", 0);
  Tray().CleanUpTemp();
  EXPECT_EQ(Files(Temp()), (std::vector<std::string>{"a-b.jpg", "notes.jpg"}));
  // The name is a scan's and the file is as old as the other, but clean-up does not reach the
  // unprinted folder.
  EXPECT_EQ(Files(Unprinted()), std::vector<std::string>{"scan-1-1-A4-8.jpg"});
}

}  // namespace
}  // namespace copyrelay::testing
