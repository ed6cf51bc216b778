// The driver's DEVMODE: the check and repair of one handed in, the merge of an application's
// DEVMODE, the device user inside it, and the spooler's and DocumentProperties' calls through the
// module as they load it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "build_column.h"
#include "devmode.h"
#include "driverrecord/settings.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "qx71xpui/qx71xpui.h"
#include "queue_data.h"
#include "ui_queue.h"

using namespace qx71xpui;
using namespace ui_testing;
using driverrecord::DriverDevmode;
namespace fax = driverrecord::fax;

namespace {

// The tests put a DEVMODE together, usually from the driver's defaults with a few members changed,
// send it through one call and compare the result with exact values. Checking, merging and the
// device user are tested on the functions directly, while conversion and the property sheets are
// called through the module loaded for a queue. Both builds are covered, and their structures
// differ in size: 5104 bytes for the printer and 5096 for the fax. The selected build is state
// that the tests share, so a test that changes it must do so before it makes its DEVMODE, and the
// fixture puts the printer build back afterwards.
class BuildTest : public UiQueueTest {
 protected:
  void SetUp() override {
    UiQueueTest::SetUp();
    SetMeasure(u"0");
  }
  void TearDown() override {
    // The table test switches builds as it goes. Tests that select none, such as the merge test,
    // count on starting with the printer build.
    SelectBuild(UiBuild::Printer);
    UiQueueTest::TearDown();
  }
};

// Passing no stored record makes the result depend on the driver's own defaults. The null pointer
// is cast to the record type that belongs to Devmode, so the printer and the fax structure are
// each paired with their own PrinterData.
template <class Devmode>
std::unique_ptr<Devmode> DefaultDevmode() {
  auto devmode = std::make_unique<Devmode>();
  DevmodeFromPrinterData(
      *devmode, static_cast<std::conditional_t<std::is_same_v<Devmode, DriverDevmode>, driverrecord::PrinterData,
                                               fax::PrinterData>*>(nullptr));
  return devmode;
}

// Writes the count in both places that hold it, so the two agree, and numbers the papers from 257:
// a count of 2 gives the ids 257 and 258. The count is not checked against the size of
// CustomPapers, so callers must keep it within the array.
void GiveCustomPapers(DriverDevmode& dm, int count) {
  dm.Private.PaperSettings.CustomPaperCount = dm.Private.CustomPaperCount = count;
  for (int i = 0; i < count; ++i) dm.Private.CustomPapers[i].Id = 257 + i;
}

// One row of the validation table. Both builds share the table although their DEVMODE types
// differ, which is why the functions take the whole structure as an untyped pointer.
struct ValidateCase {
  const char* name;
  bool fax;
  std::function<void(DEVMODEW&, void*)> change;  // the public part and the private part's owner
  bool accepted;
  // Looked at only when the DEVMODE was accepted. Null means that the verdict alone is tested.
  std::function<bool(const DEVMODEW&, const void*)> holds;
};

// The cast is unchecked, so this and its writable twin belong only in rows whose fax flag is
// false. Fax rows cast to their own type.
const auto kPrinter = [](const void* dm) -> const DriverDevmode& { return *static_cast<const DriverDevmode*>(dm); };
const auto kPrinterMut = [](void* dm) -> DriverDevmode& { return *static_cast<DriverDevmode*>(dm); };

// A DEVMODE can be accepted as it is, accepted with a bad member replaced, or refused. A replaced
// member still counts as accepted, so such rows expect true and check the new value.
TEST_F(BuildTest, ValidateDevmodeRepairsOrRefusesByTheEdgeCases) {
  const ValidateCase cases[] = {
      {"driver version 0x500", false, [](DEVMODEW& p, void*) { p.dmDriverVersion = 0x500; }, true, nullptr},
      {"driver version 0x401", false, [](DEVMODEW& p, void*) { p.dmDriverVersion = 0x401; }, false, nullptr},
      {"custom paper 258 of two", false,
       [](DEVMODEW& p, void* d) {
         GiveCustomPapers(kPrinterMut(d), 2);
         // Two custom papers have the ids 257 and 258, so this is the last valid one and must
         // survive.
         p.dmPaperSize = 258;
       },
       true, [](const DEVMODEW& p, const void*) { return p.dmPaperSize == 258; }},
      {"custom paper 259 of two", false,
       [](DEVMODEW& p, void* d) {
         GiveCustomPapers(kPrinterMut(d), 2);
         // One past the last id, 258, so the size falls back to 9, which is A4.
         p.dmPaperSize = 259;
       },
       true, [](const DEVMODEW& p, const void*) { return p.dmPaperSize == 9; }},
      {"paper code 300 without custom papers", false,
       [](DEVMODEW&, void* d) { kPrinterMut(d).Private.PaperSettings.PaperCode = 300; }, true,
       [](const DEVMODEW&, const void* d) { return kPrinter(d).Private.PaperSettings.PaperCode == 300; }},
      {"paper code 300 with one custom paper", false,
       [](DEVMODEW&, void* d) {
         GiveCustomPapers(kPrinterMut(d), 1);
         // The same code 300 is left alone in the row above, where there are no custom papers.
         // With one paper, whose id is 257, it matches none and becomes 0.
         kPrinterMut(d).Private.PaperSettings.PaperCode = 300;
       },
       true, [](const DEVMODEW&, const void* d) { return kPrinter(d).Private.PaperSettings.PaperCode == 0; }},
      {"booklet with 4-up", false,
       [](DEVMODEW&, void* d) {
         auto& p = kPrinterMut(d).Private;
         p.LayoutSettings.Booklet = 3;
         // This layout value is the only difference that matters from the next row's: booklet 3 is
         // cleared here, but stays with layout 1 and the duplex, fit and output paper settings.
         p.LayoutSettings.NupLayout = 3;
       },
       true, [](const DEVMODEW&, const void* d) { return kPrinter(d).Private.LayoutSettings.Booklet == 0; }},
      {"booklet with 2-up, duplex, fit and output paper", false,
       [](DEVMODEW&, void* d) {
         auto& p = kPrinterMut(d).Private;
         p.LayoutSettings.Booklet = 3;
         p.LayoutSettings.NupLayout = 1;
         p.LayoutSettings.Duplex = 1;
         p.PaperSettings.FitToPaper = 1;
         p.PaperSettings.UseOutputPaper = 1;
       },
       true, [](const DEVMODEW&, const void* d) { return kPrinter(d).Private.LayoutSettings.Booklet == 3; }},
      {"copies 1000", false, [](DEVMODEW& p, void*) { p.dmCopies = 1000; }, true,
       [](const DEVMODEW& p, const void*) { return p.dmCopies == 1; }},
      {"fax copies 99", true, [](DEVMODEW& p, void*) { p.dmCopies = 99; }, true,
       [](const DEVMODEW& p, const void*) { return p.dmCopies == 99; }},
      {"fax copies 100", true, [](DEVMODEW& p, void*) { p.dmCopies = 100; }, true,
       [](const DEVMODEW& p, const void*) { return p.dmCopies == 1; }},
      {"quality 1200", false, [](DEVMODEW& p, void*) { p.dmPrintQuality = 1200; }, true,
       [](const DEVMODEW& p, const void*) { return p.dmPrintQuality == 600; }},
      {"fax quality 1200", true, [](DEVMODEW& p, void*) { p.dmPrintQuality = 1200; }, true,
       [](const DEVMODEW& p, const void*) { return p.dmPrintQuality == 200; }},
      {"fax custom paper count", true,
       [](DEVMODEW&, void* d) { static_cast<fax::DriverDevmode*>(d)->Private.PaperSettings.CustomPaperCount = 1; },
       false, nullptr},
      {"fax job type 3", true,
       [](DEVMODEW&, void* d) { static_cast<fax::DriverDevmode*>(d)->Private.ExtendedSettings.FaxItem = 3; }, true,
       [](const DEVMODEW&, const void* d) {
         return static_cast<const fax::DriverDevmode*>(d)->Private.ExtendedSettings.FaxItem == 0;
       }},
      {"user name unterminated", false,
       [](DEVMODEW&, void* d) {
         auto& name = kPrinterMut(d).Private.AuthUserInfo.User.UserName;
         // Fills every element, so no terminating zero is left. The name is expected to come back
         // empty, not cut short.
         std::fill(std::begin(name), std::end(name), u'x');
       },
       true, [](const DEVMODEW&, const void* d) { return kPrinter(d).Private.AuthUserInfo.User.UserName[0] == 0; }},
  };
  for (const ValidateCase& c : cases) {
    // Must come before the default DEVMODE is made and checked, because limits differ by build: 99
    // is the highest copy count tested as valid for fax, and a quality of 1200 becomes 200 there
    // but 600 for the printer.
    SelectBuild(c.fax ? UiBuild::Fax : UiBuild::Printer);
    bool accepted;
    std::vector<BYTE> before, after;
    // Generic because the two builds hand in different types. It takes over the pointer, so the
    // DEVMODE is freed when the call ends.
    auto run = [&](auto devmode) {
      c.change(devmode->Public, devmode.get());
      // Taken after the row's change and before the check, so a refusal is compared with the
      // altered input and not with the defaults.
      before.assign(reinterpret_cast<BYTE*>(devmode.get()), reinterpret_cast<BYTE*>(devmode.get()) + sizeof *devmode);
      accepted = ValidateDevmode(*devmode);
      after.assign(reinterpret_cast<BYTE*>(devmode.get()), reinterpret_cast<BYTE*>(devmode.get()) + sizeof *devmode);
      if (accepted && c.holds) EXPECT_TRUE(c.holds(devmode->Public, devmode.get())) << c.name;
    };
    if (c.fax)
      run(DefaultDevmode<fax::DriverDevmode>());
    else
      run(DefaultDevmode<DriverDevmode>());
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (!accepted) EXPECT_EQ(before, after) << c.name << ": a refused DEVMODE stays as it was";
  }
}

TEST_F(BuildTest, MergeWithoutPromptLeavesTheInputAndCopiesItsChoices) {
  auto output = DefaultDevmode<DriverDevmode>();
  auto input = DefaultDevmode<DriverDevmode>();
  // The fields flag the three public members set below as chosen by the application.
  input->Public.dmFields = DM_COPIES | DM_ORIENTATION | DM_PRINTQUALITY;
  input->Public.dmCopies = 4;
  input->Public.dmOrientation = 2;
  input->Public.dmPrintQuality = 300;
  // Differs from the public 4 on purpose. Without a prompt both values reach the output side by
  // side, 4 in the public part and 9 in the private part.
  input->Private.PaperSettings.Copies = 9;
  input->Private.QualitySettings.Density = 12;
  // A full copy, so that the private part can be compared byte for byte after the merge.
  const DriverDevmode kept = *input;
  MergeDevmode(DM_IN_BUFFER | DM_OUT_BUFFER, *output, *input);
  EXPECT_EQ(std::memcmp(&kept.Private, &input->Private, sizeof kept.Private), 0);
  EXPECT_EQ(output->Public.dmCopies, 4);
  EXPECT_EQ(output->Public.dmOrientation, 2);
  EXPECT_EQ(output->Public.dmPrintQuality, 300);
  EXPECT_EQ(output->Private.PaperSettings.Copies, 9);
  EXPECT_EQ(output->Private.QualitySettings.Density, 12);
  // The test never sets Resolution in the input; 1 is the private value that goes with the public
  // quality of 300.
  EXPECT_EQ(output->Private.QualitySettings.Resolution, 1);

  // The input still holds 4 in public and 9 in private copies. With DM_IN_PROMPT the merge changes
  // the input too, so callers must not expect it to stay as it was.
  MergeDevmode(DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, *output, *input);
  EXPECT_EQ(input->Private.PaperSettings.Copies, 4) << "prompting takes the public choice into the input";
  EXPECT_EQ(input->Private.PaperSettings.Orientation, 2);
}

TEST_F(BuildTest, AQueueWithoutAuthenticationLosesTheDevmodesUserOnce) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  auto devmode = DefaultDevmode<DriverDevmode>();
  // Eight bytes are the four letters without a terminating zero, so the zero after them has to
  // come from the default DEVMODE.
  std::memcpy(devmode->Private.AuthUserInfo.User.UserName, u"dave", 8);
  devmode->Private.AuthUserInfo.SecurePrint = 1;
  // The result tells whether the DEVMODE was changed: true while there is a user to remove, false
  // on the second call, which finds nothing left to do.
  EXPECT_TRUE(RefreshDevmodeUser(u"Office", *devmode));
  EXPECT_EQ(devmode->Private.AuthUserInfo.User.UserName[0], 0);
  EXPECT_EQ(devmode->Private.AuthUserInfo.SecurePrint, 0);
  EXPECT_FALSE(RefreshDevmodeUser(u"Office", *devmode));
}

