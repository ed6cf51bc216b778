// The property sheets as the spooler and applications open them: the module loaded by the
// spooler, its pages in the common property sheet (compstui loaded by name), offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "platform/compstui.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform/text.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/screenshot.h"
#include "platform_testing/spooler_ports.h"
#include "qx71xpui/qx71xpui.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace ui_testing;
using driverrecord::DriverDevmode;
using gui_testing::Child;

namespace {

constexpr DWORD kPrompt = DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER;

// What the sheet function answered and the common property sheet was asked, in order.
struct SheetLog {
  PFNPROPSHEETUI sheets = nullptr;
  PFNCOMPROPSHEET host = nullptr;
  std::vector<std::string> calls;
  std::vector<DWORD> pageFlags;
  WORD headerSize = 0, headerFlags = 0;
};
SheetLog* g_log = nullptr;

LONG_PTR RecordingHost(HANDLE sheet, UINT function, LPARAM first, LPARAM second) {
  if (function == CPSFUNC_ADD_PROPSHEETPAGEW)
    g_log->pageFlags.push_back(reinterpret_cast<PROPSHEETPAGEW*>(first)->dwFlags);
  return g_log->host(sheet, function, first, second);
}

LONG RecordingSheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  SheetLog& log = *g_log;
  static const char* const kReasons[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"};
  log.calls.push_back(kReasons[info->Reason]);
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    log.host = info->pfnComPropSheet;
    info->pfnComPropSheet = &RecordingHost;
  }
  const LONG answer = log.sheets(info, lParam);
  if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    log.headerSize = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->cbSize;
    log.headerFlags = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->Flags;
  }
  return answer;
}

QWidget* SheetPageOf(QWidget* sheet, int index = 0) { return Child<QTabWidget>(sheet, "Tabs")->widget(index); }

// Shows the page of the sheet named `name` and returns it.
QWidget* ShowPage(QWidget* sheet, const char* name) {
  auto* tabs = Child<QTabWidget>(sheet, "Tabs");
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->objectName() != name) continue;
    tabs->setCurrentIndex(i);
    return tabs->widget(i);
  }
  throw std::runtime_error(std::string("no page ") + name);
}
QWidget* LayoutPage(QWidget* sheet) { return ShowPage(sheet, "PageLayoutPage"); }

// Chooses the item with `value` in combo box `id` as a person does.
void Choose(QWidget* page, const char* id, int value) {
  auto* combo = Child<QComboBox>(page, id);
  const int index = combo->findData(value);
  ASSERT_GE(index, 0) << id << " " << value;
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

// A local port of that name; FILE: is always there.
void AddLocalPort(const std::u16string& name) {
  if (name == u"FILE:") return;
  ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", name.c_str(), (name.size() + 1) * 2), 0u)
      << platform::WideToUtf8(name);
}

class PropertySheetsTest : public UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
    AddLocalPort(u"LPT1:");
  }
  // A queue of the printer build on a port that keeps the layout features.
  HANDLE AddQueue(const std::u16string& name, const std::u16string& port = u"LPT1:") {
    return UiQueueTest::AddQueue(name, false, port);
  }

  // The queue's stored record, changed by `change` and stored again.
  void ChangeStored(HANDLE printer, const std::function<void(driverrecord::PrinterData&)>& change) {
    driverrecord::PrinterData record{};
    ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    change(record);
    ASSERT_TRUE(qx71xpui::SavePrinterRecord(printer, record));
  }
  driverrecord::PrinterData Stored(HANDLE printer) {
    driverrecord::PrinterData record{};
    EXPECT_TRUE(driverrecord::ReadStoredPrinterData(printer, record));
    return record;
  }
  // The driver's DEVMODE of the queue, as an application gets it.
  DriverDevmode DefaultDevmode(HANDLE printer) {
    DriverDevmode devmode{};
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &devmode.Public, nullptr, DM_OUT_BUFFER), IDOK);
    return devmode;
  }
  LONG Prompt(HANDLE printer, DriverDevmode* in, DriverDevmode& out, DWORD mode = kPrompt) {
    return DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, in != nullptr ? &in->Public : nullptr, mode);
  }
};

