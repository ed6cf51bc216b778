// The address book page in-process against the simulated device's books: spreading by reading,
// the book and filter choices, the search, the moves with the manual-entry limit, the focus on the
// typed-in box that was refused, the block they send, ReTry after a failed retrieval and the page's
// saved values; in Japanese mode the kana rows and the send view's Japanese texts.
#include "addr_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <algorithm>

#include "platform/named_pipe.h"
#include "platform/text.h"
#include "platform_testing/screenshot.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"
#include "telesend_fixture.h"

namespace {

using telesend::CAddrDlg;
using telesend::CAt;
using telesend::CTelesendApp;
using telesend::CTelesendView;

constexpr int kOther = 8, kResults = 9;  // English mode: eight letter tabs, Other, Search Results

class AddressBookPage : public TelesendFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    TelesendFixture::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      // id, company, company kana, name, name kana, fax, mail
      state.personalBooks["bob"] = {
          {"00000001", "Zulu Ltd", "Zulu", "Bob", "bob", "0123", ""},
          {"00000002", "Acme", "Acme", "carol", "Carol", "", "carol@x.jp"},
          {"00000003", "Beta", "Beta", "Alice", "Alice", "0456", "alice@x.jp"},
          {"00000004", "Moon", "", "Dan", "", "0789", "dan@x.jp"},
          {"00000005", "Yard", "Yard", "Eve", "1eve", "0111", ""},
      };
      state.sharedBook = {{"00000101", "Shared Co", "Shared", "Sam", "Sam", "0999", "sam@x.jp"}};
    });
  }
  void SetUp() override {
    TelesendFixture::SetUp();
    server_ = platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);
    ASSERT_NE(server_, nullptr);
  }
  void StartApp() {
    app_ = std::make_unique<CTelesendApp>(program_, clock_);
    ASSERT_TRUE(Start(*app_, {u"/dn=Fax", u"/pn=" + platform::Utf8ToWide(std::to_string(HttpPort())), u"/cpl=1"}));
    view_ = app_->MainFrame()->findChild<CTelesendView*>();
    ASSERT_NE(view_, nullptr);
    page_ = view_->AddrDlg();
  }
  template <class T>
  T* Control(const char* name) {
    T* control = page_->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // A column's texts of a list, row by row.
  static std::vector<std::u16string> Faxes(const CAt* list) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list->ItemCount(); ++row) texts.push_back(list->GetAddressItem(row).FAX);
    return texts;
  }
  static std::vector<std::u16string> Column(const CAt* list, int column) {
    std::vector<std::u16string> texts;
    for (int row = 0; row < list->ItemCount(); ++row)
      texts.push_back(list->topLevelItem(row)->text(column).toStdU16String());
    return texts;
  }
  void Type(const char* box, const QString& text) { Control<QLineEdit>(box)->setText(text); }
  void Press(const char* button) { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }
  void PressOnView(const char* button) { QTest::mouseClick(view_->findChild<QPushButton*>(button), Qt::LeftButton); }
  void Select(int tab, int row) { page_->IndexList(tab)->topLevelItem(row)->setSelected(true); }

  std::unique_ptr<platform::NamedPipe> server_;
  std::unique_ptr<CTelesendApp> app_;
  CTelesendView* view_ = nullptr;
  CAddrDlg* page_ = nullptr;
};

using Names = std::vector<std::u16string>;
constexpr int kCompanyColumn = 3, kNameColumn = 4;

