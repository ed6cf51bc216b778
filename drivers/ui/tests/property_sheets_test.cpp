// The property sheets as the spooler and applications open them: the module loaded by the
// spooler, its pages in the common property sheet (compstui loaded by name), offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/compstui.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform/text.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "platform_testing/spooler_ports.h"
#include "qx71xpui/qx71xpui.h"
#include "queue_data.h"
#include "sheet_controls.h"
#include "ui_queue.h"

using namespace ui_testing;
using driverrecord::DriverDevmode;
using gui_testing::Child;

namespace {

// Opens the driver's property sheets through DocumentPropertiesW, through the compstui host,
// through PrinterProperties and through the printui entry, and checks what comes back. A sheet is
// modal, so a test first registers an action with OnModal and then makes the call. The action
// finds controls by object name, operates them and closes the sheet, and only then does the call
// return. ChangeStored prepares the record a sheet starts from, while the results are read from
// the output DEVMODE, the stored record or the queue's values. Locals filled by an action often
// start at a value the checks reject, so an action that never ran is noticed.
constexpr DWORD kPrompt = DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER;

// What the sheet function answered and the common property sheet was asked, in order.
struct SheetLog {
  // The module's own sheet function, set by the test before the host is called. RecordingSheets
  // stands in front of it and passes each call on.
  PFNPROPSHEETUI sheets = nullptr;
  // The host's function for adding pages, taken from the sheet information at INIT. It stays null
  // until then.
  PFNCOMPROPSHEET host = nullptr;
  std::vector<std::string> calls;
  // One entry for each page the module adds, in the order added.
  std::vector<DWORD> pageFlags;
  WORD headerSize = 0, headerFlags = 0;
};
// The recording functions have the host's fixed signatures with no room for a pointer of the
// test's own, so they find the log here. A test sets it before calling the host and clears it
// after. It points to a local of that test, and only one recording can run at a time.
SheetLog* g_log = nullptr;

// Stands in for the host's function while the module adds its pages. It notes the flags before
// passing the call on, so they are recorded as the module set them, and it returns the host's
// answer unchanged.
LONG_PTR RecordingHost(HANDLE sheet, UINT function, LPARAM first, LPARAM second) {
  if (function == CPSFUNC_ADD_PROPSHEETPAGEW)
    g_log->pageFlags.push_back(reinterpret_cast<PROPSHEETPAGEW*>(first)->dwFlags);
  return g_log->host(sheet, function, first, second);
}

LONG RecordingSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  SheetLog& log = *g_log;
  // Indexed by the reason code, so the order has to match the PROPSHEETUI_REASON values: 0 is
  // INIT, 1 GET_INFO_HEADER, 2 DESTROY and 3 SET_RESULT.
  static const char* const kReasons[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"};
  log.calls.push_back(kReasons[info->Reason]);
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    // The swap has to come before the module is called, because the module adds its pages during
    // this very call. Done later, no page would be recorded.
    log.host = info->pfnComPropSheet;
    info->pfnComPropSheet = &RecordingHost;
  }
  const LONG answer = log.sheets(info, lParam);
  // The header is read after the call, since the module fills it in while answering this reason.
  if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    log.headerSize = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->cbSize;
    log.headerFlags = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->Flags;
  }
  return answer;
}

// Looks a page up by position without showing it. Index 0 is the page the sheet opens with.
QWidget* SheetPageOf(QWidget* sheet, int index = 0) { return Child<QTabWidget>(sheet, "Tabs")->widget(index); }

// Shows the page of the sheet named `name` and returns it.
QWidget* ShowPage(QWidget* sheet, const char* name) {
  auto* tabs = Child<QTabWidget>(sheet, "Tabs");
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->objectName() != name) continue;
    // Making the page current matters beyond finding it: only a page that has been shown applies
    // its settings and sets the result when OK is pressed.
    tabs->setCurrentIndex(i);
    return tabs->widget(i);
  }
  // A missing page stops the action here with its name, instead of a null pointer failing
  // somewhere later.
  throw std::runtime_error(std::string("no page ") + name);
}
// This changes the current tab as well as returning the page, so calling it inside an expression
// has a lasting effect on the sheet.
QWidget* LayoutPage(QWidget* sheet) { return ShowPage(sheet, "PageLayoutPage"); }

// A local port of that name; FILE: is always there.
void AddLocalPort(const std::u16string& name) {
  if (name == u"FILE:") return;
  // The size is in bytes and includes the terminating zero: "LPT1:" is 5 characters, so 12 bytes
  // are passed.
  ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", name.c_str(), (name.size() + 1) * 2), 0u)
      << platform::WideToUtf8(name);
}

class PropertySheetsTest : public UiQueueTest {
 protected:
  // Measure "0" selects the metric defaults, on which the A4 and millimetre expectations rest. The
  // port has to exist before a test adds a queue on it.
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
    AddLocalPort(u"LPT1:");
  }
  // A queue of the printer build on a port that keeps the layout features.
  HANDLE AddQueue(const std::u16string& name, const std::u16string& port = u"LPT1:") {
    // This overload hides the base class's AddQueue, so a test that wants a fax queue has to name
    // UiQueueTest::AddQueue explicitly.
    return UiQueueTest::AddQueue(name, false, port);
  }

  // Returns the settings record kept with the queue, as opposed to the DEVMODE a sheet returns.
  // The two differ after OK unless DM_USER_DEFAULT was given.
  driverrecord::PrinterData Stored(HANDLE printer) {
    driverrecord::PrinterData record{};
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    return record;
  }
  // The driver's DEVMODE of the queue, as an application gets it.
  DriverDevmode DefaultDevmode(HANDLE printer) {
    DriverDevmode devmode{};
    // DM_OUT_BUFFER without DM_IN_PROMPT asks for the DEVMODE alone, so no sheet opens and no
    // action has to be registered.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &devmode.Public, nullptr, DM_OUT_BUFFER), IDOK);
    return devmode;
  }
  // Opens the document sheet and returns IDOK or IDCANCEL. A null input passes no input buffer,
  // and the callers then choose a mode without DM_IN_BUFFER. The input is not const because the
  // driver may rewrite it in place, which one of the tests checks.
  LONG Prompt(HANDLE printer, DriverDevmode* in, DriverDevmode& out, DWORD mode = kPrompt) {
    return DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, in != nullptr ? &in->Public : nullptr, mode);
  }
};