TEST_F(PropertySheetsTest, DocumentSheetRunsInTheHostsOrderAndWritesTheResult) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  ChangeStored(printer, [](auto& r) { r.DeviceOptions.DuplexUnit = 1; });
  const platform::DriverFile module = Module(printer);
  const platform::Library host = platform::Library::Load("compstui.dll");
  SheetLog log;
  log.sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  ASSERT_NE(log.sheets, nullptr);
  g_log = &log;
  DriverDevmode in = DefaultDevmode(printer), out{};
  std::u16string name = u"Q";
  DOCUMENTPROPERTYHEADER header{sizeof header, 0,           printer,    name.data(),
                                &in.Public,    &out.Public, sizeof out, kPrompt | DM_UPDATE};
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    QWidget* paper = SheetPageOf(sheet);
    EXPECT_EQ(paper->objectName(), "PaperPage");
    EXPECT_TRUE(Child<QRadioButton>(paper, "1109")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(paper, "1112")->isChecked());
    platform_testing::SaveScreenshot(*sheet, "document_sheet_paper");
    QWidget* page = LayoutPage(sheet);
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
  EXPECT_EQ(log.headerSize, 40);
  EXPECT_EQ(log.headerFlags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  // The resource library beside the module is a UI text source: the page carries its title.
  ASSERT_EQ(log.pageFlags.size(), 4u);
  for (DWORD flags : log.pageFlags) {
    EXPECT_NE(flags & PSP_USETITLE, 0u);
    EXPECT_NE(flags & PSP_HASHELP, 0u);
    EXPECT_NE(flags & PSP_USEFUSIONCONTEXT, 0u);
  }
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(out.Private.LayoutSettings.Duplex, 1);
  EXPECT_EQ(out.Public.dmSize, sizeof(DEVMODEW));
  // The switch of the application's duplex field is off: simplex.
  EXPECT_EQ(out.Public.dmDuplex, 1);
}

TEST_F(PropertySheetsTest, WithoutATextSourceThePagesKeepTheirTemplateTitles) {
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
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDCANCEL"), Qt::LeftButton);
  });
  DWORD result = 0;
  EXPECT_EQ(host.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW")(nullptr, &RecordingSheets,
                                                                            reinterpret_cast<LPARAM>(&header), &result),
            CPSUI_CANCEL);
  g_log = nullptr;
  EXPECT_EQ(titles, (QStringList{"Paper", "Page Layout", "Print Quality", "Destination"}));
  ASSERT_EQ(log.pageFlags.size(), 4u);
  for (DWORD flags : log.pageFlags) EXPECT_EQ(flags & PSP_USETITLE, 0u);
  // Cancel sets no result.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "DESTROY"}));
}

TEST_F(PropertySheetsTest, PaperPageChoicesFollowTheInstalledOptionsAndReachTheOutput) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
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
  EXPECT_EQ(sources, (std::vector<int>{0, 1, 2}));
  const auto& paper = out.Private.PaperSettings;
  EXPECT_EQ(paper.Orientation, 2);
  EXPECT_EQ(out.Public.dmOrientation, 2);
  EXPECT_EQ(paper.Zoom, 500);
  EXPECT_EQ(out.Private.LayoutSettings.NupLayout, 0);
  EXPECT_EQ(paper.OutputPaper, -1);
  EXPECT_EQ(paper.Copies, 3);
  EXPECT_EQ(out.Public.dmCopies, 3);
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
    copies = paper->findChild<QWidget*>("1102") != nullptr;
    Choose(paper, "1206", 2);
    platform_testing::SaveScreenshot(*sheet, "fax_document_sheet_paper");
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  driverrecord::fax::DriverDevmode out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out.Public, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_FALSE(copies);
  EXPECT_EQ(out.Private.QualitySettings.Resolution, 2);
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
         info.Reason = PROPSHEETUI_REASON_SET_RESULT;
         header.pdmOut = nullptr;
       }},
  };
  for (const Case& c : cases) {
    DriverDevmode in = DefaultDevmode(printer), out{};
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), &in.Public, &out.Public, sizeof out, kPrompt};
    PROPSHEETUI_INFO info{
        sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr, reinterpret_cast<LPARAM>(&header), 0, 0};
    c.change(info, header, in);
    SETRESULT_INFO set{sizeof set, 0, nullptr, CPSUI_OK};
    EXPECT_EQ(sheets(&info, reinterpret_cast<LPARAM>(&set)), -1) << c.name;
    EXPECT_EQ(info.UserData, 0u) << c.name;
  }
  // The device sheet without its header or with a reason it does not know.
  PROPSHEETUI_INFO info{sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr, 0, 0, 0};
  EXPECT_EQ(device(&info, 0), -1);
  EXPECT_EQ(device(nullptr, 0), -1);
  DEVICEPROPERTYHEADER deviceHeader{sizeof deviceHeader, 0, printer, name.data()};
  info.lParamInit = reinterpret_cast<LPARAM>(&deviceHeader);
  info.Reason = 7;
  EXPECT_EQ(device(&info, 0), -1);
}

