// The TWAIN state machine and the control triplets, through TWAIN_32 as an application sees them.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <cstring>

#include "platform_testing/screenshot.h"
#include "source_fixture.h"

namespace twain_testing {
namespace {

// The state machine alone: the dialog without its scan box page.
constexpr char kMsf[] = "[TWAIN]\nDriverName=Test Scanner\nRegKey=TestScanner\nSB=0\n";

// Opens the network source before each test, which leaves it at state 400, open but not enabled.
// The tests then send triplets and find out the state from outside, by whether the source lets
// itself be disabled.
class StateTable : public SourceTest {
 protected:
  void SetUp() override {
    Open("tavdsnw", kMsf);
    ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
  }
  TW_UINT16 Enable(bool showUi) {
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 0, nullptr};
    return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  // 400, or 500 for any enabled state (500 to 700); leaves the source at 400.
  int StateByDisabling() {
    // Disabling succeeds only from an enabled state, so the result tells the two apart. A refusal
    // has side effects, a message box and a condition code; the box is cut off the list and
    // Condition() clears the code, so the caller's own checks are not disturbed.
    const auto before = boxes_.size();
    const int state = Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr) == TWRC_SUCCESS ? 500 : 400;
    boxes_.resize(before);
    Condition();
    return state;
  }
  static int SourceDialogs() {
    int count = 0;
    // Adds the comparison's result, 1 or 0, for each window. Hidden dialogs count as well.
    for (QWidget* widget : QApplication::topLevelWidgets()) count += widget->objectName() == "CSourceDlg";
    return count;
  }
};

// One triplet sent at state `from`, with the result, the condition code and the state expected
// after it. `box` tells whether the source reports the failure in a message box. `to` holds only
// 400 or 500, as StateByDisabling cannot tell the enabled states apart.
struct Row {
  int from;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_UINT16 result;
  TW_UINT16 condition;
  int to;
  bool box;
};

// A failure does not always bring a box: the wrong DAT_EVENT message and the unknown data group
// fail silently. MSG_ENDXFER is the one row that leads from 400 to an enabled state, while the
// same triplet sent at 500 is a sequence error.
const Row kRows[] = {
    {400, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, TWCC_SEQERROR, 400, true},
    {400, DG_CONTROL, DAT_IDENTITY, MSG_SET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE, TWCC_SEQERROR, 400, true},
    {400, DG_CONTROL, DAT_USERINTERFACE, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_EVENT, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, false},
    {400, 0x0004, DAT_IDENTITY, MSG_GET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, false},
    {400, DG_CONTROL, DAT_STATUS, MSG_SET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS, 400, false},
    {400, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_FAILURE, TWCC_SEQERROR, 400, true},
    {400, DG_CONTROL, DAT_PENDINGXFERS, MSG_SET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, TWCC_SUCCESS, 500, false},
    {400, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS, 400, false},
    {400, DG_CONTROL, DAT_SETUPMEMXFER, MSG_SET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {400, DG_CONTROL, DAT_XFERGROUP, MSG_SET, TWRC_SUCCESS, TWCC_SUCCESS, 400, false},
    {400, DG_CONTROL, DAT_XFERGROUP, MSG_GETFIRST, TWRC_FAILURE, TWCC_BADPROTOCOL, 400, true},
    {500, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE, TWCC_SEQERROR, 500, true},
    {500, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_SUCCESS, TWCC_SUCCESS, 400, false},
    {500, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS, 500, false},
    {500, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE, TWCC_SEQERROR, 500, true},
    {500, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_FAILURE, TWCC_SEQERROR, 500, true},
    {500, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS, 500, false},
    {500, DG_CONTROL, DAT_XFERGROUP, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS, 500, false},
};

TEST_F(StateTable, EachTripletInEachState) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << "from " << row.from << " dat " << row.dat << " msg " << row.msg);
    // Rows from 400 need no preparation, because the StateByDisabling call at the end of the row
    // before has left the source there.
    if (row.from == 500) {
      ASSERT_EQ(Enable(true), TWRC_SUCCESS);
    }
    // Clears a condition and boxes left from getting here, so what is checked below belongs to
    // this triplet alone.
    Condition();
    boxes_.clear();
    // One zeroed and aligned buffer stands in for whichever structure the triplet expects. Only
    // MSG_ENABLEDS needs real content, as its ShowUI flag has to be 1.
    alignas(8) unsigned char data[512] = {};
    TW_USERINTERFACE ui{1, 0, nullptr};
    TW_MEMREF pointer = row.msg == MSG_ENABLEDS ? static_cast<TW_MEMREF>(&ui) : data;
    EXPECT_EQ(Source(row.dg, row.dat, row.msg, pointer), row.result);
    EXPECT_EQ(boxes_.size(), row.box ? 1u : 0u);
    if (row.box) {
      EXPECT_EQ(boxTexts(), "Application error.|");
      EXPECT_EQ(boxes_[0].caption, u"Test Scanner");
    }
    // Has to come before StateByDisabling, whose own refused call would replace the condition
    // code.
    EXPECT_EQ(Condition(), row.condition);
    EXPECT_EQ(Condition(), TWCC_SUCCESS) << "DAT_STATUS reports once";
    EXPECT_EQ(StateByDisabling(), row.to);
    // Takes out the notices this row has queued, such as the close request after MSG_ENDXFER, so
    // they do not reach the next row.
    while (NextNotice() != MSG_NULL) {
    }
  }
}

