/*
 * Supplies the items of the pages' combo boxes from constant tables and finds the position of a
 * setting's value among them. SelectionList picks the table by control id and build, and
 * ListIndexOfValue searches that same table, so the order of items here is the order of the
 * indexes. The two paper lists have no table here and are searched in CurrentPapers.
 */
#include "selection_lists.h"

#include <algorithm>

#include "build_column.h"
#include "paper_list.h"

namespace qx71xpui {

namespace {

// Ordered by source code, not by text id: code 6 has text 11751 and stands before code 7.
constexpr ListItem kSources[] = {{11750, 0}, {11752, 1}, {11753, 2}, {11754, 3},
                                 {11755, 4}, {11756, 5}, {11751, 6}, {11757, 7}};
constexpr ListItem kPaperTypes[] = {{11700, 0}, {11702, 1}, {11703, 3}};
constexpr ListItem kFaxPaperTypes[] = {{11700, 0}, {11701, 2}, {11702, 1}, {11704, 4}};
constexpr ListItem kCombine[] = {{11800, 0}, {11801, 1}, {11802, 3}, {11803, 5}};
// Apart from 0, the values are booklet indexes and should stay in step with kListedBookletIndexes,
// since IsBookletPaper accepts only the papers of those.
constexpr ListItem kBooklets[] = {{15200, 0}, {15201, 1}, {15203, 3},  {15223, 13}, {15205, 5},  {15206, 6},
                                  {15207, 7}, {15209, 9}, {15210, 10}, {15211, 11}, {15221, 15}, {15222, 16}};
constexpr ListItem kBindings[] = {{11850, 0}, {11851, 1}, {11852, 2}, {11853, 3}};
constexpr ListItem kResolutions[] = {{11901, 1}, {11903, 3}};
constexpr ListItem kFaxResolutions[] = {{11900, 0}, {11902, 2}, {11903, 3}};
constexpr ListItem kOutputTrays[] = {{11950, 0}, {11951, 1}};
constexpr ListItem kFinisherTrays[] = {{11952, 0}, {11953, 1}};
constexpr ListItem kStaples[] = {{12000, 1}, {12001, 2}, {12002, 3}, {12003, 4}, {12004, 5}};
constexpr ListItem kPunches[] = {{12050, 2}, {12051, 5}, {12052, 1}, {12053, 4}, {12054, 3}, {12055, 6}};

}  // namespace

std::span<const ListItem> SelectionList(int controlId) {
  const bool fax = FaxBuild();
  switch (controlId) {
    case kPaperSourceList:
      return kSources;
    case kPaperTypeList:
      // The two arrays differ in length, so one arm is made a span to give the conditional a
      // common type.
      return fax ? std::span<const ListItem>(kFaxPaperTypes) : kPaperTypes;
    case kCombineList:
      return kCombine;
    case kBookletList:
      return fax ? std::span<const ListItem>() : kBooklets;
    case kBindingList:
      return kBindings;
    case kResolutionList:
      return fax ? std::span<const ListItem>(kFaxResolutions) : kResolutions;
    case kOutputTrayList:
      return kOutputTrays;
    case kFinisherTrayList:
      return kFinisherTrays;
    case kStapleList:
      return kStaples;
    case kPunchList:
      return kPunches;
    default:
      return {};
  }
}

int ListIndexOfValue(int controlId, INT value) {
  if (controlId == kPaperList || controlId == kCoverPaperList) {
    const auto papers = CurrentPapers();
    const auto it = std::ranges::find(papers, value, [](const driverrecord::PaperTable& p) { return INT{p.Code}; });
    return it != papers.end() ? static_cast<int>(it - papers.begin()) : 0;
  }
  const auto list = SelectionList(controlId);
  const auto it = std::ranges::find(list, value, &ListItem::value);
  // A value is not its position: booklet value 13 is at position 3 in the printer build. An absent
  // value gives 0, the same answer as the first item.
  return it != list.end() ? static_cast<int>(it - list.begin()) : 0;
}

}  // namespace qx71xpui