TEST_F(PropertySheetsTest, DocumentSheetRunsInTheHostsOrderAndWritesTheResult) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  // With the duplex unit installed the two-sided choices can be used. Without it the click on 1161
  // below would have no effect.
  ChangeStored(printer, [](auto& r) { r.DeviceOptions.DuplexUnit = 1; });
  const platform::DriverFile module = Module(printer);
  const platform::Library host = platform::Library::Load("compstui.dll");
  SheetLog log;
  log.sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  ASSERT_NE(log.sheets, nullptr);
  g_log = &log;
  DriverDevmode in = DefaultDevmode(printer), out{};
  // A local string because the header's name field points to non-const characters. It must live
  // until the host has returned, as must both DEVMODEs.
  std::u16string name = u"Q";
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,           printer,    name.data(),
                                &in.Public,    &out.Public, sizeof out, kPrompt | DM_UPDATE};
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    EXPECT_EQ(paper->objectName(), "PaperPage");
    EXPECT_TRUE(Child<QRadioButton>(paper, "1109")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(paper, "1112")->isChecked());
    platform_testing::SaveScreenshot(*sheet, "document_sheet_paper");
    // Showing a second page is what makes the second SET_RESULT appear in the recorded calls. The
    // other three of the five pages are never shown and add none.
    QWidget* page = LayoutPage(sheet);
    // Apply is hidden because the module sets PSUIHDRF_NOAPPLYNOW in the header, which is checked
    // after the sheet has closed.
    EXPECT_FALSE(Child<QPushButton>(sheet, "Apply")->isVisible());
    Choose(page, "1154", 1);  // 2-up
    EXPECT_TRUE(Child<QRadioButton>(page, "1161")->isEnabled());
    QTest::mouseClick(Child<QRadioButton>(page, "1161"), Qt::LeftButton);
    EXPECT_TRUE(Child<QRadioButton>(page, "1161")->isChecked());
    platform_testing::SaveScreenshot(*sheet, "document_sheet_page_layout");
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DWORD result = 0;
  const auto show = host.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW");
  EXPECT_EQ(show(nullptr, &RecordingSheets, reinterpret_cast<LPARAM>(&header), &result), CPSUI_OK);
  g_log = nullptr;
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  // Each page that was shown applies and sets the result.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "SET_RESULT", "SET_RESULT", "DESTROY"}));
  // The size of the header structure with 64-bit pointers: two 2-byte fields, 4 bytes of padding
  // and four 8-byte members make 40.
  EXPECT_EQ(log.headerSize, 40);
  EXPECT_EQ(log.headerFlags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  // The resource library beside the module is a UI text source: the page carries its title.
  ASSERT_EQ(log.pageFlags.size(), 5u);
  // The queue's driver has no help file: no page offers help.
  for (DWORD flags : log.pageFlags) {
    EXPECT_NE(flags & PSP_USETITLE, 0u);
    EXPECT_EQ(flags & PSP_HASHELP, 0u);
    EXPECT_NE(flags & PSP_USEFUSIONCONTEXT, 0u);
  }
  // The 2-up choice and the two-sided choice both have to arrive in the private part, which shows
  // that the Page Layout page applied its controls.
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(out.Private.LayoutSettings.Duplex, 1);
  EXPECT_EQ(out.Public.dmSize, sizeof(DEVMODEW));
  // The switch of the application's duplex field is off: simplex.
  EXPECT_EQ(out.Public.dmDuplex, 1);
}

TEST_F(PropertySheetsTest, WithoutATextSourceThePagesKeepTheirTemplateTitles) {
  // The library is removed before the module is loaded for the sheet, so the pages find no text
  // source and keep the titles of their dialog templates.
  std::filesystem::remove(DriverFolder() / "qx71xprc.so");
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  const platform::DriverFile module = Module(printer);
  const platform::Library host = platform::Library::Load("compstui.dll");
  SheetLog log;
  log.sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  g_log = &log;
  DriverDevmode out{};
  std::u16string name = u"Q";
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,           printer,    name.data(),
                                nullptr,       &out.Public, sizeof out, DM_IN_PROMPT | DM_OUT_BUFFER};
  QStringList titles;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    auto* tabs = Child<QTabWidget>(sheet, "Tabs");
    // The titles are collected while the sheet is open, because its widgets belong to the sheet
    // and are not available once the host has returned.
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  DWORD result = 0;
  EXPECT_EQ(host.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW")(nullptr, &RecordingSheets,
                                                                            reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  g_log = nullptr;
  EXPECT_EQ(titles, (QStringList{"Paper", "Page Layout", "Print Quality", "Destination", "Extended Functions"}));
  ASSERT_EQ(log.pageFlags.size(), 5u);
  // A clear PSP_USETITLE flag tells the host to take the title from the page's template instead of
  // from the page structure.
  for (DWORD flags : log.pageFlags) EXPECT_EQ(flags & PSP_USETITLE, 0u);
  // Cancel sets no result.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "DESTROY"}));
}

TEST_F(PropertySheetsTest, PaperPageChoicesFollowTheInstalledOptionsAndReachTheOutput) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  // The record starts with Combine and duplex on, sorting off, the second cassette installed and
  // no bypass tray. Each of these is either changed by a rule below or decides which sources are
  // offered.
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.DuplexUnit = 1;
    r.DeviceOptions.Cassette2 = 1;
    r.DeviceOptions.BypassTray = 0;
    r.LayoutSettings.NupLayout = 1;
    r.LayoutSettings.Duplex = 1;
    r.PaperSettings.Sort = 0;
  });
  std::vector<int> sources;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    auto* source = Child<QComboBox>(paper, "1122");
    // The sources are compared by item data and not by their text, so the check does not depend on
    // the wording or language of the list.
    for (int i = 0; i < source->count(); ++i) sources.push_back(source->itemData(i).toInt());
    QTest::mouseClick(Child<QRadioButton>(paper, "1110"), Qt::LeftButton);
    // A zoom other than 100 % switches Combine off; more than one copy with duplex sorts.
    Child<QSpinBox>(paper, "1114")->setValue(50);
    Child<QSpinBox>(paper, "1102")->setValue(3);
    Choose(paper, "1122", 2);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  EXPECT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  // The second cassette adds source 2, and the missing bypass tray adds nothing. Where the tray is
  // installed, the cover sheet dialog offers a further source with the number 6.
  EXPECT_EQ(sources, (std::vector<int>{0, 1, 2}));
  const auto& paper = out.Private.PaperSettings;
  EXPECT_EQ(paper.Orientation, 2);
  EXPECT_EQ(out.Public.dmOrientation, 2);
  // Zoom is kept in tenths of a percent: the 50 entered in the spin box is stored as 500, and 100
  // % is 1000.
  EXPECT_EQ(paper.Zoom, 500);
  // The record started with 2-up (1). The zoom entered on the Paper page has switched it off,
  // although the Page Layout page was never shown.
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 0);
  EXPECT_EQ(paper.OutputPaper, -1);
  EXPECT_EQ(paper.Copies, 3);
  EXPECT_EQ(out.Public.dmCopies, 3);
  // Sorting started at 0 and was not touched on the page. The setting rule turned it on when 3
  // copies met duplex.
  EXPECT_EQ(paper.Sort, 1);
  EXPECT_EQ(paper.PaperSource, 2);
  EXPECT_EQ(out.Public.dmDefaultSource, 3);  // DMBIN_LOWER: the 2nd cassette
}

