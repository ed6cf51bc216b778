/*
 * Spreads the chosen address book over one list per index tab and feeds the send view's
 * destination lists from it or from the typed-in boxes. Entries live twice under the same tab
 * index: stored_ holds the full spread, lists_ the rows on display, so a search can filter the
 * rows and later start again from the full set. The last tab holds search results and the one
 * before it takes entries without a letter tab. The tabs stay disabled and the lists hidden until
 * ShowAddressBooks runs; choosing a book or filter then rebuilds both copies from the book.
 */
#include "addr_dlg.h"

#include <QProxyStyle>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/dialog_units.h"
#include "platform/text.h"
#include "telesend/debug_log.h"
#include "telesend/input_checks.h"
#include "platform/qt_text.h"
#include "text_limit.h"

namespace telesend {
namespace {

using platform::gui::Q;
std::u16string Text(const QLineEdit* edit) { return edit->text().toStdU16String(); }

constexpr int kSearchLimit = 50;
constexpr int kFaxLimit = 40;
constexpr int kMailLimit = 50;
constexpr int kNameLimit = 30;
constexpr int kCompanyLimit = 50;

// Plain substring test, sensitive to case, over the six fields named here; the entry's ID is not
// searched. An empty text is found at position 0 of the first field, so an empty search matches
// every entry and brings the full tabs back.
bool Matches(const __TAG_AI__& entry, const std::u16string& text) {
  for (const std::u16string* field :
       {&entry.Company, &entry.CompanyKana, &entry.Name, &entry.NameKana, &entry.FAX, &entry.EMail})
    if (field->find(text) != std::u16string::npos) return true;
  return false;
}

}  // namespace

namespace {

// The tab bar's style with less room beside each tab's text.
class CompactTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return QProxyStyle::pixelMetric(metric, option, widget) / 2;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// The index table is kept by reference, so it must outlive the page; the links are moved in.
// InitialValue has to stay at the end, since it uses the edit boxes, radio buttons and lists
// created before it.
CAddrDlg::CAddrDlg(const CTextSet& texts, const IndexTable& index, ViewLinks links, QWidget* parent)
    : QWidget(parent), index_(index), view_(std::move(links)) {
  WriteFuncLog("CAddrDlg::OnInitDialog", "Start\n");
  setObjectName("CAddrDlg");
  setMinimumSize(platform::gui::DialogUnitRect(*this, 0, 0, 325, 303).size());
  const auto label = [&](const char* name, UINT text, QWidget* buddy) {
    auto* control = new QLabel(Q(texts.Text(text)), this);
    control->setObjectName(name);
    if (buddy != nullptr) control->setBuddy(buddy);
    return control;
  };
  const auto edit = [&](const char* name, int limit, QLineEdit* control) {
    control->setObjectName(name);
    LimitText(*control, limit);
    return control;
  };
  const auto button = [&](const char* name, const QString& text) {
    auto* control = new QPushButton(text, this);
    control->setObjectName(name);
    return control;
  };
  const auto radio = [&](QButtonGroup* group, const char* name, UINT text) {
    auto* control = new QRadioButton(Q(texts.Text(text)), this);
    control->setObjectName(name);
    group->addButton(control);
    // QRadioButton emits clicked for the user's choice but not for setChecked, so InitialValue and
    // ShowValues can set the buttons without rebuilding the lists.
    connect(control, &QRadioButton::clicked, this, &CAddrDlg::OnBnClickedRadio);
    return control;
  };

  // The book: index tabs over their lists, the search, the book and filter choices.
  auto* bookBox = new QGroupBox(Q(texts.Text(2014)), this);
  bookBox->setObjectName("1017");
  auto* bookLayout = new QVBoxLayout(bookBox);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("1016");
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  // Narrower tabs than the style's, so that every index tab, "Search Results" too, is in view.
  auto* tabStyle = new CompactTabStyle;
  // QWidget::setStyle does not take ownership; the parent makes the tab bar delete the style.
  tabStyle->setParent(tabs_);
  tabs_->setStyle(tabStyle);
  bookLayout->addWidget(tabs_);
  // The lists' place stays below the tabs when none is shown (the books could not be read).
  auto* listHolder = new QWidget(bookBox);
  auto* listArea = new QGridLayout(listHolder);
  listArea->setContentsMargins(0, 0, 0, 0);
  bookLayout->addWidget(listHolder, 1);
  const int listWidth = minimumWidth() - 30;
  for (int i = 0; i < texts.IndexTabCount(); ++i) {
    tabs_->addTab(Q(texts.indexTabs[static_cast<std::size_t>(i)]));
    CAt* list = new CAt(this);
    list->setObjectName(QString("IndexList%1").arg(i));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVisible(false);
    // Zero width hides the ID and the two readings, while they remain columns of the row.
    list->InsertFieldColumn(Q(kColumnId), 0, kFieldId);
    list->InsertFieldColumn(Q(kColumnCompanyKana), 0, kFieldCompanyKana);
    list->InsertFieldColumn(Q(kColumnNameKana), 0, kFieldNameKana);
    list->InsertFieldColumn(Q(texts.Text(2091)), 100, kFieldCompany);
    list->InsertFieldColumn(Q(texts.Text(2092)), 100, kFieldName);
    list->InsertFieldColumn(Q(texts.Text(2093)), 100, kFieldFax);
    // Mail gets what the three 100-pixel columns leave: with a minimum width of 630, listWidth is
    // 600 and this column 300.
    list->InsertFieldColumn(Q(texts.Text(2094)), listWidth - 300, kFieldMail);
    // Counted from 0 in the order of insertion, column 4 is the name and column 3 the company;
    // SortByFilter relies on the same numbers.
    list->SetSortColumn(4);
    list->SortItems();
    listArea->addWidget(list, 0, 0);
    lists_.push_back(list);
  }
  stored_.resize(lists_.size());
  tabs_->setEnabled(false);  // until the books have arrived
  // Connected after the tabs were added, because a QTabBar already emits currentChanged when its
  // first tab arrives.
  connect(tabs_, &QTabBar::currentChanged, this, &CAddrDlg::OnTcnSelchangeTab);

  auto* searchRow = new QHBoxLayout;
  search_ = edit("1019", kSearchLimit, new QLineEdit(this));
  searchRow->addWidget(label("1018", 2015, search_));
  searchRow->addWidget(search_, 1);
  QPushButton* searchButton = button("1020", Q(texts.Text(2016)));
  connect(searchButton, &QPushButton::clicked, this, &CAddrDlg::OnBnClickedSearch);
  searchRow->addWidget(searchButton);
  bookLayout->addLayout(searchRow);

  auto* filterRow = new QHBoxLayout;
  auto* bookGroup = new QButtonGroup(this);
  auto* filterGroup = new QButtonGroup(this);
  books_[0] = radio(bookGroup, "1023", 2018);
  books_[1] = radio(bookGroup, "1024", 2019);
  filters_[0] = radio(filterGroup, "1026", 2020);
  filters_[1] = radio(filterGroup, "1027", 2021);
  filterRow->addWidget(label("1021", 2017, books_[0]));
  for (QRadioButton* control : {books_[0], books_[1], filters_[0], filters_[1]}) filterRow->addWidget(control);
  filterRow->addStretch();
  bookLayout->addLayout(filterRow);

  // The destination typed by hand and the moves.
  auto* entryBox = new QGroupBox(Q(texts.Text(2022)), this);
  entryBox->setObjectName("1028");
  auto* entryLayout = new QGridLayout(entryBox);
  fax_ = edit("1030", kFaxLimit, new CAdrEdit(this));
  mail_ = edit("1032", kMailLimit, new QLineEdit(this));
  name_ = edit("1035", kNameLimit, new QLineEdit(this));
  company_ = edit("1037", kCompanyLimit, new QLineEdit(this));
  entryLayout->addWidget(label("1029", 2023, fax_), 0, 0);
  entryLayout->addWidget(fax_, 0, 1);
  entryLayout->addWidget(label("1031", 2024, mail_), 1, 0);
  entryLayout->addWidget(mail_, 1, 1);
  entryLayout->addWidget(label("1033", 2025, nullptr), 2, 0, 1, 2);
  entryLayout->addWidget(label("1034", 2026, name_), 3, 0);
  entryLayout->addWidget(name_, 3, 1);
  entryLayout->addWidget(label("1036", 2027, company_), 4, 0);
  entryLayout->addWidget(company_, 4, 1);
  static const char* const kMoveNames[] = {"1038", "1039", "1040", "1041"};
  // The kind number selects the object name, the text and the grid row together: kind 2 gives
  // "1040", text 2030 and row 2. OnBnClickedBtn uses the same number as index into the destination
  // lists.
  for (int kind = 0; kind < 4; ++kind) {
    QPushButton* move = button(kMoveNames[kind], Q(texts.Text(static_cast<UINT>(2028 + kind))));
    connect(move, &QPushButton::clicked, this, [this, kind] { OnBnClickedBtn(kind); });
    entryLayout->addWidget(move, kind, 2);
  }

  progress_ = new QProgressBar(this);
  progress_->setObjectName("1087");
  progress_->setTextVisible(false);
  retryButton_ = button("1089", Q(kRetryButton));
  retryButton_->setVisible(false);
  connect(retryButton_, &QPushButton::clicked, this, &CAddrDlg::OnBnClickedRetry);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(retryButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bookBox, 1);
  layout->addWidget(entryBox);
  layout->addLayout(progressRow);

  current_ = 0;
  tabs_->setCurrentIndex(0);
  InitialValue();
}

// Setting the first button of each exclusive group unchecks the other. The current tab and the
// progress bar are left as they are.
void CAddrDlg::InitialValue() {
  WriteFuncLog("CAddrDlg::InitialValue", "Start\n");
  for (QLineEdit* field : {fax_, mail_, company_, name_, search_}) field->clear();
  books_[0]->setChecked(true);
  filters_[0]->setChecked(true);
  ClearItemList();
  counters_ = {};
}

// Both copies must go together: rows left in stored_ would come back with the next search.
void CAddrDlg::ClearItemList() {
  for (CAt* list : lists_) list->clear();
  for (CAIList& stored : stored_) stored.clear();
}

bool CAddrDlg::CompanyFilter() const { return filters_[1]->isChecked(); }
int CAddrDlg::BookChoice() const { return books_[1]->isChecked() ? 1 : 0; }

// Going by way of -1 makes the second call a change of column even when the list was already
// sorted by that column.
void CAddrDlg::SortByFilter(CAt* list) const {
  list->SetSortColumn(-1);
  list->SetSortColumn(CompanyFilter() ? 3 : 4);
  list->SortItems();
}

// The filter decides which reading picks the tab, so a change of filter needs a new spread, not
// just a new sort. With ten tabs, other is 8 and Search Results 9: a reading classified as 3 goes
// to tab 3, while -1, 8 or more goes to tab 8.
void CAddrDlg::InsertItemList(const CAIList& book) {
  WriteFuncLog("CAddrDlg::InsertItemList", "Start\n");
  const int other = TabCount() - 2;
  std::vector<CAIList> spread(lists_.size());
  for (const __TAG_AI__& entry : book) {
    const std::u16string& reading = CompanyFilter() ? entry.CompanyKana : entry.NameKana;
    WriteFuncLog("CAddrDlg::InsertItemList", "sChk=%s\n", platform::WideToUtf8(reading).c_str());
    const int found = ClassifyReading(index_, reading);
    WriteFuncLog("CAddrDlg::InsertItemList", "iIdx=%d\n", found);
    const int tab = (found < 0 || found >= other) ? other : found;
    spread[static_cast<std::size_t>(tab)].push_back(entry);
  }
  for (std::size_t k = 0; k < lists_.size(); ++k) {
    // The stored copy is what OnBnClickedSearch filters, so it has to receive the same entries as
    // the visible list.
    stored_[k].insert(stored_[k].end(), spread[k].begin(), spread[k].end());
    lists_[k]->AddItemList(spread[k]);
    SortByFilter(lists_[k]);
  }
}

void CAddrDlg::ShowTab(int tab) {
  // current_ starts at 0 while every list is still hidden, so the tab that is already current may
  // still have to be made visible.
  if (tab == current_) {
    lists_[static_cast<std::size_t>(tab)]->setVisible(true);
    return;
  }
  lists_[static_cast<std::size_t>(current_)]->setVisible(false);
  current_ = tab;
  lists_[static_cast<std::size_t>(tab)]->setVisible(true);
}

void CAddrDlg::OnTcnSelchangeTab(int tab) {
  // QTabBar reports -1 when no tab is current; that and any other index outside the lists must not
  // reach ShowTab, which indexes without a check.
  if (tab < 0 || tab >= TabCount() || tab == current_) return;
  ShowTab(tab);
}

// Serves both the book and the filter buttons. The rebuild starts from the whole book, so it
// undoes an earlier search and empties Search Results; the tab in view does not change.
void CAddrDlg::OnBnClickedRadio() {
  ClearItemList();
  InsertItemList(view_.book(BookChoice()));
}

// Filters stored_ rather than the visible rows, so a second search is not narrowed by the first.
// The letter tabs and Other keep just their matches, and all matches are gathered in the last tab,
// which then comes into view.
void CAddrDlg::OnBnClickedSearch() {
  const std::u16string text = Text(search_);
  const int results = TabCount() - 1;
  CAt* found = lists_[static_cast<std::size_t>(results)];
  found->clear();
  for (int i = 0; i < results; ++i) {
    CAIList matching;
    for (const __TAG_AI__& entry : stored_[static_cast<std::size_t>(i)])
      if (Matches(entry, text)) matching.push_back(entry);
    CAt* list = lists_[static_cast<std::size_t>(i)];
    list->clear();
    list->AddItemList(matching);
    SortByFilter(list);
    found->AddItemList(matching);
  }
  SortByFilter(found);
  // With the tab bar's signal held back, the list is switched once, by the direct ShowTab call
  // below.
  const QSignalBlocker quiet(tabs_);
  tabs_->setCurrentIndex(results);
  ShowTab(results);
}

void CAddrDlg::CountManualInput(int kind) {
  if (kind == 0) {
    ++counters_.fax;
    WriteFuncLog("CAddrDlg::CountManualInput", "FAX=%d\n", counters_.fax);
  } else {
    ++counters_.mail;
    WriteFuncLog("CAddrDlg::CountManualInput", "MAIL=%d\n", counters_.mail);
  }
}

// Checks run in a fixed order: the limit, an empty address, the address itself, then company and
// name. Any refusal returns false with `moved` untouched, and OnBnClickedBtn then turns to the
// rows selected in the book.
bool CAddrDlg::TakeManualEntry(int kind, CAIList& moved) {
  const bool fax = kind == 0;
  // With 29 entries counted one more is accepted and makes 30; at 30 the next is refused before
  // its text is looked at.
  if ((fax ? counters_.fax : counters_.mail) >= kManualEntryLimit) {
    WriteFuncLog("CAddrDlg::OnBnClickedBtn", "manual %s entries exceeded\n", fax ? "FAX" : "MAIL");
    return false;
  }
  QLineEdit* address = fax ? fax_ : mail_;
  if (address->text().isEmpty()) {
    address->setFocus();
    return false;
  }
  // Each check leaves its field in the form it made (half-width, or cut to its limit).
  const auto check = [](QLineEdit* field, BOOL (*rule)(std::u16string&)) {
    std::u16string text = Text(field);
    const BOOL ok = rule(text);
    // setText moves the cursor to the end, so the box is rewritten only when the rule changed the
    // text.
    if (text != Text(field)) field->setText(Q(text));
    if (!ok) field->setFocus();
    return ok != FALSE;
  };
  if (!check(address, fax ? CheckFaxNumber : CheckMailAddress)) return false;
  // Company and name are optional: an empty box skips its check.
  if (!company_->text().isEmpty() && !check(company_, CheckCompanyName)) return false;
  if (!name_->text().isEmpty() && !check(name_, CheckPersonName)) return false;

  // Counted only after the last check, so a refused entry uses up none of the limit.
  CountManualInput(kind);
  const std::u16string company = Text(company_), name = Text(name_);
  // There are no boxes for kana, so the typed company and name also stand in as their own
  // readings. Both address boxes go into the entry, whichever button was pressed.
  moved.push_back({kManualEntryId, company, company, name, name, Text(fax_), Text(mail_)});
  company_->clear();
  name_->clear();
  // Only the address box of this kind is emptied: after a FAX move a typed mail address is still
  // there for a TO move.
  address->clear();
  return true;
}

void CAddrDlg::OnBnClickedBtn(int kind) {
  WriteFuncLog("CAddrDlg::OnBnClickedBtn", "Start kind=%d\n", kind);
  CAIList moved;
  if (!TakeManualEntry(kind, moved)) {
    // Goes through the lists of all tabs, so rows selected in a hidden tab are moved as well.
    for (CAt* list : lists_) {
      for (int row = 0; row < list->ItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (!item->isSelected()) continue;
        // The selection is dropped even when the entry lacks the address this kind needs and is
        // therefore not moved; a FAX move skips an entry with mail only.
        item->setSelected(false);
        __TAG_AI__ entry = list->GetAddressItem(row);
        if (!(kind == 0 ? entry.FAX : entry.EMail).empty()) moved.push_back(std::move(entry));
      }
    }
  }
  view_.destinations[static_cast<std::size_t>(kind)]->AddItemList(moved);
  if (view_.listsChanged) view_.listsChanged();
}

// Hidden before the new start, so the button cannot be pressed again until ShowRetry offers it.
void CAddrDlg::OnBnClickedRetry() {
  retryButton_->setVisible(false);
  if (view_.retry) view_.retry();
}

// Writes only the page's own members and leaves the rest of `settings` as it was. The manual
// counters are not among them; CountManualRows derives them from the saved rows.
void CAddrDlg::StoreValues(SendSettings& settings) const {
  settings.manualFax = Text(fax_);
  settings.manualMail = Text(mail_);
  settings.manualName = Text(name_);
  settings.manualCompany = Text(company_);
  settings.addressBook = BookChoice();
  settings.filter = CompanyFilter() ? 1 : 0;
  settings.searchText = Text(search_);
}

void CAddrDlg::ShowValues(const SendSettings& settings) {
  fax_->setText(Q(settings.manualFax));
  mail_->setText(Q(settings.manualMail));
  name_->setText(Q(settings.manualName));
  company_->setText(Q(settings.manualCompany));
  // Any saved number other than 1 selects the first button, so an unexpected 7 means Personal. The
  // lists are not rebuilt here; the choice takes effect at the next spread.
  books_[settings.addressBook == 1 ? 1 : 0]->setChecked(true);
  filters_[settings.filter == 1 ? 1 : 0]->setChecked(true);
  search_->setText(Q(settings.searchText));
}

// A second retrieval after a failed one continues from where the bar stood.
void CAddrDlg::SetProgressRange(int low, int high) {
  progress_->setRange(low, high);
  // A new QProgressBar stands one below its minimum; without this the first step would only bring
  // it from -1 to 0.
  if (progress_->value() < low) progress_->setValue(low);
}
// Held at the maximum, because QProgressBar ignores a value outside its range.
void CAddrDlg::StepProgress() { progress_->setValue(std::min(progress_->value() + 1, progress_->maximum())); }
void CAddrDlg::SetProgressPosition(int position) { progress_->setValue(position); }

// The radio buttons are read at this moment, so saved values shown earlier decide which book
// appears. Clearing comes first because InsertItemList appends, and ShowTab makes the current list
// visible for the first time.
void CAddrDlg::ShowAddressBooks() {
  progress_->setVisible(false);
  retryButton_->setVisible(false);
  tabs_->setEnabled(true);
  ClearItemList();
  InsertItemList(view_.book(BookChoice()));
  ShowTab(current_);
}

void CAddrDlg::ShowRetry() { retryButton_->setVisible(true); }

}  // namespace telesend