TEST_F(AddressBookPage, SpreadsTheChosenBookByReadingAndSortsByTheFiltersColumn) {
  StartApp();
  EXPECT_EQ(Control<QTabBar>("1016")->count(), 10);
  EXPECT_TRUE(Control<QTabBar>("1016")->isEnabled());
  EXPECT_FALSE(Control<QProgressBar>("1087")->isVisibleTo(page_));
  EXPECT_FALSE(Control<QPushButton>("1089")->isVisibleTo(page_));
  EXPECT_TRUE(page_->IndexList(0)->isVisibleTo(page_));
  platform_testing::SaveScreenshot(*app_->MainFrame(), "telesend_address_book");

  // By name reading: "Alice", "bob", "Carol" on ABC (sorted by name, case ignored); an empty
  // reading and one starting with a digit under Other.
  EXPECT_EQ(Column(page_->IndexList(0), kNameColumn), (Names{u"Alice", u"Bob", u"carol"}));
  EXPECT_EQ(Column(page_->IndexList(kOther), kNameColumn), (Names{u"Dan", u"Eve"}));
  EXPECT_EQ(page_->IndexList(kResults)->ItemCount(), 0);

  // By company reading, sorted by company; an empty reading under Other.
  Control<QRadioButton>("1027")->click();
  EXPECT_EQ(Column(page_->IndexList(0), kCompanyColumn), (Names{u"Acme", u"Beta"}));
  EXPECT_EQ(Column(page_->IndexList(7), kCompanyColumn), (Names{u"Yard", u"Zulu Ltd"}));
  EXPECT_EQ(Column(page_->IndexList(kOther), kCompanyColumn), (Names{u"Moon"}));
  EXPECT_EQ(page_->IndexList(0)->Sort().SortColumn(), kCompanyColumn);

  Control<QRadioButton>("1024")->click();
  EXPECT_EQ(Column(page_->IndexList(5), kCompanyColumn), (Names{u"Shared Co"}));  // "PQRS"
  EXPECT_EQ(page_->IndexList(0)->ItemCount(), 0);
}

TEST_F(AddressBookPage, SearchIsCaseSensitiveNarrowsEveryTabAndTheEmptyTextShowsAll) {
  StartApp();
  struct Case {
    const char16_t* text;
    Names results;  // names on Search Results, in tab order
    int onAbc;      // rows left on the ABC tab
  };
  const Case cases[] = {
      {u"acme", {}, 0},                                        // "Acme" only in other case
      {u"Acme", {u"carol"}, 1},                                // the company
      {u"x.jp", {u"Alice", u"carol", u"Dan"}, 2},              // mail addresses
      {u"", {u"Alice", u"Bob", u"carol", u"Dan", u"Eve"}, 3},  // the whole book
  };
  for (const Case& c : cases) {
    Type("1019", QString::fromStdU16String(c.text));
    Press("1020");
    const std::string name = platform::WideToUtf8(c.text);
    EXPECT_EQ(Column(page_->IndexList(kResults), kNameColumn), c.results) << name;
    EXPECT_EQ(page_->IndexList(0)->ItemCount(), c.onAbc) << name;
    EXPECT_EQ(page_->CurrentTab(), kResults) << name;
    EXPECT_EQ(Control<QTabBar>("1016")->currentIndex(), kResults) << name;
    EXPECT_TRUE(page_->IndexList(kResults)->isVisibleTo(page_)) << name;
    EXPECT_FALSE(page_->IndexList(0)->isVisibleTo(page_)) << name;
  }
  // A tab click shows that tab's list alone.
  Control<QTabBar>("1016")->setCurrentIndex(kOther);
  EXPECT_TRUE(page_->IndexList(kOther)->isVisibleTo(page_));
  EXPECT_FALSE(page_->IndexList(kResults)->isVisibleTo(page_));
}

TEST_F(AddressBookPage, ThirtyManualFaxEntriesAtMostWhileMailHasACounterOfItsOwn) {
  StartApp();
  for (int k = 0; k < 31; ++k) {
    Type("1030", QString::number(1000 + k));
    Press("1038");
  }
  EXPECT_EQ(view_->List(telesend::kFaxList)->ItemCount(), 30);
  EXPECT_EQ(view_->Counters().fax, 30);
  EXPECT_EQ(Control<QLineEdit>("1030")->text(), "1030");  // the refused one stays
  // TO, CC and BCC share the mail counter.
  for (const char* button : {"1039", "1040", "1041"}) {
    Type("1032", "m@x.jp");
    Press(button);
  }
  EXPECT_EQ(view_->Counters().mail, 3);
  for (int list : {telesend::kToList, telesend::kCcList, telesend::kBccList})
    EXPECT_EQ(view_->List(list)->ItemCount(), 1) << list;
  // Delete recounts: one manual FAX row gone.
  view_->List(telesend::kFaxList)->topLevelItem(0)->setSelected(true);
  PressOnView("1011");
  EXPECT_EQ(view_->Counters().fax, 29);
  Type("1030", "2000");
  Press("1038");
  EXPECT_EQ(view_->Counters().fax, 30);
}