TEST_F(StateTable, OpenCloseAndIdentity) {
  EXPECT_STREQ(source_.ProductName, "Test Scanner");
  EXPECT_STREQ(source_.Manufacturer, "Tervane");
  EXPECT_STREQ(source_.ProductFamily, "TWAIN");
  EXPECT_STREQ(source_.Version.Info, "1.0.0.7");
  EXPECT_EQ(TW_UINT16{source_.ProtocolMajor}, 1);
  EXPECT_EQ(TW_UINT16{source_.ProtocolMinor}, 6);
  EXPECT_EQ(TW_UINT32{source_.SupportedGroups}, DG_CONTROL | DG_IMAGE);
  EXPECT_NE(TW_UINT32{source_.Id}, 0u);

  // Another application's call changes nothing.
  TW_IDENTITY other = application_;
  // An Id that differs from the opening application's is enough to make the close request fail.
  other.Id = application_.Id + 100;
  EXPECT_EQ(dsm_(&other, &source_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
  EXPECT_EQ(StateByDisabling(), 400);

  // Closed while enabled: the dialog goes with it.
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  EXPECT_EQ(SourceDialogs(), 1);
  EXPECT_EQ(Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(SourceDialogs(), 0);
  // An Id of 0 is what TearDown takes to mean that no source is open.
  source_.Id = 0;
  ASSERT_EQ(OpenSource("Test Scanner"), TWRC_SUCCESS);
  EXPECT_EQ(StateByDisabling(), 400);
}

TEST_F(StateTable, EndTransferWithoutFeederAnswersZeroAndRequestsClose) {
  // The count starts at a value other than 0, so the 0 checked below must have been written by the
  // source.
  TW_PENDINGXFERS pending{0x1234, 0};
  EXPECT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  EXPECT_EQ(TW_UINT16{pending.Count}, 0);
  // The request is handed over once; the next call finds nothing.
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
  EXPECT_EQ(NextNotice(), MSG_NULL);
}

TEST_F(StateTable, CloseRequestOfOneEnableDoesNotHideTheNext) {
  // ShowUI FALSE with Quick 1: the unattended download cannot start, so the source asks to close.
  EXPECT_EQ(Enable(false), TWRC_SUCCESS);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
  ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(Enable(true), TWRC_SUCCESS);
  int visible = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    visible += widget->objectName() == "CSourceDlg" && widget->isVisible();
  EXPECT_EQ(visible, 1);
  // The first enable's close request must not turn up again here, or the application would close a
  // dialog that has only just opened.
  EXPECT_EQ(NextNotice(), MSG_NULL);
}

TEST_F(StateTable, TheSourceDialogShowsItsPagesAndClosingItAsksToClose) {
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  QDialog* dialog = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "CSourceDlg") dialog = qobject_cast<QDialog*>(widget);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Test Scanner");
  auto* tabs = dialog->findChild<QTabWidget*>("1071");
  // SB=0 in the settings file leaves out the scan box page, so only the information page remains.
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Information");
  EXPECT_EQ(tabs->widget(0)->findChild<QLabel*>("1100")->text(), "Test Scanner");
  EXPECT_EQ(tabs->widget(0)->findChild<QLabel*>("1104")->text(), "-");  // no language file
  platform_testing::SaveScreenshot(*dialog, "source_dialog_information");
  // Escape does not close the dialog by itself. It queues a close request, and the dialog stays
  // until the application answers with MSG_DISABLEDS.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(NextNotice(), MSG_CLOSEDSREQ);
  EXPECT_TRUE(dialog->isVisible());  // the application disables the source
  EXPECT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, nullptr), TWRC_SUCCESS);
}

