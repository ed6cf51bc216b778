/*
 * Checks the helpers the windows share: texts and column widths from the string table, picture
 * scaling, event times, access to dialog controls, window placement, message boxes and the
 * exchange of values with edit fields. The tests are independent of each other and use real Qt
 * widgets. Where a message box would appear, a recorder answers in its place through the
 * platform's hook, so no test waits for a user.
 */
#include "UI/Utility.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <boost/lexical_cast.hpp>

#include "UI/BitmapStretcher.h"
#include "UI/DDX_Text.h"
#include "UI/Message.h"
#include "UI/Strings.h"

namespace {

using namespace Watchpost;

// Answers every message box with `answer` and records what was asked.
struct BoxRecorder {
  // The hook holds a pointer to this recorder, so the recorder must stay where it is for as long
  // as the hook is set.
  explicit BoxRecorder(int answer) {
    platform::SetMessageBoxHook([this, answer](const platform::MessageBoxRequest& request) {
      asked.push_back(request);
      return answer;
    });
  }
  // Clears whatever hook is set, which is why recorders are used one after the other and not side
  // by side.
  ~BoxRecorder() { platform::SetMessageBoxHook({}); }
  std::vector<platform::MessageBoxRequest> asked;
};

TEST(Texts, ByNumberFromTheStringTable) {
  EXPECT_EQ(LoadLrcString(215), u"The document has been deleted.");
  EXPECT_EQ(LoadLrcString(9999), u"") << "an unknown number gives an empty text, no throw";
  EXPECT_EQ(LoadStringFromApp(61473), u"An unsupported operation was attempted.");
  try {
    // A missing number throws here, unlike in `LoadLrcString`. The try block is used in place of
    // `EXPECT_THROW` because the error code is checked too.
    LoadStringFromApp(9999);
    FAIL();
  } catch (const SystemError& e) {
    EXPECT_EQ(e.code().value(), 1814);
  }
}

TEST(Texts, ColumnWidths) {
  // The widths are kept as text in the string table, and each piece is converted to an integer.
  // That gives two different failures: a text that is not a list of numbers, and a number with no
  // text.
  EXPECT_EQ(UI::LoadColumnWidths(106), (std::vector<int>{170, 100, 150, 115}));
  EXPECT_EQ(UI::LoadColumnWidths(111), (std::vector<int>{36, 120, 120}));
  EXPECT_EQ(UI::LoadColumnWidths(112), (std::vector<int>{80, 380}));
  EXPECT_EQ(UI::LoadColumnWidths(127), (std::vector<int>{36, 130, 150, 250}));
  EXPECT_THROW(UI::LoadColumnWidths(215), boost::bad_lexical_cast) << "a piece that is no integer";
  EXPECT_THROW(UI::LoadColumnWidths(9999), SystemError);
}

TEST(BitmapStretcher, FitKeepsSmallPicturesAndScalesLargeOnesByTheSmallerRatio) {
  struct Case {
    QSize source;
    QSize frame;
    QSize fitted;
  };
  // The side with the smaller ratio fills the frame and the other follows it: 300x100 in 200x200
  // scales by 200/300, giving 200 by 66.67, cut to 66. A picture that already fits is never
  // enlarged, so 100x50 stays as it is.
  const Case cases[] = {
      {{1000, 500}, {200, 200}, {200, 100}}, {{100, 50}, {200, 200}, {100, 50}},  {{200, 200}, {200, 200}, {200, 200}},
      {{500, 1000}, {200, 200}, {100, 200}}, {{300, 100}, {200, 200}, {200, 66}},  // 66.67 is cut, not rounded
      {{201, 10}, {200, 200}, {200, 9}},                                           // 9.95 is cut
  };
  for (const Case& c : cases) EXPECT_EQ(BitmapStretcher::Fit(c.source, c.frame), c.fitted) << c.source.width();

  QImage picture(1000, 500, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QImage fitted = BitmapStretcher()(QSize(200, 200), picture);
  EXPECT_EQ(fitted.size(), QSize(200, 100));
  EXPECT_EQ(fitted.pixelColor(100, 50), QColor(Qt::red));
  // An empty picture is an error, not an empty result.
  EXPECT_THROW(BitmapStretcher()(QSize(200, 200), QImage()), SystemError);
}

TEST(FormatEventTime, WithAndWithoutSeconds) {
  EXPECT_EQ(UI::FormatEventTime(RSS::EventTime("Thu, 04 Mar 2010 05:06 GMT")), u"2010/03/04 05:06");
  // The zone offset is not applied: 05:06:07 +0900 is shown as 05:06:07. Seconds appear only when
  // the source text has them, as the first case shows.
  EXPECT_EQ(UI::FormatEventTime(RSS::EventTime("Thu, 04 Mar 2010 05:06:07 +0900")), u"2010/03/04 05:06:07");
  EXPECT_EQ(UI::FormatEventTime(RSS::EventTime("Sun, 31 Dec 1999 23:59:59 GMT")), u"1999/12/31 23:59:59");
}

TEST(Windows, GetDlgItemIsTypedAndNeverNull) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("IDC_HOST");
  // Comparing addresses shows that the result is the child itself. Asking for a base class, as in
  // the next line, finds it too.
  EXPECT_EQ(&UI::GetDlgItem<QLineEdit>(dialog, "IDC_HOST"), edit);
  EXPECT_EQ(&UI::GetDlgItem<QWidget>(dialog, "IDC_HOST"), edit);
  try {
    UI::GetDlgItem<QLineEdit>(dialog, "IDC_PORT");
    FAIL();
  } catch (const SystemError& e) {
    EXPECT_EQ(e.code().value(), 1421);
  }
  // The name exists but the type does not match, which fails just like a missing name.
  EXPECT_THROW(UI::GetDlgItem<QLabel>(dialog, "IDC_HOST"), SystemError) << "a child of another class";
}

TEST(Windows, SetDlgItemLrcTextPutsTheLocalizedText) {
  QDialog dialog;
  auto* label = new QLabel(&dialog);
  label->setObjectName("IDC_STATIC_NOTICE");
  UI::SetDlgItemLrcText(dialog, "IDC_STATIC_NOTICE", 215);
  EXPECT_EQ(label->text(), "The document has been deleted.");
}

TEST(Windows, MoveToWorkAreaCornerAndCenterOverWindow) {
  QDialog dialog;
  dialog.resize(300, 200);
  dialog.show();
  // The corner is matched by the frame, title bar and borders included, and the dialog is only
  // moved, not resized.
  UI::MoveToWorkAreaCorner(dialog);
  const QRect area = dialog.screen()->availableGeometry();
  EXPECT_EQ(dialog.frameGeometry().bottomRight(), area.bottomRight());
  EXPECT_EQ(dialog.size(), QSize(300, 200));

  auto* frame = new QLabel(&dialog);
  frame->setGeometry(10, 20, 100, 80);
  auto* picture = new QLabel(&dialog);
  picture->setGeometry(0, 0, 40, 20);
  // The picture lands at x = 10 + (100 - 40) / 2 = 40 and y = 20 + (80 - 20) / 2 = 50, in the
  // dialog's coordinates, and keeps its size.
  UI::CenterOverWindow(*picture, *frame, dialog);
  EXPECT_EQ(picture->geometry(), QRect(40, 50, 40, 20));
}

TEST(Message, BoxesShowTheirTextUnderTheProgramsTitle) {
  BoxRecorder boxes(IDYES);
  UI::Message::NoDeleteAuthority();
  // True because the recorder answers IDYES. The text number passed in becomes the question.
  EXPECT_TRUE(UI::Message::Affirmation(213));
  ASSERT_EQ(boxes.asked.size(), 2u);
  EXPECT_EQ(boxes.asked[0].text, u"There is not authority to delete.");
  EXPECT_EQ(boxes.asked[0].caption, u"KVO Watchpost");
  EXPECT_EQ(boxes.asked[1].text, u"Do you want to delete the document?");
  EXPECT_EQ(boxes.asked[1].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(Message, AffirmationAnswers) {
  {
    BoxRecorder boxes(IDNO);
    EXPECT_FALSE(UI::Message::Affirmation(115));
  }
  // An answer of 0 is neither yes nor no, so it is thrown as an error and not taken as a refusal.
  BoxRecorder boxes(0);  // the box could not be shown
  EXPECT_THROW(UI::Message::Affirmation(115), std::bad_alloc);
}

// Optional values through an edit field, both ways; one row per case.
TEST(DDX_Text, EmptyIsNotSetAndZeroIsSet) {
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("IDC_EDIT");
  BoxRecorder boxes(IDOK);

  // One row: the text in the edit, the value before, whether the exchange succeeds, and the value
  // after. Input that fails leaves the value untouched: "2147483648" is one above the 32-bit
  // maximum and keeps 7. Spaces around a number are accepted, so " 80 " gives 80.
  struct IntCase {
    QString typed;
    std::optional<std::int32_t> before;
    bool ok;
    std::optional<std::int32_t> after;
  };
  const IntCase ints[] = {
      {"", 5, true, std::nullopt},
      {"0", std::nullopt, true, 0},
      {"-12", std::nullopt, true, -12},
      {" 80 ", std::nullopt, true, 80},
      {"2147483647", 1, true, 2147483647},
      {"2147483648", 7, false, 7},
      {"12a", std::nullopt, false, std::nullopt},
      {"x", 9, false, 9},
  };
  for (const IntCase& c : ints) {
    edit->setText(c.typed);
    std::optional<std::int32_t> value = c.before;
    // The recorder collects boxes over all rows, so each row compares the count before and after:
    // one box for a refused text, none otherwise.
    const std::size_t asked = boxes.asked.size();
    EXPECT_EQ(UI::UpdateData(dialog, true, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", value); }), c.ok)
        << c.typed.toStdString();
    EXPECT_EQ(value, c.after) << c.typed.toStdString();
    EXPECT_EQ(boxes.asked.size() - asked, c.ok ? 0u : 1u) << c.typed.toStdString();
    if (!c.ok) {
      EXPECT_EQ(boxes.asked.back().text, u"Please enter an integer.");
    }
  }

  struct TextCase {
    QString typed;
    std::optional<std::u16string> after;
  };
  // Text is not trimmed, unlike numbers: a single space is a value, and only an empty edit means
  // not set.
  const TextCase texts[] = {{"", std::nullopt}, {"host", u"host"}, {" ", u" "}};
  for (const TextCase& c : texts) {
    edit->setText(c.typed);
    // Starts with a value, so the empty row proves that it is really reset.
    std::optional<std::u16string> value = u"before";
    EXPECT_TRUE(UI::UpdateData(dialog, true, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", value); }));
    EXPECT_EQ(value, c.after) << c.typed.toStdString();
  }

  // Data to the control: a value not set empties the edit, and saving it again keeps it not set.
  std::optional<std::int32_t> unset;
  edit->setText("stale");
  // False sends the value to the control, true reads it back.
  UI::UpdateData(dialog, false, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", unset); });
  EXPECT_EQ(edit->text(), "");
  UI::UpdateData(dialog, true, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", unset); });
  EXPECT_FALSE(unset);
  // Zero has to be written as "0"; an empty edit would be read back as not set.
  std::optional<std::int32_t> zero = 0;
  UI::UpdateData(dialog, false, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", zero); });
  EXPECT_EQ(edit->text(), "0");
  std::optional<std::u16string> name = u"MFP-1";
  UI::UpdateData(dialog, false, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_EDIT", name); });
  EXPECT_EQ(edit->text(), "MFP-1");

  // A missing control is a programming error and throws out of `UpdateData`, whereas bad input
  // only makes it return false.
  EXPECT_THROW(UI::UpdateData(dialog, true, [&](UI::DataExchange& dx) { UI::DDX_Text(dx, "IDC_MISSING", name); }),
               SystemError);
}

}  // namespace