TEST_F(AddressBookPage, AValidManualEntryMovesAloneElseTheSelectedRowsWithAnAddress) {
  StartApp();
  Select(0, 0);  // Alice: fax and mail
  Select(0, 1);  // Bob: fax only
  Select(0, 2);  // carol: mail only

  // Full-width digits become half-width; company and name go with it; the rows stay selected.
  Type("1030", QString::fromStdU16String(u"\uFF10\uFF11\uFF12\uFF13"));
  Type("1037", "C");
  Type("1035", "N");
  Press("1038");
  CAt* fax = view_->List(telesend::kFaxList);
  ASSERT_EQ(fax->ItemCount(), 1);
  EXPECT_EQ(fax->GetAddressItem(0),
            (telesend::__TAG_AI__{telesend::kManualEntryId, u"C", u"C", u"N", u"N", u"0123", u""}));
  EXPECT_EQ(page_->IndexList(0)->selectedItems().size(), 3);
  for (const char* box : {"1030", "1037", "1035"}) EXPECT_TRUE(Control<QLineEdit>(box)->text().isEmpty()) << box;

  // An invalid number: the selected rows that have a number move; the text stays, focused.
  Type("1030", "12//3");
  Press("1038");
  EXPECT_EQ(Faxes(fax), (Names{u"0123", u"0456", u"0123"}));
  EXPECT_EQ(page_->IndexList(0)->selectedItems().size(), 0);
  EXPECT_EQ(Control<QLineEdit>("1030")->text(), "12//3");
  EXPECT_EQ(view_->Counters().fax, 1);

  // TO with the mail box empty: the selected rows with a mail address (carol).
  Select(0, 1);
  Select(0, 2);
  Press("1039");
  EXPECT_EQ(view_->List(telesend::kToList)->GetAddressItem(0).ID, u"00000002");
  EXPECT_EQ(view_->List(telesend::kToList)->ItemCount(), 1);
  EXPECT_TRUE(view_->findChild<QPushButton*>("1014")->isEnabled());
}

TEST_F(AddressBookPage, ARefusedManualEntryFocusesTheBoxAtFaultAndLeavesTheOtherBoxesAsTyped) {
  StartApp();
  const char* const boxes[] = {"1030", "1032", "1037", "1035"};
  const struct {
    const char* button;
    const char* typed[4];  // fax number, mail address, company, name
    const char* atFault;
  } cases[] = {
      {"1038", {"", "m@x.jp", "C", "N"}, "1030"},  // no number
      {"1038", {"01,23", "", "C", "N"}, "1030"},    {"1038", {"01:23", "", "C", "N"}, "1030"},
      {"1038", {"01/23", "", "C", "N"}, "1030"},    {"1039", {"0123", "a,b@x.jp", "C", "N"}, "1032"},
      {"1040", {"", "a@b:x.jp", "C", "N"}, "1032"}, {"1038", {"0123", "", "A,B", "N"}, "1037"},
      {"1041", {"", "m@x.jp", "A:B", "N"}, "1037"}, {"1038", {"0123", "m@x.jp", "A/B", "N"}, "1037"},
      {"1038", {"0123", "", "C", "A,B"}, "1035"},   {"1039", {"", "m@x.jp", "", "A:B"}, "1035"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.button) + " " + c.atFault + " " + c.typed[0] + c.typed[1] + c.typed[2];
    for (int box = 0; box < 4; ++box) Type(boxes[box], c.typed[box]);
    Control<QLineEdit>("1019")->setFocus();
    Press(c.button);
    ASSERT_NE(page_->window()->focusWidget(), nullptr) << name;
    EXPECT_EQ(page_->window()->focusWidget()->objectName().toStdString(), c.atFault) << name;
    for (int box = 0; box < 4; ++box)
      EXPECT_EQ(Control<QLineEdit>(boxes[box])->text().toStdString(), c.typed[box]) << name;
    for (int list = 0; list < 4; ++list) EXPECT_EQ(view_->List(list)->ItemCount(), 0) << name;
    EXPECT_EQ(view_->Counters().fax + view_->Counters().mail, 0) << name;
  }
}