TEST_F(BuildTest, ConvertDevModeAnswersTheSizesOfEachMode) {
  for (const bool isFax : {false, true}) {
    HANDLE printer = AddQueue(isFax ? u"Fax" : u"Office", isFax);
    ASSERT_NE(printer, nullptr);
    const platform::DriverFile module = Module(printer);
    ASSERT_TRUE(module);
    auto convert = module.Bind<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    const LONG full = isFax ? 5096 : 5104;
    std::u16string name = isFax ? u"Fax" : u"Office";
    std::vector<BYTE> out(static_cast<std::size_t>(full));
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    // One byte short. The failed call writes the full size back into this variable, and the next
    // call relies on that to succeed.
    LONG size = full - 1;
    EXPECT_FALSE(convert(name.data(), nullptr, dm, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, full);
    EXPECT_TRUE(convert(name.data(), nullptr, dm, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(dm->dmSize, 220);
    // The private part is what remains after the 220 public bytes: 4884 for the printer, 4876 for
    // the fax.
    EXPECT_EQ(dm->dmDriverExtra + 220, full);
    EXPECT_EQ(size, full);
    // The size pointer is required, so null is refused as a bad parameter and not as a short
    // buffer.
    EXPECT_FALSE(convert(name.data(), dm, dm, nullptr, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The old format takes 188 public bytes and 8 of driver data, 196 in all.
    std::vector<BYTE> old(196);
    size = 195;
    // The source is the default DEVMODE filled in above, so this step depends on that call having
    // succeeded.
    EXPECT_FALSE(convert(name.data(), dm, reinterpret_cast<DEVMODEW*>(old.data()), &size, CDM_CONVERT351));
    EXPECT_EQ(size, 196);
    EXPECT_TRUE(convert(name.data(), dm, reinterpret_cast<DEVMODEW*>(old.data()), &size, CDM_CONVERT351));
    const auto* converted = reinterpret_cast<const DEVMODEW*>(old.data());
    EXPECT_EQ(converted->dmSpecVersion, 0x320);
    EXPECT_EQ(converted->dmSize, 188);
    EXPECT_EQ(converted->dmDriverVersion, 0x350);
    EXPECT_EQ(converted->dmDriverExtra, 8);
    EXPECT_EQ(size, 196);
  }
}

TEST_F(BuildTest, DocumentPropertiesAnswersTheSizeAndNeverWritesASmallerInput) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  std::u16string name = u"Office";
  // With mode 0 and no buffers the call only reports how many bytes an output DEVMODE needs.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0), 5104);
  HANDLE faxQueue = AddQueue(u"Fax", true);
  std::u16string faxName = u"Fax";
  EXPECT_EQ(DocumentPropertiesW(nullptr, faxQueue, faxName.data(), nullptr, nullptr, 0), 5096);

  // An application's own 220-byte DEVMODE: read, never written.
  std::vector<BYTE> application(220);
  auto* small = reinterpret_cast<DEVMODEW*>(application.data());
  // dmDriverExtra stays zero from the vector, so the input declares no private part, and the
  // driver has to supply one in the output.
  small->dmSize = 220;
  small->dmSpecVersion = 0x401;
  small->dmFields = DM_COPIES;
  small->dmCopies = 3;
  const std::vector<BYTE> before = application;
  std::vector<BYTE> out(5104);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), small,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(application, before);
  auto* result = reinterpret_cast<DriverDevmode*>(out.data());
  // The check may repair what it accepts, so this proves that the result is usable, not that it
  // needed no repair.
  EXPECT_TRUE(ValidateDevmode(*result));
  EXPECT_EQ(result->Public.dmDriverExtra, 4884);
}

// A caller's output buffer of 220 bytes (cbOut 220), as an application that knows only the public
// DEVMODE hands it: refused without a byte written, with and without the sheet; with room the same
// call fills it.
TEST_F(BuildTest, AnOutputSmallerThanTheDevmodeIsRefusedAndNeverWritten) {
  for (const bool isFax : {false, true}) {
    HANDLE printer = AddQueue(isFax ? u"Fax" : u"Office", isFax);
    ASSERT_NE(printer, nullptr);
    const platform::DriverFile module = Module(printer);
    const auto sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    ASSERT_NE(sheets, nullptr);
    const DWORD full = isFax ? 5096 : 5104;
    std::u16string name = isFax ? u"Fax" : u"Office";
    auto small = std::make_unique<BYTE[]>(220);  // on the heap, so a write past it is caught
    // A known pattern, so that any byte written to the buffer shows up in the comparison below.
    std::memset(small.get(), 0x5A, 220);
    auto* out = reinterpret_cast<DEVMODEW*>(small.get());
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, out, 220, DM_OUT_BUFFER};
    SetLastError(0);
    // A null info asks for the work without a sheet; the header then travels in the second
    // argument.
    EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1) << isFax;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << isFax;
    EXPECT_EQ(header.cbOut, full) << isFax;
    // The refused call has replaced cbOut with the full size. Without this reset the next call
    // would be told that the 220-byte buffer has room for the whole DEVMODE.
    header.cbOut = 220;
    PROPSHEETUI_INFO info{
        sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr, reinterpret_cast<LPARAM>(&header), 0, 0};
    // Here the header travels in lParamInit. UserData must stay zero, so that a refused start
    // leaves no state behind.
    EXPECT_EQ(sheets(&info, 0), -1) << isFax;
    EXPECT_EQ(info.UserData, 0u) << isFax;
    EXPECT_TRUE(std::all_of(small.get(), small.get() + 220, [](BYTE b) { return b == 0x5A; })) << isFax;

    std::vector<BYTE> room(full);
    header = {sizeof header, 0, printer, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(room.data()), full,
              DM_OUT_BUFFER};
    EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1) << isFax;
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(room.data())->dmDriverExtra + 220u, full) << isFax;
  }
}

