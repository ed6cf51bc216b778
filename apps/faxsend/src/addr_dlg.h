#pragma once

// CAddrDlg: the "Destination Settings" page of the send view. The device's personal or shared
// address book spread over index tabs by the first character of each entry's kana reading, a
// search over it, and one destination typed by hand. FAX >, TO >, CC > and BCC > move the typed
// destination, or else the rows selected in the book, to the view's destination lists; at most 30
// typed-in FAX destinations and 30 typed-in mail destinations (TO, CC and BCC together).
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "address_list.h"
#include "telesend/address_data_file.h"
#include "telesend/index_tables.h"
#include "telesend/texts.h"

class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace telesend {

// The most destinations typed by hand per counter.
inline constexpr int kManualEntryLimit = 30;

class CAddrDlg : public QWidget {
 public:
  // What the page uses of the send view: the application's books (0 personal, 1 shared), the
  // view's FAX, TO, CC and BCC lists, its Send rule after a move, and a new start of the retrieval.
  struct ViewLinks {
    std::function<const CAIList&(int book)> book;
    std::array<CAt*, 4> destinations{};
    std::function<void()> listsChanged;
    std::function<void()> retry;
  };
  CAddrDlg(const CTextSet& texts, const IndexTable& index, ViewLinks links, QWidget* parent);

  // Empties the typed-in fields and the search text, Personal and Name, no rows, both counters 0.
  void InitialValue();
  // Every row of every index list gone, the stored lists emptied.
  void ClearItemList();
  // Spreads `book` over the index tabs by the filter's reading and sorts each tab by the filter's
  // column; Search Results stays empty. Appends: ClearItemList first.
  void InsertItemList(const CAIList& book);

  void OnTcnSelchangeTab(int tab);
  // kind: 0 FAX, 1 TO, 2 CC, 3 BCC.
  void OnBnClickedBtn(int kind);
  void CountManualInput(int kind);
  void OnBnClickedSearch();
  void OnBnClickedRadio();
  void OnBnClickedRetry();

  // The page's values within `settings` (typed-in fields, book, filter, search text).
  void StoreValues(SendSettings& settings) const;
  void ShowValues(const SendSettings& settings);
  ManualCounters& Counters() { return counters_; }

  // The retrieval's progress bar.
  void SetProgressRange(int low, int high);
  void StepProgress();
  void SetProgressPosition(int position);
  // The books have arrived: progress and ReTry hidden, index tabs on, the chosen book shown.
  void ShowAddressBooks();
  // The retrieval failed: ReTry offered.
  void ShowRetry();

  int CurrentTab() const { return current_; }
  CAt* IndexList(int tab) const { return lists_[static_cast<std::size_t>(tab)]; }
  int BookChoice() const;

 private:
  int TabCount() const { return static_cast<int>(lists_.size()); }
  bool CompanyFilter() const;
  // Sorts an index list by the filter's column, in the direction that column had last.
  void SortByFilter(CAt* list) const;
  void ShowTab(int tab);
  // The typed-in destination of `kind`; false (focus on the box at fault) when it is refused.
  bool TakeManualEntry(int kind, CAIList& moved);

  const IndexTable& index_;
  ViewLinks view_;
  QTabBar* tabs_;
  std::vector<CAt*> lists_;
  std::vector<CAIList> stored_;
  int current_ = 0;
  ManualCounters counters_;
  QLineEdit* search_;
  QLineEdit* fax_;
  QLineEdit* mail_;
  QLineEdit* name_;
  QLineEdit* company_;
  QRadioButton* books_[2];    // Personal, Shared
  QRadioButton* filters_[2];  // Name, Company Name
  QProgressBar* progress_;
  QPushButton* retryButton_;
};

}  // namespace telesend