TEST_F(AddressBookPage, MovedDestinationsReachTheBlockSent) {
  StartApp();
  Type("1030", "0123");
  Type("1037", "C");
  Type("1035", "N");
  Press("1038");
  Select(0, 0);  // Alice
  Press("1040");
  PressOnView("1014");
  const std::string block =
      "@PJL SET FAXTXREPORT = OFF\r\n@PJL SET FAXFILEFORMAT = TIFF\r\n@PJL SET COVERPAGE = OFF\r\n"
      "@PJL SET FAXNUMBER=0123\r\n@PJL SET AMAILADDRESS=CC:00000003\r\n";  // names go only with a cover page
  EXPECT_EQ(ReadWhatArrives(*server_, clock_), "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block);
}

TEST_F(AddressBookPage, ReTryAfterAFailedRetrievalShowsTheBooks) {
  Faults().Set("/cgi-bin/GetAddressBookList.cgi", devicesim::Fault::WithStatus(503));
  StartApp();
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_TRUE(Control<QPushButton>("1089")->isVisibleTo(page_));
  EXPECT_FALSE(Control<QTabBar>("1016")->isEnabled());
  EXPECT_EQ(page_->IndexList(0)->ItemCount(), 0);

  Faults().ClearAll();
  Press("1089");
  view_->JoinWorker();
  EXPECT_FALSE(Control<QPushButton>("1089")->isVisibleTo(page_));
  EXPECT_TRUE(Control<QTabBar>("1016")->isEnabled());
  EXPECT_EQ(Control<QProgressBar>("1087")->value(), telesend::kProgressMax);
  EXPECT_EQ(page_->IndexList(0)->ItemCount(), 3);
}

TEST_F(AddressBookPage, SavedChoicesComeBackInTheNextRunWithTheirCounters) {
  StartApp();
  Type("1032", "m@x.jp");
  Press("1041");
  Type("1030", "0777");
  Type("1035", "Nm");
  Type("1019", "Acme");
  Control<QRadioButton>("1027")->click();
  PressOnView("1012");
  EXPECT_TRUE(errors_.empty());
  PressOnView("1015");
  ReadWhatArrives(*server_, clock_);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  server_.reset();  // the one instance the pipe has
  server_ = platform::NamedPipe::Create(ThisJobsServicePipe(), platform::PipeType::Byte, 1, platform::PeerIsThisUser);

  StartApp();
  EXPECT_EQ(Control<QLineEdit>("1030")->text(), "0777");
  EXPECT_EQ(Control<QLineEdit>("1035")->text(), "Nm");
  EXPECT_EQ(Control<QLineEdit>("1019")->text(), "Acme");
  EXPECT_TRUE(Control<QRadioButton>("1027")->isChecked());
  EXPECT_EQ(view_->Counters().mail, 1);
  EXPECT_EQ(Column(page_->IndexList(0), kCompanyColumn), (Names{u"Acme", u"Beta"}));  // spread by company
}

// Japanese mode, as the language file beside the program chooses it: the ten kana rows, "Other" and
// "Search Results".
class JapaneseAddressBookPage : public AddressBookPage {
 protected:
  static constexpr int kKanaOther = 10, kKanaResults = 11;
  struct Reading {
    const char* reading;  // the name reading
    int tab;
  };
  // The last seven are in no row: Latin letters, digits, nothing, small tsu, half-width katakana,
  // vu, and a first character outside the table before one inside it.
  static constexpr Reading kReadings[] = {
      {"あおき", 0},    {"ガス", 1},          {"ぱん", 5},         {"ベル", 5},           {"ョコ", 7},
      {"ろく", 8},      {"ヲタ", 9},          {"わだ", 9},         {"Smith", kKanaOther}, {"7ban", kKanaOther},
      {"", kKanaOther}, {"ッテ", kKanaOther}, {"ｶﾄｳ", kKanaOther}, {"ヴィ", kKanaOther},  {"ーあ", kKanaOther},
  };

  void Configure(devicesim::Simulator& simulator) override {
    AddressBookPage::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      std::vector<devicesim::AddressEntry>& book = state.personalBooks["bob"];
      book.clear();
      int id = 0;
      for (const Reading& r : kReadings) {
        const std::string number = std::to_string(++id);
        book.push_back({number, "会社", "カイシャ", std::string("名前") + number, r.reading, "0" + number, ""});
      }
    });
  }
  void SetUp() override {
    AddressBookPage::SetUp();
    WriteJapaneseLanguageFile(program_);
  }

  // The index tab that shows the entry of `id`, or -1.
  int TabOf(const std::u16string& id) const {
    for (int tab = 0; tab < kKanaResults; ++tab)
      for (int row = 0; row < page_->IndexList(tab)->ItemCount(); ++row)
        if (page_->IndexList(tab)->GetAddressItem(row).ID == id) return tab;
    return -1;
  }
};

