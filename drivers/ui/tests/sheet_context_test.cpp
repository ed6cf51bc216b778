// The sheet context's work without the sheet: the DEVMODE copies, the device sheet's result, the
// help popups of a page, and the settings a DEVMODE filled without a sheet takes from the queue and
// the active window.
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "driverrecord/stored_records.h"
#include "gui_testing/gui_testing.h"
#include "help.h"
#include "page_layout_page.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_ports.h"
#include "queue_data.h"
#include "sheet_context.h"
#include "ui_queue.h"
#include "ui_state.h"

using namespace qx71xpui;
using namespace ui_testing;

namespace {

// A DEVMODE buffer with a public part of `size` and a private part of `extra` bytes, each byte
// holding `fill`.
std::vector<BYTE> Devmode(WORD size, WORD extra, BYTE fill, WORD version = 0x0400) {
  // The header fields written below end at byte 72, so size and extra together must be at least
  // that. The buffer may be shorter than a full DEVMODEW, as with size 188, so later fields must
  // not be touched through the pointer.
  std::vector<BYTE> bytes(size + extra, fill);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = size;
  dm->dmDriverExtra = extra;
  dm->dmDriverVersion = version;
  dm->dmSpecVersion = version;
  return bytes;
}

TEST(CopyDevmodeTest, CopiesTheSmallerPartsAndKeepsTheTargetsSizes) {
  struct Case {
    WORD fromSize, fromExtra, toSize, toExtra;
    std::size_t copied;
  };
  // The copied count is the smaller public size plus the smaller private size: 220 + 4884 = 5104,
  // 220 + 100 = 320, 188 + 8 = 196.
  const Case cases[] = {{220, 4884, 220, 4884, 5104}, {220, 100, 220, 4884, 320}, {220, 4884, 188, 8, 196}};
  for (const Case& c : cases) {
    // Source and target get different fill bytes, so a single byte later tells which of the two it
    // came from. The versions differ too, to show that the target keeps its own.
    auto from = Devmode(c.fromSize, c.fromExtra, 0xAA, 0x0401);
    auto to = Devmode(c.toSize, c.toExtra, 0x11);
    auto* target = reinterpret_cast<DEVMODEW*>(to.data());
    EXPECT_EQ(CopyDevmode(*reinterpret_cast<DEVMODEW*>(from.data()), *target), c.copied) << c.toExtra;
    EXPECT_EQ(target->dmSize, c.toSize);
    EXPECT_EQ(target->dmDriverExtra, c.toExtra);
    EXPECT_EQ(target->dmDriverVersion, 0x0400);
    // The private part starts at the target's own size.
    EXPECT_EQ(to[c.toSize], 0xAA);
    // Applies to the second case only: byte 220 + 100 = 320 is the first private byte the source
    // could not supply, so it keeps the old fill. In the other cases this index would lie past the
    // end of the buffer.
    if (c.fromExtra < c.toExtra) EXPECT_EQ(to[c.toSize + c.fromExtra], 0x11);
  }
}

TEST(CopyDevmodeTest, ToOutputTakesTheSmallerPairsOfInputAndResult) {
  auto result = Devmode(220, 4884, 0xAA, 0x0401);
  auto input = Devmode(188, 8, 0, 0x0320);
  auto output = Devmode(220, 4884, 0x11);
  auto* out = reinterpret_cast<DEVMODEW*>(output.data());
  // Unlike CopyDevmode, this call rewrites the header of the output: its sizes go from 220 and
  // 4884 down to the input's 188 and 8, and its version becomes the input's 0x0320, the lower of
  // input and result.
  EXPECT_TRUE(CopyDevmodeToOutput(*reinterpret_cast<DEVMODEW*>(result.data()),
                                  reinterpret_cast<DEVMODEW*>(input.data()), *out));
  EXPECT_EQ(out->dmSize, 188);
  EXPECT_EQ(out->dmDriverExtra, 8);
  EXPECT_EQ(out->dmDriverVersion, 0x0320);
  EXPECT_EQ(output[188], 0xAA);
  // Without an input the whole result, up to the output's size.
  auto small = Devmode(220, 10, 0x11);
  EXPECT_TRUE(CopyDevmodeToOutput(*reinterpret_cast<DEVMODEW*>(result.data()), nullptr,
                                  *reinterpret_cast<DEVMODEW*>(small.data())));
  // The private part is limited to the output's 10 bytes, so index 220 + 10 - 1 = 229 is the last
  // byte of the buffer and must have been reached.
  EXPECT_EQ(small[229], 0xAA);
}

TEST(LayoutFreePortTest, FileSharesAndWebPortsInAnyCase) {
  struct Case {
    const char16_t* port;
    bool free;
  };
  const Case cases[] = {{u"FILE:", true},
                        {u"file:", true},
                        {u"File:", true},
                        {u"\\\\host\\x", true},
                        {u"http://host/p", true},
                        {u"HTTP://host/p", true},
                        {u"https://host/p", false},
                        {u"FILE:x", false},
                        {u"\\x", false},
                        {u"LPT1:", false},
                        {u"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsLayoutFreePort(c.port), c.free) << platform::WideToUtf8(c.port);
}

// Loads and attaches the driver UI module on top of the queue fixture. Teardown runs in the
// opposite order, detaching before the library is freed and leaving the base fixture until last.
class SheetContextTest : public UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
    module_ = platform::LoadLibraryFrom(DriverFolder(), "qx71xpui.so");
    AttachProcess(module_);
  }
  void TearDown() override {
    // Teardown also runs after a failed ASSERT, so the recorder is removed here: it writes through
    // g_calls, which points to a vector local to one test.
    SetHtmlHelpEntry(nullptr);
    DetachProcess();
    FreeLibrary(module_);
    UiQueueTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(SheetContextTest, DeviceResultKeepsEveryDocumentChoiceOfTheStoredRecord) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  driverrecord::PrinterData stored{};
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, stored));
  stored.LayoutSettings.NupLayout = 3;
  stored.PaperSettings.Copies = 7;
  ASSERT_TRUE(SavePrinterRecord(printer, stored));
  auto context = CreatePropertySheetContext(u"Q", printer, nullptr);
  // The sheet now disagrees with the stored record on both document choices, 5 against 3 and 2
  // against 7, and brings new device values. Saving must merge the two: document choices from the
  // record, device options and port settings from the sheet.
  context->settings.LayoutSettings.NupLayout = 5;
  context->settings.PaperSettings.Copies = 2;
  context->settings.DeviceOptions.Finisher = 1;
  context->settings.CommSettings.HttpPort = 8080;
  EXPECT_TRUE(SetDeviceResult(*context));
  driverrecord::PrinterData saved{};
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, saved));
  EXPECT_EQ(saved.LayoutSettings.NupLayout, 3);
  EXPECT_EQ(saved.PaperSettings.Copies, 7);
  EXPECT_EQ(saved.DeviceOptions.Finisher, 1);
  EXPECT_EQ(saved.CommSettings.HttpPort, 8080);
  // release() gives up the smart pointer's ownership, so the context is destroyed once, by this
  // call.
  DestroyPropertySheetContext(context.release());
}

