/*
 * Checks that sorting a folder's documents by time keeps the two places that describe them in
 * step: the lists of names, pages, formats and stamps, and the table of file ids and image
 * formats. Each case fills both from its stamps, sorts once and compares every column with the
 * expected order. Every filled value is derived from the place before the sort, so a column that
 * was not moved along shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagemill/scan_box_client.h"

namespace pagemill {
namespace {

struct SortCase {
  const char* name;
  std::vector<std::u16string> stamps;
  std::vector<DWORD> fileIds;          // the table's order afterwards
  std::vector<std::u16string> sorted;  // the stamps afterwards
};

// Each document's file id is its place before the sort; names, pages and formats follow it.
TEST(DocumentSortTest, OldestFirstComparingOnlyStampsThatRead) {
  // In the first case the stamp with dashes is read and also rewritten with slashes. In the last,
  // "soon" acts as a wall: the first two are swapped, but the 2009 document behind it stays last
  // although it is the oldest.
  const SortCase cases[] = {
      {"newer first, one in another form",
       {u"2011/06/30 17:05:09", u"2010-01-02 03:04:05"},
       {2, 1},
       {u"2010/01/02 03:04:05", u"2011/06/30 17:05:09"}},
      {"equal times keep their order",
       {u"2011/01/01 10:00:00", u"2011/01/01 10:00:00", u"2010/12/31 23:59:59"},
       {3, 1, 2},
       {u"2010/12/31 23:59:59", u"2011/01/01 10:00:00", u"2011/01/01 10:00:00"}},
      {"a stamp that does not read is compared with neither neighbour",
       {u"2011/06/30 17:05:09", u"2010/01/01 00:00:00", u"soon", u"2009/01/01 00:00:00"},
       {2, 1, 3, 4},
       {u"2010/01/01 00:00:00", u"2011/06/30 17:05:09", u"soon", u"2009/01/01 00:00:00"}},
  };
  for (const SortCase& c : cases) {
    ScanBoxTables tables;
    BoxDocumentLists lists;
    tables.documentCount = static_cast<int>(c.stamps.size());
    for (std::size_t i = 0; i < c.stamps.size(); ++i) {
      // Ids start at 1 and formats alternate 0, 1, 0, so the document with id 3 must still have
      // format (3 - 1) % 2 = 0 wherever it ends up.
      tables.documents[i].fileId = static_cast<DWORD>(i + 1);
      tables.documents[i].imageFormat = static_cast<DWORD>(i % 2);
      // Name and page text are made from one digit, which limits a case to nine documents.
      lists.names.push_back(u"doc" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      lists.pages.push_back(std::u16string(1, static_cast<char16_t>(u'1' + i)));
      lists.formats.push_back(static_cast<DWORD>(i % 2));
      lists.timestamps.push_back(c.stamps[i]);
    }
    SortDocumentsByTime(lists, tables);
    EXPECT_EQ(lists.timestamps, c.sorted) << c.name;
    for (std::size_t i = 0; i < c.fileIds.size(); ++i) {
      const DWORD id = c.fileIds[i];
      EXPECT_EQ(tables.documents[i].fileId, id) << c.name;
      EXPECT_EQ(tables.documents[i].imageFormat, (id - 1) % 2) << c.name;
      EXPECT_EQ(lists.names[i], u"doc" + std::u16string(1, static_cast<char16_t>(u'0' + id))) << c.name;
      EXPECT_EQ(lists.pages[i], std::u16string(1, static_cast<char16_t>(u'0' + id))) << c.name;
      EXPECT_EQ(lists.formats[i], (id - 1) % 2) << c.name;
    }
  }
}

}  // namespace
}  // namespace pagemill