TEST_F(JapaneseAddressBookPage, SpreadsTheBookOverTheKanaRowsByTheFirstCharacterOfTheReading) {
  StartApp();
  const QTabBar* tabs = Control<QTabBar>("1016");
  ASSERT_EQ(tabs->count(), 12);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "あ");
  EXPECT_EQ(tabs->tabText(9).toStdString(), "わ");
  EXPECT_EQ(tabs->tabText(kKanaOther).toStdString(), "その他");
  EXPECT_EQ(tabs->tabText(kKanaResults).toStdString(), "検索結果");

  int id = 0;
  for (const Reading& r : kReadings) {
    EXPECT_EQ(TabOf(platform::Utf8ToWide(std::to_string(++id))), r.tab) << r.reading;
  }
  EXPECT_EQ(page_->IndexList(kKanaResults)->ItemCount(), 0);

  // By company reading every entry is under "か"; the search fills the last tab.
  Control<QRadioButton>("1027")->click();
  EXPECT_EQ(page_->IndexList(1)->ItemCount(), static_cast<int>(std::size(kReadings)));
  Type("1019", "");
  Press("1020");
  EXPECT_EQ(page_->CurrentTab(), kKanaResults);
  EXPECT_EQ(page_->IndexList(kKanaResults)->ItemCount(), static_cast<int>(std::size(kReadings)));
}

// Whether the fonts Qt draws `text` with in `widget` hold a glyph for each of its characters (a
// missing one is drawn as glyph 0, an empty box).
bool DrawsEveryCharacter(const QWidget& widget, const QString& text) {
  QTextLayout layout(text, widget.font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  qsizetype glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QList<quint32> indexes = run.glyphIndexes();
    if (std::find(indexes.begin(), indexes.end(), 0u) != indexes.end()) return false;
    glyphs += indexes.size();
  }
  return glyphs > 0;
}

TEST_F(JapaneseAddressBookPage, TheSendViewShowsItsJapaneseTextsOnBothPages) {
  StartApp();
  Select(0, 0);
  Press("1038");
  auto* pages = view_->findChild<QTabWidget*>("1001");
  ASSERT_EQ(pages->tabText(0).toStdString(), "宛先設定");
  for (int page : {0, 1}) {
    pages->setCurrentIndex(page);
    if (page == 1) view_->findChild<QRadioButton*>("1045")->click();
    platform_testing::SaveScreenshot(*app_->MainFrame(), page == 0 ? "telesend_view_destinations_japanese"
                                                                   : "telesend_view_other_settings_japanese");
    QStringList shown;
    for (const QLabel* label : app_->MainFrame()->findChildren<QLabel*>())
      if (label->isVisible()) shown << label->text();
    for (const QAbstractButton* button : app_->MainFrame()->findChildren<QAbstractButton*>())
      if (button->isVisible()) shown << button->text();
    for (const QTabBar* bar : app_->MainFrame()->findChildren<QTabBar*>())
      if (bar->isVisible())
        for (int tab = 0; tab < bar->count(); ++tab) shown << bar->tabText(tab);
    for (const CAt* list : app_->MainFrame()->findChildren<CAt*>()) {
      if (!list->isVisible()) continue;
      for (int column = 3; column < list->columnCount(); ++column) shown << list->headerItem()->text(column);
      for (int row = 0; row < list->ItemCount(); ++row)
        for (int column = 3; column < list->columnCount(); ++column) shown << list->topLevelItem(row)->text(column);
    }
    ASSERT_TRUE(shown.contains(page == 0 ? "あ" : "添付する")) << page;
    ASSERT_TRUE(shown.contains("名前1")) << page;
    for (const QString& text : shown) {
      if (!text.isEmpty()) {
        EXPECT_TRUE(DrawsEveryCharacter(*view_, text)) << page << " " << text.toStdString();
      }
    }
  }
}

}  // namespace