// What the help module was asked.
struct HelpCall {
  UINT command = 0;
  std::u16string file;
  // The closing 0 pair is stored as well, so it counts towards the size of the table.
  std::vector<DWORD> table;  // without a font: the pairs up to the 0 pair
  HH_POPUP popup{};
  // A copy of the text, because the pszFont pointer kept in popup need not stay valid once the
  // call has returned.
  std::u16string font;
};
// The help entry is a plain function pointer with no room for user data, so the recorder reaches
// the test's vector through this global. It has to be set before the first help call.
std::vector<HelpCall>* g_calls = nullptr;

HWND RecordHelp(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
  HelpCall call;
  call.command = command;
  call.file = file != nullptr ? file : u"";
  if (command == HH_DISPLAY_TEXT_POPUP) {
    call.popup = *reinterpret_cast<const HH_POPUP*>(data);
    call.font = call.popup.pszFont;
  } else if (command == HH_TP_HELP_CONTEXTMENU) {
    // The table has no length. It is a run of id and topic pairs that ends with a pair whose id is
    // 0, so without that pair the loop would read past its end.
    for (const auto* pair = reinterpret_cast<const DWORD*>(data);; pair += 2) {
      call.table.insert(call.table.end(), {pair[0], pair[1]});
      if (pair[0] == 0) break;
    }
  }
  g_calls->push_back(call);
  return nullptr;
}