TEST_F(StateTable, FileTransferTargetAndTransferGroup) {
  TW_SETUPFILEXFER setup{};
  std::strcpy(setup.FileName, "/nonexistent-folder/page.tif");
  // The folder does not exist, so the call fails with a sequence error and one box. The name is
  // kept all the same, as the MSG_GET below shows.
  EXPECT_EQ(Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_SEQERROR);
  EXPECT_EQ(boxes_.size(), 1u);
  TW_SETUPFILEXFER got{};
  // 7 is there to be overwritten: the format read back must come from the source.
  got.Format = 7;
  EXPECT_EQ(Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_STREQ(got.FileName, "/nonexistent-folder/page.tif");
  EXPECT_EQ(TW_UINT16{got.Format}, TWFF_TIFF);

  // All bits are set beforehand, so the answer has to replace the whole value and not just its low
  // half.
  TW_UINT32 group = 0xFFFFFFFF;
  EXPECT_EQ(Source(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, DG_IMAGE);
}

TEST_F(StateTable, CieColorAnswersAFixedRecordWhateverTheMessage) {
  for (const TW_UINT16 msg : {MSG_GET, MSG_GETDEFAULT}) {
    TW_CIECOLOR color;
    // Filled with a pattern first, so a field the source leaves alone shows up as wrong, the
    // expected zeros included.
    std::memset(&color, 0xAB, sizeof color);
    ASSERT_EQ(Source(DG_IMAGE, DAT_CIECOLOR, msg, &color), TWRC_SUCCESS);
    EXPECT_EQ(color.ColorSpace, TWPT_CIEXYZ);
    EXPECT_EQ(TW_INT32{color.VersionNumber}, 1);
    // Samples of identity transforms: ones on the diagonal of a matrix, zeros beside it and a
    // gamma of 1.
    EXPECT_EQ(color.StageABC.Decode[1].Gamma.Whole, 1);
    EXPECT_EQ(color.StageABC.Mix[2][2].Whole, 1);
    EXPECT_EQ(color.StageLMN.Mix[0][1].Whole, 0);
    EXPECT_EQ(color.WhitePoint.Y.Whole, 1);
    // TW_FIX32 counts its fraction in steps of 1/65536, about 0.000015, so 0.9505 is met only
    // nearly; the tolerance is wider than one step.
    EXPECT_NEAR(Fix32ToFloat(color.WhitePoint.X), 0.9505f, 1e-4f);
    EXPECT_EQ(color.BlackPoint.X.Whole, 0);
    EXPECT_EQ(color.BlackPoint.X.Frac, 0);
    EXPECT_EQ(color.Samples[0].Whole, 0);
  }
}

// Uses the base fixture directly, because StateTable would already have opened a working source.
// The first text writes no settings file at all, the second one without a DriverName.
TEST_F(SourceTest, SourceWithoutSettingsOrProductNameIsNoSource) {
  for (const char* msf : {"", "[TWAIN]\nRegKey=TestScanner\n"}) {
    SCOPED_TRACE(msf);
    Open("tavdsnw", msf);
    EXPECT_EQ(OpenSource(), TWRC_FAILURE);
    TW_STATUS status{};
    // Asked of the manager and not of the source, since no source was opened that could answer.
    EXPECT_EQ(Manager(DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_NODS);
    // Called by hand so that the next text starts with a newly loaded manager. The call GoogleTest
    // makes after the test then has nothing left to undo.
    TearDown();
  }
}

}  // namespace
}  // namespace twain_testing