TEST_F(PropertySheetsTest, FaxPaperPageSetsTheResolution) {
  HANDLE printer = UiQueueTest::AddQueue(u"Fax", true, u"LPT1:");
  ASSERT_NE(printer, nullptr);
  bool copies = true;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    EXPECT_EQ(paper->objectName(), "FaxPaperPage");
    // Searches with findChild because a null answer is the expected result here: the fax page has
    // no control for copies.
    copies = paper->findChild<QWidget*>("1102") != nullptr;
    Choose(paper, "1206", 2);
    platform_testing::SaveScreenshot(*sheet, "fax_document_sheet_paper");
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  // The fax build has a DEVMODE of its own, so the Prompt helper, which takes the printer build's
  // type, cannot be used.
  driverrecord::fax::DriverDevmode out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_FALSE(copies);
  EXPECT_EQ(out.Private.QualitySettings.Resolution, 2);
  // The entry with data 2 also has to reach the public part, as a vertical resolution of 400,
  // where an application can read it.
  EXPECT_EQ(out.Public.dmYResolution, 400);
}

// Every way the document sheet refuses to open.
TEST_F(PropertySheetsTest, DocumentSheetRefusals) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  const platform::DriverFile module = Module(printer);
  const auto sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  const auto device = module.Bind<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
  std::u16string name = u"Q";
  // Each case damages a single part of an otherwise valid call, so a refusal can be traced to that
  // part.
  struct Case {
    const char* name;
    std::function<void(PROPSHEETUI_INFO&, DOCUMENTPROPERTYHEADER&, DriverDevmode&)> change;
  };
  const Case cases[] = {
      {"no header", [](auto& info, auto&, auto&) { info.lParamInit = 0; }},
      {"printer unreadable", [](auto&, auto& header, auto&) { header.hPrinter = reinterpret_cast<HANDLE>(0x1234); }},
      {"private part one byte short", [](auto&, auto&, auto& in) { in.Public.dmDriverExtra = 4883; }},
      {"public part short", [](auto&, auto&, auto& in) { in.Public.dmSize = 219; }},
      {"neither input nor output", [](auto&, auto& header, auto&) { header.pdmIn = header.pdmOut = nullptr; }},
      {"result without output",
       [](auto& info, auto& header, auto&) {
         // The other cases are refused at INIT. This one asks for the result of a sheet while
         // there is no output buffer to put it in.
         info.Reason = PROPSHEETUI_REASON_SET_RESULT;
         header.pdmOut = nullptr;
       }},
  };
  for (const Case& c : cases) {
    // Every case gets fresh buffers, because a change writes into the DEVMODE, the header or the
    // sheet information and would otherwise carry over into the next case.
    DriverDevmode in = DefaultDevmode(printer), out{};
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), &in.Public, &out.Public, sizeof out, kPrompt};
    // The host's handle and function are null here. The module must therefore refuse before it
    // tries to add a page.
    PROPSHEETUI_INFO info{
        sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr, reinterpret_cast<LPARAM>(&header), 0, 0};
    c.change(info, header, in);
    SETRESULT_INFO set{sizeof set, 0, nullptr, CPSUI_OK};
    EXPECT_EQ(sheets(&info, reinterpret_cast<LPARAM>(&set)), -1) << c.name;
    // UserData is where a sheet function keeps its context between calls. After a refusal it must
    // still be 0, since no later DESTROY would release a context left there.
    EXPECT_EQ(info.UserData, 0u) << c.name;
  }
  // The device sheet without its header or with a reason it does not know.
  PROPSHEETUI_INFO info{sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr, 0, 0, 0};
  EXPECT_EQ(device(&info, 0), -1);
  EXPECT_EQ(device(nullptr, 0), -1);
  DEVICEPROPERTYHEADER deviceHeader{sizeof deviceHeader, 0, printer, name.data()};
  // From here on the header is valid, so the unknown reason 7 is the only cause left for the
  // refusal.
  info.lParamInit = reinterpret_cast<LPARAM>(&deviceHeader);
  info.Reason = 7;
  EXPECT_EQ(device(&info, 0), -1);
}

TEST_F(PropertySheetsTest, AnInputOfTheRightSizeButBadVersionIsRebuiltAndTheSheetOpens) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  DriverDevmode in = DefaultDevmode(printer), out{};
  // Only the version is wrong and both sizes stay right. That separates this case from the short
  // buffers, which are refused: here the sheet opens on a rebuilt DEVMODE.
  in.Public.dmSpecVersion = 0x123;
  gui_testing::OnModal("PropertySheet",
                       [](QWidget* sheet) { QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton); });
  EXPECT_EQ(Prompt(printer, &in, out), IDOK);
  // The rebuilt DEVMODE is written back to the caller's own input buffer and does not only appear
  // in the output.
  EXPECT_EQ(in.Public.dmSpecVersion, driverrecord::kSpecVersion);
  EXPECT_EQ(out.Public.dmSpecVersion, driverrecord::kSpecVersion);
}