TEST_F(SheetContextTest, ContextMenuPopupsFindTheControlUnderTheClick) {
  std::u16string driver = u"Help Driver";
  ASSERT_TRUE(platform_testing::AddPrinterDriver(driver, u"qx71xpgd.so", u"qx71xprt.ini", u"qx71xpui.so",
                                                 u"Windows x64", u"qx71xp.chm"));
  std::ofstream(DriverFolder() / "qx71xp.chm", std::ios::binary) << "ITSF";  // the help file is there
  std::u16string name = u"H", port = u"FILE:";
  PRINTER_INFO_2W queue{};
  queue.pPrinterName = name.data();
  queue.pPortName = port.data();
  queue.pDriverName = driver.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&queue));
  ASSERT_NE(printer, nullptr);
  printers_.push_back(printer);

  auto context = CreatePropertySheetContext(name, printer, nullptr);
  // Creates the parameters whose address goes into lParam below, so it has to run before the page
  // record is filled.
  BuildPageParameters(*context);
  std::vector<BYTE> record(sizeof(PROPSHEETPAGEW) + sizeof(PSPINFO));
  auto* page = reinterpret_cast<PROPSHEETPAGEW*>(record.data());
  page->dwSize = sizeof(PROPSHEETPAGEW);
  page->lParam = reinterpret_cast<LPARAM>(context->pageParameters.get());
  PageLayoutPage layout;
  // The page finds its context through the lParam of this record, so the record has to outlive the
  // page's use of it. The vector is declared before the page and is therefore destroyed after it.
  layout.KeepPageRecord(reinterpret_cast<LPARAM>(page));
  layout.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
  std::vector<HelpCall> calls;
  g_calls = &calls;
  SetHtmlHelpEntry(&RecordHelp);
  auto* check = gui_testing::Child<QCheckBox>(&layout, "1153");
  const QPoint onCheck = check->mapToGlobal(QPoint(4, check->height() / 2));
  const QPoint emptySpot = layout.mapToGlobal(QPoint(1, layout.height() - 2));

  WriteIni("qx71xprt.ini", "[Help]\r\nFont=MS Sans Serif,8,0\r\n");
  // Nothing lies under this spot, so the help module must not be called at all, although the page
  // itself is passed as the window.
  ShowHelp(context.get(), &layout, reinterpret_cast<LPARAM>(&layout), kHelpContextMenu, 0, emptySpot);
  EXPECT_TRUE(calls.empty());
  ShowHelp(context.get(), &layout, reinterpret_cast<LPARAM>(&layout), kHelpContextMenu, 0, onCheck);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_DISPLAY_TEXT_POPUP);
  EXPECT_TRUE(calls[0].file.ends_with(u"qx71xp.chm::/txt\\popup.txt")) << platform::WideToUtf8(calls[0].file);
  // 72 bytes is the size of HH_POPUP with 8-byte pointers, padding included.
  EXPECT_EQ(calls[0].popup.cbStruct, 72);
  EXPECT_EQ(calls[0].popup.idString, 2280u);
  // All bits set, like the -1 margin below, asks HTML Help for its default value.
  EXPECT_EQ(calls[0].popup.clrForeground, 0xFFFFFFFFu);
  EXPECT_EQ(calls[0].popup.clrBackground, 0xFFFFFFu);
  EXPECT_EQ(calls[0].popup.rcMargins.left, -1);
  EXPECT_EQ(calls[0].font, u"MS Sans Serif,8,0");
  // The popup is anchored at the middle of the control's top edge, not at the point of the click,
  // which was 4 pixels from the left.
  const QPoint top = check->mapToGlobal(QPoint(check->width() / 2, 0));
  EXPECT_EQ(calls[0].popup.pt.x, top.x());
  EXPECT_EQ(calls[0].popup.pt.y, top.y());

  // Without a font the help module gets the whole table for the control.
  WriteIni("qx71xprt.ini", "[UI]\r\n");
  calls.clear();
  auto* combine = gui_testing::Child<QComboBox>(&layout, "1154");
  ShowHelp(context.get(), &layout, reinterpret_cast<LPARAM>(combine), kHelpContextMenu, 0, onCheck);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_TP_HELP_CONTEXTMENU);
  // 127 pairs are 126 entries and the closing 0 pair, so index 125 below is the last real entry.
  ASSERT_EQ(calls[0].table.size(), 2u * 127u);
  EXPECT_EQ(calls[0].table[0], 1001u);
  EXPECT_EQ(calls[0].table[1], 5020u);
  EXPECT_EQ(calls[0].table[2 * 125], 9u);
  EXPECT_EQ(calls[0].table[2 * 125 + 1], 5502u);
  // The vector is local to this test, so the global must not keep its address.
  g_calls = nullptr;
  DestroyPropertySheetContext(context.release());
}

}  // namespace