// A queue's "ProfileIndex" beyond the driver INI's profiles names no profile: the DEVMODE is filled
// as for a queue without one.
TEST_F(BuildTest, AProfileIndexBeyondTheProfilesIsNone) {
  for (const bool isFax : {false, true}) {
    WriteIni(isFax ? "qx71xfax.ini" : "qx71xprt.ini", "[MultiDevice]\r\nCount=1\r\nProfile1=model.ini\r\n");
    HANDLE printer = AddQueue(isFax ? u"Fax" : u"Office", isFax);
    ASSERT_NE(printer, nullptr);
    // The largest value of a signed 32-bit integer, far beyond the single profile in the INI.
    const DWORD index = 0x7FFFFFFF;
    ASSERT_EQ(SetPrinterDataW(printer, u"ProfileIndex", REG_DWORD, reinterpret_cast<const BYTE*>(&index), 4), 0u);
    std::vector<BYTE> out(isFax ? 5096 : 5104);
    EXPECT_EQ(
        DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER),
        1)
        << isFax;
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(out.data())->dmSize, 220) << isFax;
  }
}

// Each row differs from others in few inputs, to show what turns the result. With binding 0 and no
// booklet, orientation 1 and nup 1 give 2; changing either the orientation to 2 or nup to 0 gives
// 3. A booklet matters as well: binding 1, orientation 2 and nup 1 give 2 without it and 3 with
// it.
TEST(DuplexOfChoices, FollowsTheBindingOrientationBookletAndCombine) {
  struct Case {
    INT binding;
    SHORT orientation;
    INT booklet;
    INT nup;
    SHORT duplex;
  };
  const Case cases[] = {
      {0, 1, 0, 1, 2}, {0, 2, 0, 1, 3}, {0, 0, 0, 1, 3}, {0, 1, 0, 0, 3}, {0, 2, 0, 0, 2},
      {3, 1, 1, 0, 3}, {1, 1, 0, 1, 3}, {1, 2, 0, 1, 2}, {1, 0, 0, 1, 2}, {2, 1, 0, 0, 2},
      {2, 2, 0, 0, 3}, {1, 2, 1, 1, 3}, {2, 1, 1, 0, 3}, {1, 0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    driverrecord::LayoutSettings layout{};
    layout.Duplex = 1;
    layout.BindingSide = c.binding;
    layout.Booklet = c.booklet;
    layout.NupLayout = c.nup;
    // The last argument is 1, which no row expects, so a row that merely got it back would fail.
    EXPECT_EQ(DuplexOfChoices(true, layout, c.orientation, 1), c.duplex)
        << c.binding << " " << c.orientation << " " << c.booklet << " " << c.nup;
  }
  driverrecord::LayoutSettings layout{};
  layout.Duplex = 1;
  // With false as the first argument the answer is 1, although the layout asks for duplex and the
  // last argument is 2.
  EXPECT_EQ(DuplexOfChoices(false, layout, 1, 2), 1);
  // The table uses bindings 0 to 3 only. For 7 the last argument, 2, comes back, whereas binding 0
  // with the same orientation, booklet and nup gives 3.
  layout.BindingSide = 7;
  EXPECT_EQ(DuplexOfChoices(true, layout, 1, 2), 2);
}

}  // namespace