TEST_F(PropertySheetsTest, FileShareAndWebPortsOpenWithoutTheLayoutFeatures) {
  struct Case {
    const char16_t* port;
    bool layoutOff;
  };
  // The stand-in's spooler keeps no port named as a share: its rule is checked without a queue.
  const Case cases[] = {{u"FILE:", true}, {u"http://host/ipp", true}, {u"LPT1:", false}};
  int n = 0;
  for (const Case& c : cases) {
    const std::u16string name = u"Q" + platform::Utf8ToWide(std::to_string(n++));
    // SetUp has already added LPT1:, so only the other ports are added here.
    if (c.port != std::u16string(u"LPT1:")) AddLocalPort(c.port);
    HANDLE printer = AddQueue(name, c.port);
    ASSERT_NE(printer, nullptr) << platform::WideToUtf8(c.port);
    // All these settings are switched on, so that on a file or web port each one has something to
    // be cleared and on LPT1: something that can be kept.
    ChangeStored(printer, [](auto& r) {
      r.PaperSettings.Zoom = 500;
      r.PaperSettings.FitToPaper = 1;
      r.LayoutSettings.NupLayout = 3;
      r.LayoutSettings.SeparatorLine = 1;
      r.LayoutSettings.Booklet = 6;
      r.LayoutSettings.Duplex = 1;
    });
    DriverDevmode out{};
    bool combineEnabled = false, zoomEnabled = false;
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      QWidget* paper = SheetPageOf(sheet);
      // Either control being enabled counts as zoom being available. For a port without the layout
      // features both must therefore be disabled.
      zoomEnabled = Child<QRadioButton>(paper, "1112")->isEnabled() || Child<QSpinBox>(paper, "1114")->isEnabled();
      combineEnabled = Child<QComboBox>(LayoutPage(sheet), "1154")->isEnabled();
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    EXPECT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    const auto& paper = out.Private.PaperSettings;
    const auto& layout = out.Private.LayoutSettings;
    const std::string port = platform::WideToUtf8(c.port);
    EXPECT_EQ(combineEnabled, !c.layoutOff) << port;
    EXPECT_EQ(zoomEnabled, !c.layoutOff) << port;
    // On a file or web port every one of the five settings must be back at its neutral value, with
    // zoom at 1000, which is 100 %. On LPT1: the check holds as soon as one of them has survived,
    // so it does not demand that all stay together.
    EXPECT_EQ(paper.Zoom == 1000 && paper.FitToPaper == 0 && layout.NupLayout == 0 && layout.SeparatorLine == 0 &&
                  layout.Booklet == 0,
              c.layoutOff)
        << port;
  }
}

TEST_F(PropertySheetsTest, UserDefaultSavesThePrinterDataAndAFailedSaveKeepsTheSheetOpen) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  DriverDevmode out{};
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    Choose(LayoutPage(sheet), "1154", 3);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  // DM_USER_DEFAULT is what makes OK write the choices to the queue's stored record as well as to
  // the output.
  EXPECT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT), IDOK);
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 3);

  // A user who may not change the printer is told, and the sheet stays until Cancel.
  std::u16string name = u"Q";
  // A handle opened for use only can show the sheet but lacks the right to change the printer,
  // which makes the save on OK fail.
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &user, &use));
  bool stayed = false;
  // The recorder has to exist before OK is clicked, so that the box reporting the failed save is
  // caught.
  gui_testing::MessageRecorder messages;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    // The choice 5 differs from the stored 3, so a save that went through in spite of the missing
    // right would show in the last check.
    Choose(LayoutPage(sheet), "1154", 5);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    // Read directly after the click on OK, while the action still runs. The Cancel that follows is
    // needed to close the sheet and let Prompt return.
    stayed = sheet->isVisible();
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  EXPECT_EQ(Prompt(user, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT), IDCANCEL);
  ClosePrinter(user);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 3);
}

TEST_F(PropertySheetsTest, TheOutputNeverCarriesThePassword) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  DriverDevmode in = DefaultDevmode(printer), out{};
  // Twelve bytes are the six UTF-16 characters of the word, without its terminating zero.
  std::memcpy(in.Private.AuthUserInfo.Password, u"secret", 12);
  gui_testing::OnModal("PropertySheet",
                       [](QWidget* sheet) { QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton); });
  EXPECT_EQ(Prompt(printer, &in, out), IDOK);
  const WCHAR zero[36]{};
  // The comparison covers 72 bytes, 36 characters of 2 bytes each, so a remainder behind the first
  // zero would also be found.
  EXPECT_EQ(std::memcmp(out.Private.AuthUserInfo.Password, zero, sizeof zero), 0);
}