namespace {

// The driver's DEVMODE of the queue as an application gets it without a sheet.
driverrecord::DriverDevmode FilledDevmode(HANDLE printer) {
  driverrecord::DriverDevmode devmode{};
  // DM_OUT_BUFFER without a prompt flag fills the buffer and shows no dialog. The driver writes
  // its private part behind Public, so the whole DriverDevmode has to be there. EXPECT is used
  // because ASSERT cannot return from a function with a result.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &devmode.Public, nullptr, DM_OUT_BUFFER), IDOK);
  return devmode;
}

}  // namespace

TEST_F(SheetContextTest, DitherContrastSetsTheDensityOfTheSheetAndOfTheFilledDevmode) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  driverrecord::PrinterData stored{};
  ASSERT_TRUE(driverrecord::ReadStoredPrinterData(printer, stored));
  stored.QualitySettings.Density = 3;
  ASSERT_TRUE(SavePrinterRecord(printer, stored));
  EXPECT_EQ(FilledDevmode(printer).Private.QualitySettings.Density, 3);  // no pair: the stored value
  // The first byte is the magnitude in its low 7 bits, negative with bit 7 set.
  const std::pair<BYTE, INT> contrasts[] = {{0x07, 7}, {0x85, -5}, {0x80, 0}, {0xFF, -127}, {0x7F, 127}};
  // The byte is sign and magnitude, not two's complement: 0x85 is bit 7 plus 5, hence -5 and not
  // -123, and 0x80 is a negative zero, hence 0.
  for (const auto& [byte, density] : contrasts) {
    // The second byte stays the same throughout and must not affect the density. The length of the
    // data, 2, goes into a value of its own.
    const BYTE data[] = {byte, 0x33};
    const DWORD size = sizeof data;
    ASSERT_EQ(SetPrinterDataW(printer, u"DitherContrastSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0u);
    ASSERT_EQ(SetPrinterDataW(printer, u"DitherContrast", REG_BINARY, data, size), 0u);
    EXPECT_EQ(FilledDevmode(printer).Private.QualitySettings.Density, density) << int{byte};
    // Created anew for each byte, after the data is written, so that the sheet's settings start
    // from the new pair. They must agree with the DEVMODE filled without a sheet.
    auto context = CreatePropertySheetContext(u"Q", printer, nullptr);
    EXPECT_EQ(context->settings.QualitySettings.Density, density) << int{byte};
    DestroyPropertySheetContext(context.release());
  }
}

// The Paint flag of a DEVMODE filled while a window is active under windows of those titles
// (outermost first; the last is the active window).
TEST_F(SheetContextTest, PaintFlagFollowsTheTitlesAboveTheActiveWindow) {
  HANDLE printer = AddQueue(u"Q");
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(FilledDevmode(printer).Private.PaperSettings.PaintApplication, 0);  // no active window
  // 300 letters and the 8 characters of the ending make 308, so a read limited to 260 characters
  // sees only letters and misses the ending.
  const QString longTitle = QString(300, QChar('a')) + " - Paint";
  struct Case {
    std::vector<QString> titles;
    INT paint;
  };
  const Case cases[] = {
      {{"x - Paint", "Print"}, 1},
      {{"x - Paint", "Properties", "Print"}, 1},  // any ancestor
      {{"x", "y - Paint"}, 0},                    // not the active window itself
      {{QString::fromUtf8("x - ペイント"), "Print"}, 1},
      {{QString::fromUtf8("x - ﾍﾟｲﾝﾄ"), "Print"}, 1},
      {{"x - Paint (1)", "Print"}, 0},  // the title must end with it
      {{"x -Paint", "Print"}, 0},
      {{longTitle, "Print"}, 0},  // read into 260 characters
  };
  for (const Case& c : cases) {
    // Each inner window is owned twice, by its pointer here and by its Qt parent. Deleting it
    // before its parent takes it off the parent's list, so it is not deleted again.
    std::vector<std::unique_ptr<QWidget>> chain;
    for (const QString& title : c.titles) {
      // Qt::Window makes each widget a top-level window with its own title even though it has a
      // parent, which gives the chain of windows that the search climbs.
      chain.push_back(std::make_unique<QWidget>(chain.empty() ? nullptr : chain.back().get(), Qt::Window));
      chain.back()->setWindowTitle(title);
      chain.back()->show();
    }
    QWidget* active = chain.back().get();
    active->activateWindow();
    // Activation is only requested above and takes effect later, so the DEVMODE must not be filled
    // before the window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(active));
    EXPECT_EQ(FilledDevmode(printer).Private.PaperSettings.PaintApplication, c.paint) << c.titles[0].toStdString();
    while (!chain.empty()) chain.pop_back();  // children first: a parent deletes its children
  }
}