TEST_F(PropertySheetsTest, AnInputOfTheRightSizeButBadVersionIsRebuiltAndTheSheetOpens) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  DriverDevmode in = DefaultDevmode(printer), out{};
  in.Public.dmSpecVersion = 0x123;
  gui_testing::OnModal("PropertySheet",
                       [](QWidget* sheet) { QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton); });
  EXPECT_EQ(Prompt(printer, &in, out), IDOK);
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
    if (c.port != std::u16string(u"LPT1:")) AddLocalPort(c.port);
    HANDLE printer = AddQueue(name, c.port);
    ASSERT_NE(printer, nullptr) << platform::WideToUtf8(c.port);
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
  EXPECT_EQ(Prompt(printer, nullptr, out, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT), IDOK);
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 3);

  // A user who may not change the printer is told, and the sheet stays until Cancel.
  std::u16string name = u"Q";
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &user, &use));
  bool stayed = false;
  gui_testing::MessageRecorder messages;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    Choose(LayoutPage(sheet), "1154", 5);
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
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
  std::memcpy(in.Private.AuthUserInfo.Password, u"secret", 12);
  gui_testing::OnModal("PropertySheet",
                       [](QWidget* sheet) { QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton); });
  EXPECT_EQ(Prompt(printer, &in, out), IDOK);
  const WCHAR zero[36]{};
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
    QObject::connect(watcher, &QTimer::timeout, [watcher, firstSheet] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == firstSheet || modal->objectName() != "PropertySheet") return;
      watcher->stop();
      Choose(LayoutPage(modal), "1154", 5);
      QTest::mouseClick(Child<QPushButton>(modal, "IDCANCEL"), Qt::LeftButton);
    });
    watcher->start(10);
    secondAnswer = Prompt(second, nullptr, secondOut, DM_IN_PROMPT | DM_OUT_BUFFER);
    gui_testing::OnModal("AboutDialog", [&](QWidget* about) {
      aboutDriver = Child<QLabel>(about, "1351")->text();
      EXPECT_TRUE(platform_testing::MnemonicFaults(*about).empty());
      platform_testing::SaveScreenshot(*about, "about_dialog");
      QTest::mouseClick(Child<QPushButton>(about, "1"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(LayoutPage(firstSheet), "1002"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(firstSheet, "IDOK"), Qt::LeftButton);
  });
  EXPECT_EQ(Prompt(first, nullptr, firstOut, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(secondAnswer, IDCANCEL);
  EXPECT_EQ(firstOut.Private.LayoutSettings.NupLayout, 1);
  EXPECT_EQ(aboutDriver, platform::gui::Q(std::u16string(kPrinterDriver)));
}

TEST_F(PropertySheetsTest, PrinterPropertiesShowsTheDeviceSheetWithAboutInBothBuilds) {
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
    EXPECT_TRUE(properties(nullptr, printer));
    EXPECT_EQ(driver, platform::gui::Q(std::u16string(c.driver)));
    EXPECT_EQ(version, c.version);
    // About carries no help button flag.
    EXPECT_FALSE(help);
    const auto permission = ReadValue(printer, u"Permission");
    ASSERT_TRUE(permission.has_value());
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
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Q"}), 0);
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  const auto* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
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
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Q"}), 0);
  EXPECT_EQ(Stored(printer).LayoutSettings.NupLayout, 1);
  EXPECT_NE(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e", "/n", "Missing"}), 0);
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/e"}), static_cast<int>(ERROR_INVALID_PARAMETER));

  bool device = false;
  gui_testing::OnModal("PropertySheet", [&](QWidget* sheet) {
    device = SheetPageOf(sheet)->objectName() == "DeviceOptionsPage";
    QTest::mouseClick(Child<QPushButton>(sheet, "IDOK"), Qt::LeftButton);
  });
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/p", "/n", "Q"}), 0);
  EXPECT_TRUE(device);
}

}  // namespace
