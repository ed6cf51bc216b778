// Snapshots of the platform spooler's queues before and after an "installation" adds, renames or
// removes queues.
#include "rollout/printer_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/service_control.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_ports.h"

namespace rollout {
namespace {

using Names = std::vector<std::u16string>;

// Adds the queues one at a time in the order given. A fatal assertion here ends only this helper,
// so the calling test goes on with the queues added so far.
void AddQueues(const Names& names) {
  for (const std::u16string& name : names) {
    HANDLE queue = platform_testing::AddPrintQueue(name, u"FILE:", u"Test Driver");
    ASSERT_NE(queue, nullptr) << platform::WideToUtf8(name);
    ClosePrinter(queue);
  }
}

void DeleteQueue(const std::u16string& name) {
  HANDLE queue = nullptr;
  // Deleting a queue needs a handle with administrative access; a handle opened with null defaults
  // is not sure to carry it.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.c_str(), &queue, &access));
  EXPECT_TRUE(DeletePrinter(queue));
  ClosePrinter(queue);
}

// The spooler's own list of its queues, in its order.
Names SpoolerNames() {
  DWORD needed = 0, returned = 0;
  // The first call has no buffer and only asks for the size, so its result is not checked. With no
  // queues the size stays 0 and the second call runs on an empty buffer.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
  Names names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD index = 0; index < returned; ++index) names.emplace_back(printers[index].pPrinterName);
  return names;
}

Names NewNames(const PrinterList& list) {
  // The vector starts with one null entry, so CopyTo has to replace the contents and not append to
  // them; an entry left in place would be dereferenced by the loop below.
  std::vector<PRINTER_INFO_2W*> printers{nullptr};
  EXPECT_EQ(list.CopyTo(printers), list.newPrinters.size());
  Names names;
  for (const PRINTER_INFO_2W* printer : printers) names.emplace_back(printer->pPrinterName);
  return names;
}

class PrinterListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Test Driver")); }

  // The new queues of one before and after pair around `install`.
  Names Around(const std::function<void()>& install) {
    // A test may call Around several times on the same list_. Without this the new queues of an
    // earlier pair would stay in the list, because DiffNew appends.
    list_.Clear();
    EXPECT_TRUE(list_.Enumerate(list_.before));
    install();
    EXPECT_TRUE(list_.Enumerate(list_.after));
    list_.DiffNew();
    // DiffNew uses up the before snapshot, so a further diff needs a new one; the last test shows
    // what happens without it.
    EXPECT_TRUE(list_.before.buffer.empty());
    EXPECT_EQ(list_.before.count, 0u);
    return NewNames(list_);
  }

  PrinterList list_;
};

TEST_F(PrinterListTest, TwoQueuesAddedTogetherAreNewInTheSpoolersOrder) {
  AddQueues({u"Office"});
  const Names added = Around([] { AddQueues({u"Tervane B", u"Tervane A"}); });
  Names expected = SpoolerNames();
  // The expected order is read from the spooler rather than written down, because B is added
  // before A and the enumeration may list them otherwise.
  std::erase(expected, u"Office");
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_EQ(added, expected);
  EXPECT_EQ(list_.after.count, 3u);
}

TEST_F(PrinterListTest, ANameDifferingOnlyInCaseIsNotNew) {
  AddQueues({u"Tervane Fax", u"Office"});
  EXPECT_EQ(Around([] {
              // The old queue goes and comes back as TERVANE FAX, which still counts as the queue
              // seen before. Only the copy has a name the before snapshot lacks in every spelling.
              DeleteQueue(u"Tervane Fax");
              AddQueues({u"TERVANE FAX", u"Tervane Fax (Copy 1)"});
            }),
            Names{u"Tervane Fax (Copy 1)"});
  // Nothing added, or only a queue removed: nothing new.
  EXPECT_EQ(Around([] {}), Names{});
  EXPECT_EQ(Around([] { DeleteQueue(u"Office"); }), Names{});
}

TEST_F(PrinterListTest, ASpoolerWithoutPrintersIsASnapshotOfNone) {
  PrinterList list;
  ASSERT_TRUE(list.Enumerate(list.before));
  // A snapshot that succeeds with zero queues differs from a failed one: here each queue added
  // later counts as new.
  EXPECT_EQ(list.before.count, 0u);
  AddQueues({u"Tervane"});
  ASSERT_TRUE(list.Enumerate(list.after));
  list.DiffNew();
  EXPECT_EQ(NewNames(list), Names{u"Tervane"});
}

TEST_F(PrinterListTest, AFailedBeforeSnapshotMakesNoPrinterNew) {
  AddQueues({u"Office"});
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_STOPPED));
  PrinterList list;
  EXPECT_FALSE(list.Enumerate(list.before));
  EXPECT_FALSE(list.before.taken);
  // The spooler has to run again before the next queue can be added and the after snapshot taken.
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_RUNNING));
  AddQueues({u"Tervane"});
  ASSERT_TRUE(list.Enumerate(list.after));
  EXPECT_EQ(list.after.count, 2u);
  list.DiffNew();
  // The after snapshot holds Office and Tervane, but without a before snapshot nothing tells which
  // of them the installation added, so neither is reported.
  EXPECT_EQ(NewNames(list), Names{});
}

TEST_F(PrinterListTest, AFailedAfterSnapshotGivesNothingNew) {
  AddQueues({u"Office"});
  PrinterList list;
  ASSERT_TRUE(list.Enumerate(list.before));
  AddQueues({u"Tervane"});
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_STOPPED));
  EXPECT_FALSE(list.Enumerate(list.after));
  list.DiffNew();
  EXPECT_EQ(NewNames(list), Names{});
}

TEST_F(PrinterListTest, ASecondDiffWithoutBeforeSnapshotAppendsEveryPrinterAgain) {
  AddQueues({u"Office"});
  const Names first = Around([] { AddQueues({u"Tervane"}); });
  ASSERT_EQ(first, Names{u"Tervane"});
  // The first diff emptied the before snapshot, so this one finds both queues of the after
  // snapshot unmatched and appends them behind the first result. Tervane is then listed twice,
  // three entries in all.
  list_.DiffNew();
  Names expected = first;
  for (const std::u16string& name : SpoolerNames()) expected.push_back(name);
  EXPECT_EQ(NewNames(list_), expected);

  list_.Clear();
  EXPECT_TRUE(list_.newPrinters.empty());
  EXPECT_EQ(list_.after.count, 0u);
  EXPECT_TRUE(list_.after.buffer.empty());
}

}  // namespace
}  // namespace rollout
