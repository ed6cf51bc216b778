/*
 * Runs the spooler's printer calls end to end: printers are added, opened, read, changed, listed
 * and deleted through the Win32 functions, and the checks compare results and last errors. The
 * handle that AddPrinter gives back does the administration, while one opened without defaults
 * stands for an ordinary user. State lives in the spooler's store and not in a handle, so a change
 * made through one handle is looked for through another. The last test damages that store's file
 * directly to see that calls report it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "platform_testing/queue_administrators.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

class SpoolerPrintersTest : public ::testing::Test {
 protected:
  // A printer can only be added for a driver the spooler knows, as the
  // ERROR_UNKNOWN_PRINTER_DRIVER case below shows, so the driver comes first.
  void SetUp() override { AddDriver(); }
};

TEST_F(SpoolerPrintersTest, KeepsEveryLevelTwoFieldAndTheWholeDevmode) {
  // A DEVMODEW is followed directly by the driver's private bytes, so one buffer holds both;
  // dmSize and dmDriverExtra together state its full length.
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 40);
  auto* head = reinterpret_cast<DEVMODEW*>(devmode.data());
  head->dmSize = sizeof(DEVMODEW);
  head->dmDriverExtra = 40;
  head->dmCopies = 3;
  // The private bytes run from 1 to 40 and are never zero, so a tail that was cut off or
  // zero-filled would fail the comparison at the end.
  for (int i = 0; i < 40; ++i) devmode[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i + 1);

  // PRINTER_INFO_2W takes writable pointers, hence named strings and not literals; they have to
  // live until AddPrinterW returns.
  std::u16string name = u"Office", share = u"office", port = u"FILE:", comment = u"2nd floor", location = u"Room 7";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pShareName = share.data();
  info.pPortName = port.data();
  info.pDriverName = const_cast<LPWSTR>(kDriver.c_str());
  info.pComment = comment.data();
  info.pLocation = location.data();
  info.pDevMode = head;
  info.Attributes = PRINTER_ATTRIBUTE_SHARED;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);

  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"OFFICE", &printer, nullptr));  // names compare without case
  const InfoBuffer buffer = PrinterInfo(printer);
  const auto* read = buffer.As<PRINTER_INFO_2W>();
  EXPECT_EQ(std::u16string(read->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(read->pShareName), u"office");
  EXPECT_EQ(std::u16string(read->pPortName), u"FILE:");
  EXPECT_EQ(std::u16string(read->pDriverName), kDriver);
  EXPECT_EQ(std::u16string(read->pComment), u"2nd floor");
  EXPECT_EQ(std::u16string(read->pLocation), u"Room 7");
  // No datatype was given above, so RAW is the spooler's own default.
  EXPECT_EQ(std::u16string(read->pDatatype), u"RAW");
  // Only the shared flag was passed in; the local flag is added by the spooler.
  EXPECT_EQ(read->Attributes, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(read->cJobs, 0u);
  ASSERT_NE(read->pDevMode, nullptr);
  // The length is that of the whole buffer, so the 40 private bytes are compared along with the
  // public structure.
  EXPECT_EQ(0, std::memcmp(read->pDevMode, devmode.data(), devmode.size()));

  const InfoBuffer five = PrinterInfo(printer, 5);
  EXPECT_EQ(std::u16string(five.As<PRINTER_INFO_5W>()->pPortName), u"FILE:");
  ClosePrinter(printer);
}

TEST_F(SpoolerPrintersTest, EnumeratesAtLevelsOneTwoFourAndFiveInNameOrder) {
  // Added in reverse on purpose. By character code "Z" (0x5A) also sorts before "a" (0x61), so
  // finding alpha first shows an order that ignores case and not the order of creation.
  ClosePrinter(AddPrinter(u"Zeta", u"FILE:"));
  ClosePrinter(AddPrinter(u"alpha", u"FILE:"));
  for (const DWORD level : {1u, 2u, 4u, 5u}) {
    DWORD returned = 0;
    // Fetch hands over only buffer, size and needed count; the level and the number of records
    // travel by capture.
    const InfoBuffer buffer = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, b, s, n, &returned);
    });
    ASSERT_EQ(returned, 2u) << level;
    // The record size differs by level, so the index must be applied to the level's own type. The
    // names are copied out as strings for the comparison.
    const auto name = [&](std::size_t i) -> std::u16string {
      switch (level) {
        case 1:
          return buffer.As<PRINTER_INFO_1W>(i)->pName;
        case 2:
          return buffer.As<PRINTER_INFO_2W>(i)->pPrinterName;
        case 4:
          return buffer.As<PRINTER_INFO_4W>(i)->pPrinterName;
        default:
          return buffer.As<PRINTER_INFO_5W>(i)->pPrinterName;
      }
    };
    EXPECT_EQ(name(0), u"alpha");
    EXPECT_EQ(name(1), u"Zeta");
  }
  // No printers at all: an empty, successful answer.
  DWORD needed = 1, returned = 1;
  // Both counts start at 1, so the zeros below prove that the call wrote them. The two printers
  // still exist; the flag asks for shared ones, and neither is.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_SHARED, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
}

TEST_F(SpoolerPrintersTest, RefusesPrintersItCannotKeep) {
  ClosePrinter(AddPrinter(u"Taken", u"FILE:"));
  // Each row spoils one thing and keeps the rest valid, so the error can only stem from that.
  // TAKEN differs from the existing printer in case alone and must still collide with it.
  struct Case {
    std::u16string name, port, driver;
    DWORD error;
  } cases[] = {
      {u"", u"FILE:", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"a,b", u"FILE:", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"a\\b", u"FILE:", kDriver, ERROR_INVALID_PRINTER_NAME},
      {std::u16string(221, u'x'), u"FILE:", kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"New", u"LPT9:", kDriver, ERROR_UNKNOWN_PORT},
      {u"New", u"FILE:", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"TAKEN", u"FILE:", kDriver, ERROR_PRINTER_ALREADY_EXISTS},
  };
  // The reference is not const because data() has to yield the writable pointers the structure
  // wants.
  for (auto& c : cases) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = c.name.data();
    info.pPortName = c.port.data();
    info.pDriverName = c.driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << Utf8(c.name);
  }
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterW(u"Missing", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // Taken exists here, but the name asks for it on another server, so the local printer must not
  // answer.
  EXPECT_FALSE(OpenPrinterW(u"\\\\elsewhere\\Taken", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  // No call gave out this handle. The null buffer and null count do not matter, since the handle
  // is what gets reported.
  EXPECT_FALSE(GetPrinterW(reinterpret_cast<HANDLE>(0x1234), 2, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerPrintersTest, SetPrinterNeedsAdministrationAndRenamesWithTheDataValues) {
  HANDLE admin = AddPrinter(u"Old", u"FILE:");
  const std::u16string guid = u"{00000000-0000-0000-0000-000000000001}";
  // The size is in bytes and leaves out the terminator: 38 characters make 76 bytes, and the read
  // further down asks for the same 76.
  ASSERT_EQ(SetPrinterDataW(admin, u"PrinterGUID", 1, reinterpret_cast<const BYTE*>(guid.c_str()),
                            static_cast<DWORD>(guid.size() * 2)),
            ERROR_SUCCESS);
  // The port has to exist before a printer can be moved to it; LPT7: at the end shows the refusal.
  ASSERT_EQ(AddLocalPort(FilePort("out.prn")), ERROR_SUCCESS);

  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Old", &user, nullptr));
  InfoBuffer buffer = PrinterInfo(user);
  // This copies the structure but not its strings: the pointers still lead into buffer, which must
  // outlive info.
  PRINTER_INFO_2W info = *buffer.As<PRINTER_INFO_2W>();
  std::u16string port = FilePort("out.prn"), name = u"New";
  info.pPortName = port.data();
  // The port is the only change here, so the refusal is about the handle's rights and not about
  // the values.
  EXPECT_FALSE(SetPrinterW(user, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  info.pPrinterName = name.data();
  // Name and port change in one call. The admin handle was opened under the old name and must keep
  // working under the new one.
  ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  EXPECT_EQ(PortOf(admin), port);
  EXPECT_FALSE(OpenPrinterW(u"Old", &user, nullptr));
  HANDLE renamed = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"New", &renamed, nullptr));
  DWORD type = 0, needed = 0;
  std::u16string read(guid.size(), u'\0');
  EXPECT_EQ(GetPrinterDataW(renamed, u"PrinterGUID", &type, reinterpret_cast<LPBYTE>(read.data()),
                            static_cast<DWORD>(read.size() * 2), &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(read, guid);

  // A port that does not exist is refused and the printer keeps its own.
  std::u16string missing = u"LPT7:";
  // info still carries the name New, so the port is the only thing wrong with this call.
  info.pPortName = missing.data();
  EXPECT_FALSE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
  // Asked through the other handle, so the answer comes from the stored printer and not from what
  // admin last passed in.
  EXPECT_EQ(PortOf(renamed), port);
  for (HANDLE h : {admin, renamed}) ClosePrinter(h);
}

TEST_F(SpoolerPrintersTest, DeleteNeedsTheRightAndTakesTheDataValuesAlong) {
  HANDLE admin = AddPrinter(u"Gone", u"FILE:");
  const DWORD value = 7;
  ASSERT_EQ(SetPrinterDataW(admin, u"ProfileIndex", 4, reinterpret_cast<const BYTE*>(&value), 4), 0u);
  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Gone", &user, nullptr));
  // The refused call must leave the printer in place, or the administrator's delete below would
  // fail.
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(DeletePrinter(admin));
  // The handle outlives its printer: the error names the printer as gone, not the handle as
  // invalid, and the handle is still closed below.
  EXPECT_FALSE(GetPrinterW(user, 2, nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  ClosePrinter(user);
  ClosePrinter(admin);

  HANDLE again = AddPrinter(u"Gone", u"FILE:");
  DWORD needed = 0;
  // The new printer has the same name, so a value left behind by the old one would turn up here as
  // found instead of ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetPrinterDataW(again, u"ProfileIndex", nullptr, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  ClosePrinter(again);
}

TEST_F(SpoolerPrintersTest, OnlyTheQueuesAdministratorsGetEveryRight) {
  ClosePrinter(AddPrinter(u"Owned", u"FILE:"));
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Owned", &printer, &all)) << "the creator administers its queue";
  ClosePrinter(printer);

  // The record names another account: the one Unix user of the test is an ordinary user now.
  ASSERT_EQ(platform_testing::NameQueueAdministrator(u"Owned", platform_testing::kOtherAccountSid), ERROR_SUCCESS);

  // The casts give the constants one common type, which the braced list needs. Each of these asks
  // for more than use of the printer and must fail at the open.
  for (const ACCESS_MASK asked : {ACCESS_MASK(PRINTER_ALL_ACCESS), ACCESS_MASK(PRINTER_ACCESS_ADMINISTER),
                                  ACCESS_MASK(GENERIC_ALL), ACCESS_MASK(DELETE)}) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, asked};
    EXPECT_FALSE(OpenPrinterW(u"Owned", &printer, &defaults)) << asked;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << asked;
  }
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(u"Owned", &printer, &use));
  ClosePrinter(printer);
  // MAXIMUM_ALLOWED asks for whatever the caller may have, so the open succeeds; the denied write
  // that follows shows that this does not include administration.
  PRINTER_DEFAULTSW maximum{nullptr, nullptr, MAXIMUM_ALLOWED};
  ASSERT_TRUE(OpenPrinterW(u"Owned", &printer, &maximum));
  const DWORD one = 1;
  EXPECT_EQ(SetPrinterDataW(printer, u"Permission", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            DWORD(ERROR_ACCESS_DENIED));
  // With no buffer a permitted read can only fail for lack of space, so that error stands for
  // access granted.
  EXPECT_NE(GetPrinterW(printer, 2, nullptr, 0, nullptr), TRUE);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << "reading stays open to users";
  ClosePrinter(printer);
}

TEST_F(SpoolerPrintersTest, AConcurrentReaderSeesTheOldOrTheNewStateNeverAMix) {
  ASSERT_EQ(AddLocalPort(FilePort("a.prn")), ERROR_SUCCESS);
  HANDLE admin = AddPrinter(u"Busy", u"FILE:");
  std::u16string portA = FilePort("a.prn"), portB = u"FILE:", commentA = u"A", commentB = u"B";
  InfoBuffer buffer = PrinterInfo(admin);
  PRINTER_INFO_2W info = *buffer.As<PRINTER_INFO_2W>();
  info.pComment = commentB.data();  // FILE: goes with B
  // Puts a matching pair in the store before the reader starts: FILE: belongs with B, a.prn with
  // A.
  ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
  std::atomic<bool> done{false};
  // Even rounds write FILE: with B, odd ones a.prn with A. The thread is declared after all it
  // captures, and a jthread joins when destroyed, so an early return from a failed ASSERT still
  // waits for it before the strings go away.
  std::jthread writer([&] {
    for (int i = 0; i < 60; ++i) {
      info.pPortName = (i % 2 ? portA : portB).data();
      info.pComment = (i % 2 ? commentA : commentB).data();
      EXPECT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
    }
    done = true;
  });
  HANDLE reader = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Busy", &reader, nullptr));
  while (!done) {
    // The size may change between the size query and the read: then ask again, as callers do.
    std::vector<BYTE> bytes;
    DWORD needed = 0;
    // The first call has an empty buffer and only learns the size. The two ports differ in length,
    // so a write in between can make that size too small again, and the loop goes round once more.
    while (!GetPrinterW(reader, 2, bytes.data(), static_cast<DWORD>(bytes.size()), &needed)) {
      ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      bytes.resize(needed);
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
    // The port tells which write was seen, and the comment must come from the same one.
    const bool first = std::u16string(info->pPortName) == portA;
    EXPECT_EQ(std::u16string(info->pComment), first ? commentA : commentB);
  }
  // The writer uses admin, so it has to be finished before that handle is closed.
  writer.join();
  ClosePrinter(reader);
  ClosePrinter(admin);
}

TEST_F(SpoolerPrintersTest, ADamagedStoreIsReportedAndNeverOverwritten) {
  ClosePrinter(AddPrinter(u"Kept", u"FILE:"));
  const auto hive = Root() / "registry" / "machine.hive";
  // A false result means success here: the function answers with an error, if there is one.
  ASSERT_FALSE(platform::WriteFileAtomically(hive, "not a hive"));
  HANDLE printer = nullptr;
  // Kept was stored a moment ago, so the damage must be reported as such and not as a missing
  // printer.
  EXPECT_FALSE(OpenPrinterW(u"Kept", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BADDB);
  PRINTER_INFO_2W info{};
  std::u16string name = u"Other", port = u"FILE:";
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = const_cast<LPWSTR>(kDriver.c_str());
  // Adding would have to write the store. It must be refused, because starting afresh would wipe
  // out what might still be recovered.
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BADDB);
  std::string bytes;
  ASSERT_FALSE(platform::ReadWholeFile(hive, bytes));
  EXPECT_EQ(bytes, "not a hive");
}

}  // namespace