// Two sheets of one module open at once: closing one leaves the other's apply and About to it.
TEST_F(PropertySheetsTest, TwoOpenSheetsKeepTheirOwnContexts) {
  HANDLE first = AddQueue(u"First");
  HANDLE second = AddQueue(u"Second");
  ASSERT_TRUE(first != nullptr && second != nullptr);
  DriverDevmode firstOut{}, secondOut{};
  LONG secondAnswer = 0;
  QString aboutDriver;
  gui_testing::OnModal("PropertySheet", [&](QWidget* firstSheet) {
    Choose(LayoutPage(firstSheet), "1154", 1);
    // The second sheet opens over the first and is closed with Cancel.
    auto* watcher = new QTimer(firstSheet);
    // The timer looks for the second sheet from inside the event loop that this sheet runs,
    // because Prompt below does not return until the sheet has been closed.
    QObject::connect(watcher, &QTimer::timeout, [watcher, firstSheet] {
      QWidget* modal = QApplication::activeModalWidget();
      // The first sheet is itself modal and has the same object name, so it is excluded by its
      // pointer. Any other modal window is left alone until a second property sheet appears.
      if (modal == nullptr || modal == firstSheet || modal->objectName() != "PropertySheet") return;
      // Stopped before the clicks, as these can run events and would let the timer fire again on
      // the same sheet.
      watcher->stop();
      Choose(LayoutPage(modal), "1154", 5);
      QTest::mouseClick(Child<QPushButton>(modal, "IDCANCEL"), Qt::LeftButton);
    });
    watcher->start(10);
    secondAnswer = Prompt(second, nullptr, secondOut, DM_IN_PROMPT | DM_OUT_BUFFER);
    // About is opened only after the second sheet has closed. If closing it had taken the shared
    // state along, the first sheet could no longer show its driver's name here.
    gui_testing::OnModal("AboutDialog", [&](QWidget* about) {
      aboutDriver = Child<QLabel>(about, "1351")->text();
      EXPECT_TRUE(platform_testing::MnemonicFaults(*about).empty());
      platform_testing::SaveScreenshot(*about, "about_dialog");
      QTest::mouseClick(Child<QPushButton>(about, "IDOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(LayoutPage(firstSheet), "1002"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(firstSheet, "IDOK"), Qt::LeftButton);
  });
  EXPECT_EQ(Prompt(first, nullptr, firstOut, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(secondAnswer, IDCANCEL);
  // The first sheet's 1 must arrive and not the 5 chosen in the cancelled second sheet.
  EXPECT_EQ(firstOut.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(aboutDriver, platform::gui::Q(std::u16string(kPrinterDriver)));
}

// Help is offered only where the driver's help file is there: the sheet's Help button on the pages
// and the Help button of the Layout Settings dialog are enabled with it and disabled without.
TEST_F(PropertySheetsTest, HelpIsOfferedOnlyWithTheDriversHelpFile) {
  struct Case {
    const char16_t* queue;
    const char16_t* helpFile;  // the driver's help file, null: none named
    bool present;
  } const cases[] = {{u"None", nullptr, false}, {u"Missing", u"missing.chm", false}, {u"Present", u"qx71xp.chm", true}};
  // The file is there for all three cases. "Missing" names a file that does not exist and "None"
  // names no file, so neither may pick this one up.
  std::ofstream(DriverFolder() / "qx71xp.chm", std::ios::binary) << "ITSF";
  for (const Case& c : cases) {
    // The help file is a property of the driver and not of the queue, so each case needs a driver
    // of its own.
    const std::u16string driver = u"Help Driver " + std::u16string(c.queue);
    ASSERT_TRUE(platform_testing::AddPrinterDriver(driver, u"qx71xpgd.so", u"qx71xprt.ini", u"qx71xpui.so",
                                                   platform_testing::NativeDriverEnvironment().name,
                                                   c.helpFile != nullptr ? c.helpFile : u""));
    HANDLE printer = platform_testing::AddPrintQueue(c.queue, u"LPT1:", driver);
    ASSERT_NE(printer, nullptr);
    // This queue is not made by the fixture's AddQueue, so it has to be entered in the fixture's
    // list by hand.
    printers_.push_back(printer);
    // Combine must be on, because the Layout Settings button is disabled when NupLayout is 0 and
    // the dialog could then not be opened.
    ChangeStored(printer, [](auto& r) { r.LayoutSettings.NupLayout = 3; });
    const std::string name = platform::WideToUtf8(c.queue);
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      EXPECT_EQ(Child<QPushButton>(sheet, "Help")->isEnabled(), c.present) << name;
      QWidget* page = LayoutPage(sheet);
      // Asked again after the page change, since the state of the Help button belongs to the page
      // being shown.
      EXPECT_EQ(Child<QPushButton>(sheet, "Help")->isEnabled(), c.present) << name;
      gui_testing::OnModal("LayoutSettingsDialog", [&](QWidget* dialog) {
        // The dialog's Help button carries the standard number 9, IDHELP, as its object name.
        EXPECT_EQ(Child<QPushButton>(dialog, "9")->isEnabled(), c.present) << name;
        QTest::mouseClick(Child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
      });
      QTest::mouseClick(Child<QPushButton>(page, "1152"), Qt::LeftButton);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
    });
    DriverDevmode out{};
    EXPECT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL) << name;
  }
}

TEST_F(PropertySheetsTest, PrinterPropertiesShowsTheDeviceSheetWithAboutInBothBuilds) {
  // The two builds differ in driver name and version, so each case shows that its own module
  // answered and not the other build's.
  struct Case {
    bool fax;
    const char16_t* driver;
    const char* version;
    const char* screenshot;
  };
  const Case cases[] = {{false, kPrinterDriver, "Version 1.0.0.41", "device_sheet_about"},
                        {true, kFaxDriver, "Version 1.0.0.42", "device_sheet_about_fax"}};
  for (const Case& c : cases) {
    HANDLE printer = UiQueueTest::AddQueue(c.fax ? u"Fax" : u"Q", c.fax, u"LPT1:");
    ASSERT_NE(printer, nullptr);
    const platform::DriverFile module = Module(printer);
    const auto properties = module.Bind<PFN_PrinterProperties>("PrinterProperties");
    ASSERT_NE(properties, nullptr);
    QString driver, version;
    bool help = true;
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      // The printer build shows Device Options first.
      QWidget* about = ShowPage(sheet, "AboutPage");
      driver = Child<QLabel>(about, "1351")->text();
      version = Child<QLabel>(about, "1352")->text();
      help = Child<QPushButton>(sheet, "Help")->isEnabled();
      platform_testing::SaveScreenshot(*sheet, c.screenshot);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    // The entry point is called directly, without the spooler, and returns once the sheet has been
    // closed.
    EXPECT_TRUE(properties(nullptr, printer));
    EXPECT_EQ(driver, platform::gui::Q(std::u16string(c.driver)));
    EXPECT_EQ(version, c.version);
    // About carries no help button flag.
    EXPECT_FALSE(help);
    const auto permission = ReadValue(printer, u"Permission");
    ASSERT_TRUE(permission.has_value());
    // Opening the sheet leaves a "Permission" value with the queue. Only its presence and its type
    // are checked, not its content.
    EXPECT_EQ(permission->type, REG_DWORD);
  }
}

}  // namespace

namespace {

// printui's printing preferences and printer properties as rundll32 runs them.
TEST_F(PropertySheetsTest, PrintUiPreferencesStoreTheResultAsTheQueuesDefault) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  ChangeStored(printer, [](auto& r) { r.DeviceOptions.DuplexUnit = 1; });
  gui_testing::OnModal("PropertySheet", [](QWidget* sheet) {
    QWidget* page = LayoutPage(sheet);
    Choose(page, "1154", 1);
    QTest::mouseClick(Child<QRadioButton>(page, "1161"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  // The /e switch opens the printing preferences and /n names the queue. No DEVMODE comes back to
  // the caller, so the result is read from the queue itself.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Q"}), 0);
  DWORD needed = 0;
  // The first call passes no buffer and only reports the size needed. The second one fills a
  // buffer of that size.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  // The DEVMODE lies inside the returned block, so the vector has to stay alive and unchanged as
  // long as this pointer or the reference made from it is used.
  const auto* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  // The private part must have its full size before the pointer may be read as the driver's own
  // DEVMODE.
  ASSERT_EQ(devmode->dmDriverExtra, sizeof(driverrecord::PrivateDevmode));
  const auto& stored = *reinterpret_cast<const DriverDevmode*>(devmode);
  EXPECT_EQ(stored.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(stored.Private.LayoutSettings.Duplex, 1);
  // DM_USER_DEFAULT keeps the choices in the queue's settings record too.
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 1);

  // Cancel changes nothing; a queue that does not exist is an error.
  gui_testing::OnModal("PropertySheet", [](QWidget* sheet) {
    Choose(LayoutPage(sheet), "1154", 5);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  // Cancel is an ordinary end and also returns 0. Only the next check of the stored record, still
  // at 1 and not 5, shows that nothing was saved.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Q"}), 0);
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 1);
  EXPECT_NE(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Missing"}), 0);
  // Without /n there is no queue to open, and the entry answers with an error code instead of
  // showing a sheet.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e"}), static_cast<int>(ERROR_INVALID_PARAMETER));

  bool device = false;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    device = SheetPageOf(sheet)->objectName() == "DeviceOptionsPage";
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  // The /p switch opens the device sheet instead, recognised by its first page.
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/p", "/n", "Q"}), 0);
  EXPECT_TRUE(device);
}

}  // namespace

// The sheet opens with the choices the installed options allow, and the pages' choices run the
// setting rules: a booklet makes Combine 2-up fitted to the paper.
TEST_F(PropertySheetsTest, TheRulesRunAtOpenAndOnThePagesChoices) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  // The record contradicts itself: it selects the third cassette and duplex while neither option
  // is installed. The sheet has to repair both when it opens.
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.Cassette3 = 0;
    r.PaperSettings.PaperSource = 3;
    r.DeviceOptions.DuplexUnit = 0;
    r.LayoutSettings.Duplex = 1;
  });
  int shownSource = -1;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    shownSource = Child<QComboBox>(SheetPageOf(sheet), "1122")->currentData().toInt();
    QTest::mouseClick(Child<QRadioButton>(SheetPageOf(sheet), "1110"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  // Read inside the sheet before anything was clicked, so the fallback from source 3 to source 0
  // happened at opening and not when OK was pressed.
  EXPECT_EQ(shownSource, 0);
  EXPECT_EQ(out.Private.PaperSettings.PaperSource, 0);
  EXPECT_EQ(out.Private.LayoutSettings.Duplex, 0);

  // The second half starts from a valid two-sided record with Combine and booklet off, so that the
  // changes below can only come from choosing a booklet.
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.DuplexUnit = 1;
    r.LayoutSettings.Duplex = 1;
    r.LayoutSettings.NupLayout = 0;
    r.LayoutSettings.Booklet = 0;
  });
  int combine = -1;
  bool marginButton = true;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* layout = LayoutPage(sheet);
    auto* booklet = Child<QComboBox>(layout, "1163");
    ASSERT_GT(booklet->count(), 1);
    // Takes the data of the second entry instead of a fixed number, so the test does not depend on
    // which booklet kinds the list holds.
    Choose(layout, "1163", booklet->itemData(1).toInt());
    // Combine is read straight after the booklet choice, which shows that the rule runs on the
    // choice itself and that the page displays its result before OK.
    combine = Child<QComboBox>(layout, "1154")->currentData().toInt();
    marginButton = Child<QPushButton>(layout, "1166")->isEnabled();
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(combine, 1);
  // A booklet also disables the button that opens the binding margin dialog.
  EXPECT_FALSE(marginButton);
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(out.Private.PaperSettings.FitToPaper, 1);
  EXPECT_NE(out.Private.LayoutSettings.Booklet, 0);
}

// Cover Sheet Settings from the Paper page: only the installed sources, the stored one else the
// first, the list widened by the INI's rectangle; OK stores the source and the cover sheet rule
// switches Combine off.
TEST_F(PropertySheetsTest, CoverSheetSettingsOffersTheInstalledSources) {
  // The four numbers change left, top, width and height. Only the third is set, so the list must
  // keep its corner and its height and become 40 pixels wider.
  WriteIni("qx71xprt.ini", "[UI]\r\nControlRectLHCPS=0,0,40,0\r\n");
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  // The stored cover source 3 is not among the installed ones, which forces the dialog to fall
  // back to its first entry.
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.BypassTray = 1;
    r.DeviceOptions.Cassette2 = 0;
    r.PaperSettings.CoverSource = 3;
    r.PaperSettings.CoverSheet = 0;
    r.LayoutSettings.NupLayout = 1;
  });
  std::vector<int> sources;
  int selected = -1;
  bool enabledBeforeCheck = true;
  QRect list, template_;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    // The settings button is disabled until the cover sheet box is ticked, so the tick has to come
    // before the click that opens the dialog.
    enabledBeforeCheck = Child<QPushButton>(paper, "1132")->isEnabled();
    QTest::mouseClick(Child<QCheckBox>(paper, "1131"), Qt::LeftButton);
    gui_testing::OnModal("CoverSheetSettingsDialog", [&](QWidget* dialog) {
      auto* combo = Child<QComboBox>(dialog, "1902");
      for (int i = 0; i < combo->count(); ++i) sources.push_back(combo->itemData(i).toInt());
      selected = combo->currentIndex();
      list = combo->geometry();
      // The template rectangle is in dialog units, which depend on the dialog's font. Converting
      // it on the open dialog gives the pixels that the list's geometry is compared with.
      template_ = platform::gui::DialogUnitRect(*dialog, 10, 24, 120, 14);
      EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
      EXPECT_EQ(platform_testing::CutTextFaults(*dialog), std::vector<std::string>{});
      platform_testing::SaveScreenshot(*dialog, "cover_sheet_settings_dialog");
      combo->setCurrentIndex(1);
      QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(paper, "1132"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_FALSE(enabledBeforeCheck);
  EXPECT_EQ(sources, (std::vector<int>{6, 1}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(list.topLeft(), template_.topLeft());
  EXPECT_EQ(list.width(), template_.width() + 40);
  EXPECT_EQ(list.height(), template_.height());
  EXPECT_EQ(out.Private.PaperSettings.CoverSheet, 1);
  // The list holds the sources 6 and 1 in that order, so choosing index 1 stores source 1.
  EXPECT_EQ(out.Private.PaperSettings.CoverSource, 1);
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 0);
}

// Advanced Options from the fax Paper page: Cancel keeps the mode, OK stores it.
TEST_F(PropertySheetsTest, AdvancedOptionsStoresTheGraphicEnhancedModeOnOk) {
  HANDLE printer = UiQueueTest::AddQueue(u"Fax", true, u"LPT1:");
  ASSERT_NE(printer, nullptr);
  std::vector<bool> shown;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    // The dialog is opened twice from the same sheet, closed first with Cancel and then with OK.
    // The box is ticked both times, so only the button makes the difference.
    for (const char* button : {"IDCANCEL", "IDOK"}) {
      gui_testing::OnModal("AdvancedOptionsDialog", [&](QWidget* dialog) {
        auto* check = Child<QCheckBox>(dialog, "1701");
        // Recorded before the box is ticked. The second value is false only if the tick made
        // before Cancel was dropped.
        shown.push_back(check->isChecked());
        EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
        EXPECT_EQ(platform_testing::CutTextFaults(*dialog), std::vector<std::string>{});
        platform_testing::SaveScreenshot(*dialog, "advanced_options_dialog");
        check->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
      });
      QTest::mouseClick(Child<QPushButton>(paper, "1229"), Qt::LeftButton);
    }
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  driverrecord::fax::DriverDevmode out{};
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(shown, (std::vector<bool>{false, false}));
  EXPECT_EQ(out.Private.PaperSettings.GraphicEnhanced, 1);
}

// Layout Settings from the Page Layout page: the orders Combine and orientation allow, and the
// page order each choice stores.
TEST_F(PropertySheetsTest, LayoutSettingsOffersTheOrdersCombineAllows) {
  struct Case {
    INT combine, orientation;
    std::vector<bool> enabled;  // 1452 to 1455
    const char* choice;
    INT order;
  };
  // The first row is 2-up in landscape, where only 1454 can be chosen and stores order 1. The
  // second has combine 3 in portrait, where all four are open and 1453 stores order 2.
  const Case cases[] = {{1, 2, {false, false, true, false}, "1454", 1}, {3, 1, {true, true, true, true}, "1453", 2}};
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  for (const Case& c : cases) {
    ChangeStored(printer, [&](auto& r) {
      r.LayoutSettings.NupLayout = c.combine;
      r.PaperSettings.Orientation = c.orientation;
      // The order is reset to 0, a value neither row expects, so the number in the output must
      // come from the click in the dialog.
      r.LayoutSettings.PageOrder = 0;
    });
    std::vector<bool> enabled;
    gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
      gui_testing::OnModal("LayoutSettingsDialog", [&](QWidget* dialog) {
        for (const char* id : {"1452", "1453", "1454", "1455"})
          enabled.push_back(Child<QRadioButton>(dialog, id)->isEnabled());
        EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
        EXPECT_EQ(platform_testing::CutTextFaults(*dialog), std::vector<std::string>{});
        platform_testing::SaveScreenshot(*dialog, c.combine == 1 ? "layout_settings_2up" : "layout_settings_4up");
        QTest::mouseClick(Child<QRadioButton>(dialog, c.choice), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
      });
      // The dialog's action was registered first, because this click does not return until the
      // dialog has been closed.
      QTest::mouseClick(Child<QPushButton>(LayoutPage(sheet), "1152"), Qt::LeftButton);
      QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
    });
    DriverDevmode out{};
    ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(enabled, c.enabled) << c.combine;
    EXPECT_EQ(out.Private.LayoutSettings.PageOrder, c.order) << c.combine;
  }
}

// Binding Margin Settings: Restore Defaults and Cancel keep the margins; the unit converts both
// ways; the spin steps by one and stops at the maximum; OK stores what is shown. One-sided, the
// back margin is 0.
TEST_F(PropertySheetsTest, BindingMarginsConvertStepAndStoreOnOk) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  ChangeStored(printer, [](auto& r) {
    r.DeviceOptions.DuplexUnit = 1;
    r.LayoutSettings.Duplex = 1;
    r.LayoutSettings.Booklet = 0;
    r.LayoutSettings.MarginInches = 0;
    // Margins are stored in tenths of a millimetre, so 150 is shown as "15.0".
    r.LayoutSettings.FrontMargin = 150;
    r.LayoutSettings.BackMargin = 20;
  });
  std::vector<QString> shown;
  auto front = [](QWidget* dialog) { return Child<QLineEdit>(dialog, "1557"); };
  auto step = [](QWidget* dialog, const char* arrow) {
    QTest::mouseClick(Child<QToolButton>(Child<QWidget>(dialog, "1558"), arrow), Qt::LeftButton);
  };
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* layout = LayoutPage(sheet);
    gui_testing::OnModal("BindingMarginDialog", [&](QWidget* dialog) {
      // Restore Defaults sets the field to "0.0" at once. Since Cancel follows, the next opening
      // has to show the stored 15.0 again.
      QTest::mouseClick(Child<QPushButton>(dialog, "1001"), Qt::LeftButton);
      shown.push_back(front(dialog)->text());
      QTest::mouseClick(Child<QPushButton>(dialog, "IDCANCEL"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(layout, "1166"), Qt::LeftButton);
    gui_testing::OnModal("BindingMarginDialog", [&](QWidget* dialog) {
      shown.push_back(front(dialog)->text());
      // Changing to inches converts the text that is shown: 15.0 mm divided by 25.4 is 0.5906,
      // displayed as "0.59".
      QTest::mouseClick(Child<QRadioButton>(dialog, "1554"), Qt::LeftButton);
      shown.push_back(front(dialog)->text());
      front(dialog)->setText("1.18");
      // Back in millimetres, 1.18 inches times 25.4 is 29.97, which is rounded to "30.0". The
      // conversion starts from the text just entered and not from the earlier 15.0.
      QTest::mouseClick(Child<QRadioButton>(dialog, "1553"), Qt::LeftButton);
      shown.push_back(front(dialog)->text());
      // The field already stands at the maximum of 30.0, so Up must leave it there. Down then
      // takes one tenth off and gives 29.9, which OK stores as 299.
      step(dialog, "Up");
      shown.push_back(front(dialog)->text());
      step(dialog, "Down");
      shown.push_back(front(dialog)->text());
      EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
      EXPECT_EQ(platform_testing::CutTextFaults(*dialog), std::vector<std::string>{});
      platform_testing::SaveScreenshot(*dialog, "binding_margin_duplex");
      QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(layout, "1166"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(shown, (std::vector<QString>{"0.0", "15.0", "0.59", "30.0", "30.0", "29.9"}));
  EXPECT_EQ(out.Private.LayoutSettings.MarginInches, 0);
  EXPECT_EQ(out.Private.LayoutSettings.FrontMargin, 299);
  EXPECT_EQ(out.Private.LayoutSettings.BackMargin, 20);

  // The duplex unit stays installed and only the two-sided setting goes. The stored back margin is
  // still 20 at this point.
  ChangeStored(printer, [](auto& r) { r.LayoutSettings.Duplex = 0; });
  bool backSide = true;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    gui_testing::OnModal("BindingMarginDialog", [&](QWidget* dialog) {
      // findChild answers null for a missing control, and that is expected here: a one-sided job
      // has no field for the back margin.
      backSide = dialog->findChild<QWidget*>("1562") != nullptr;
      EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
      platform_testing::SaveScreenshot(*dialog, "binding_margin_one_sided");
      QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(LayoutPage(sheet), "1166"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_FALSE(backSide);
  EXPECT_EQ(out.Private.LayoutSettings.BackMargin, 0);
}

// Edit Custom Size: new names take the smallest free number, a clashing or empty name locks all
// but the name, a width beyond the length is exchanged when the edit is left, units convert both
// ways, and OK renumbers the list and chooses the selected paper as the document size.
TEST_F(PropertySheetsTest, EditCustomSizeKeepsTheListConsistent) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  std::vector<QString> names, sizes;
  std::vector<bool> locked;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    gui_testing::OnModal("EditCustomSizeDialog", [&](QWidget* dialog) {
      auto* list = Child<QTreeWidget>(dialog, "1402");
      auto click = [&](const char* id) { QTest::mouseClick(Child<QPushButton>(dialog, id), Qt::LeftButton); };
      // Selects the old text first so that typing replaces it. The keys go through the edit's
      // normal input handling, and the dialog reacts to each one.
      auto type = [&](const char* id, const QString& text) {
        auto* edit = Child<QLineEdit>(dialog, id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
      };
      // Locked means that the list, OK, the button for a new paper and the width field are
      // disabled while the name can still be edited, so the user can only correct the name.
      auto lockedNow = [&] {
        return !list->isEnabled() && !Child<QPushButton>(dialog, "IDOK")->isEnabled() &&
               !Child<QPushButton>(dialog, "1403")->isEnabled() && !Child<QLineEdit>(dialog, "1409")->isEnabled() &&
               Child<QLineEdit>(dialog, "1407")->isEnabled();
      };
      click("1403");
      click("1403");
      // Two papers, 0 and 1, exist now. The first is removed and another is added: number 0 is
      // free again, so the list reads "Untitled Paper-1", "Untitled Paper-0".
      list->setCurrentItem(list->topLevelItem(0));
      click("1405");
      click("1403");
      for (int i = 0; i < list->topLevelItemCount(); ++i) names.push_back(list->topLevelItem(i)->text(0));
      // The selected (last) paper takes its neighbour's name, then an empty one, then its own.
      type("1407", names[0]);
      locked.push_back(lockedNow());
      type("1407", "");
      locked.push_back(lockedNow());
      type("1407", "Card");
      locked.push_back(lockedNow());
      type("1409", "200.0");
      // Read while the width is still being edited. The list already shows the typed 200.0 beside
      // the length of 140.0, and nothing has been exchanged yet.
      sizes.push_back(list->currentItem()->text(1));
      // Emitted by hand to stand for leaving the field. At this point a width greater than the
      // length is exchanged with it, giving 140.0 by 200.0.
      Q_EMIT Child<QLineEdit>(dialog, "1409")->editingFinished();
      sizes.push_back(Child<QLineEdit>(dialog, "1409")->text() + "x" + Child<QLineEdit>(dialog, "1413")->text());
      type("1409", "210.0");
      type("1413", "297.0");
      // 210.0 and 297.0 mm become 8.27 and 11.69 inches with two decimals. Converted back, these
      // give 210.06 and 296.93, so the fields show 210.1 and 296.9 and not the values first typed.
      QTest::mouseClick(Child<QRadioButton>(dialog, "1417"), Qt::LeftButton);
      sizes.push_back(Child<QLineEdit>(dialog, "1409")->text() + "x" + Child<QLineEdit>(dialog, "1413")->text());
      QTest::mouseClick(Child<QRadioButton>(dialog, "1416"), Qt::LeftButton);
      sizes.push_back(Child<QLineEdit>(dialog, "1409")->text() + "x" + Child<QLineEdit>(dialog, "1413")->text());
      click("1403");
      click("1403");
      // Two more papers make four, and the third is selected. After OK it is the document size,
      // with the code 259.
      list->setCurrentItem(list->topLevelItem(2));
      EXPECT_EQ(platform_testing::MnemonicFaults(*dialog), std::vector<std::string>{});
      EXPECT_EQ(platform_testing::CutTextFaults(*dialog), std::vector<std::string>{});
      platform_testing::SaveScreenshot(*dialog, "edit_custom_size_dialog");
      click("IDOK");
    });
    QTest::mouseClick(Child<QPushButton>(paper, "1120"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(names, (std::vector<QString>{"Untitled Paper-1", "Untitled Paper-0"}));
  EXPECT_EQ(locked, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_TRUE(sizes[0].startsWith("[200.0x140.0")) << sizes[0].toStdString();
  EXPECT_EQ(sizes[1], "140.0x200.0");
  EXPECT_EQ(sizes[2], "8.27x11.69");
  EXPECT_EQ(sizes[3], "210.1x296.9");
  EXPECT_EQ(out.Private.PaperSettings.PaperCode, 259);
  EXPECT_EQ(out.Private.PaperSettings.CustomPaperCount, 4);
}

// What the pages show of a stored record they cannot offer, which controls the settings switch
// off, and the INI's rectangles moving the Paper page's controls in pixels.
TEST_F(PropertySheetsTest, PagesShowWhatTheSettingsAllow) {
  // The two entries are told apart by their numbers: the first only widens the paper size list by
  // 20 pixels, the second moves the portrait button 4 to the right and 2 down.
  WriteIni("qx71xprt.ini", "[UI]\r\nControlRectDS=0,0,20,0\r\nControlRectPR=4,2,0,0\r\n");
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  // Neither paper code exists in the lists, Combine is off and no duplex unit is installed, so the
  // pages have to fall back and disable what depends on these settings.
  ChangeStored(printer, [](auto& r) {
    r.PaperSettings.PaperCode = 9999;
    r.PaperSettings.OutputPaper = 9998;
    r.DeviceOptions.DuplexUnit = 0;
    r.LayoutSettings.NupLayout = 0;
  });
  int outputPaper = 0;
  QRect size, sizeTemplate, portrait, portraitTemplate;
  std::vector<bool> enabled;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    outputPaper = Child<QComboBox>(paper, "1118")->currentData().toInt();
    size = Child<QComboBox>(paper, "1107")->geometry();
    // The template places are converted from dialog units on the open page and the INI's pixels
    // are added afterwards. Adding them before the conversion would scale them with the font.
    sizeTemplate = platform::gui::DialogUnitRect(*paper, 96, 48, 142, 14);
    portrait = Child<QRadioButton>(paper, "1109")->geometry();
    portraitTemplate = platform::gui::DialogUnitRect(*paper, 96, 68, 60, 10);
    QWidget* layout = LayoutPage(sheet);
    for (const char* id : {"1153", "1152", "1163", "1160", "1161"})
      enabled.push_back(Child<QWidget>(layout, id)->isEnabled());
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  DriverDevmode out{};
  ASSERT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(out.Public.dmPaperSize, 9);  // A4 outside inch countries
  // An unknown output paper falls back to the entry with data -1, the value that also stands in
  // the output when no output paper was chosen.
  EXPECT_EQ(outputPaper, -1);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false}));
  // Moving only the right edge by 20 widens the rectangle and leaves its position and height
  // alone.
  EXPECT_EQ(size, sizeTemplate.adjusted(0, 0, 20, 0));
  EXPECT_EQ(portrait, portraitTemplate.translated(4, 2));
}
