/*
 * Prints the test page through the command-line entry and through the direct call, on a printer
 * whose port is a file, and reads that file back to see what was printed. Tests also swap in their
 * own page source or page printer and check that the default returns afterwards. Where nothing may
 * be printed, the missing file is the proof.
 */
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/spooler_test_page.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

class SpoolerTestPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDriver();
    // The port must exist before a printer can be put on it. The tests go by the printer's name,
    // so the handle is closed at once.
    ASSERT_EQ(AddLocalPort(port_), ERROR_SUCCESS);
    ClosePrinter(AddPrinter(u"Front Desk", port_));
  }
  std::string Output() {
    std::string bytes;
    EXPECT_FALSE(platform::ReadWholeFile(Utf8(port_), bytes));
    return bytes;
  }
  std::u16string port_ = FilePort("page.prn");
};

TEST_F(SpoolerTestPageTest, PrintUiEntryPrintsTheTestPageOnThePrintersPort) {
  EXPECT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/k", "/n", "Front Desk"}), 0);
  const std::string page = Output();
  EXPECT_NE(page.find("Printer name: Front Desk"), std::string::npos) << page;
  EXPECT_NE(page.find("Driver name: Test Driver"), std::string::npos) << page;
  EXPECT_NE(page.find("Port name: " + Utf8(port_)), std::string::npos) << page;
}

TEST_F(SpoolerTestPageTest, TheSourceOfThePageCanBeReplaced) {
  platform::TestPageInfo seen;
  {
    // The replacement lasts as long as this object; the end of the block brings the default page
    // back, which the last check relies on.
    platform::ScopedTestPageSource source([&](const platform::TestPageInfo& page) {
      seen = page;
      return std::string("\x1b%-12345X@PJL ENTER LANGUAGE = PCL\r\nPAGE");
    });
    ASSERT_TRUE(platform::PrintTestPageW(u"front desk"));
  }
  // The call used lower case, but the page gets the name as stored.
  EXPECT_EQ(seen.printerName, u"Front Desk");
  EXPECT_EQ(seen.portName, port_);
  EXPECT_EQ(Output(), "\x1b%-12345X@PJL ENTER LANGUAGE = PCL\r\nPAGE");
  ASSERT_TRUE(platform::PrintTestPageW(u"Front Desk"));
  EXPECT_NE(Output().find("Printer test page"), std::string::npos);  // the default again
}

// A printer that declines (no graphics driver) leaves the plain page; one that answers prints
// instead of it, its failure with its own error.
TEST_F(SpoolerTestPageTest, APrinterOfItsOwnPrintsThePageUnlessItDeclines) {
  std::vector<platform::TestPageInfo> seen;
  const auto print = [&](std::optional<BOOL> answer) {
    // No value declines the page, TRUE claims it as printed, and FALSE reports a failure with the
    // last error set here.
    platform::SetTestPagePrinter([&, answer](const platform::TestPageInfo& page) -> std::optional<BOOL> {
      seen.push_back(page);
      if (answer && !*answer) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return answer;
    });
    const BOOL done = platform::PrintTestPageW(u"Front Desk");
    // Read before the printer is taken out again, as that call might change the last error.
    const DWORD error = GetLastError();
    platform::SetTestPagePrinter({});
    return std::pair{done, error};
  };

  EXPECT_EQ(print(std::nullopt).first, TRUE);
  EXPECT_EQ(Output(), "Printer test page\r\n\r\nPrinter name: Front Desk\r\nDriver name: Test Driver\r\nPort name: " +
                          Utf8(port_) + "\r\n\f");
  // Removes the plain page of the first round, so a file found at the end could only come from the
  // two rounds that must not write one.
  std::filesystem::remove(Utf8(port_));
  EXPECT_EQ(print(TRUE).first, TRUE);
  EXPECT_EQ(print(FALSE), std::pair(FALSE, ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_FALSE(std::filesystem::exists(Utf8(port_)));
  // Three calls, three entries: the printer was asked even in the round it declined.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].printerName, u"Front Desk");
  EXPECT_EQ(seen[2].driverName, u"Test Driver");
}

TEST_F(SpoolerTestPageTest, CommandLinesItDoesNotTakeAndMissingPrintersFail) {
  // The exit code is the Win32 error itself. Only the first row is a well-formed command; the
  // others lack a part, add one or name another entry.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {{"printui.dll,PrintUIEntry", "/k", "/n", "No Such Printer"}, static_cast<int>(ERROR_INVALID_PRINTER_NAME)},
      {{"printui.dll,PrintUIEntry", "/k"}, static_cast<int>(ERROR_INVALID_PARAMETER)},
      {{"printui.dll,PrintUIEntry", "/n", "Front Desk"}, static_cast<int>(ERROR_INVALID_PARAMETER)},
      {{"printui.dll,PrintUIEntry", "/k", "/n", "Front Desk", "/x"}, static_cast<int>(ERROR_INVALID_PARAMETER)},
      {{"shell32.dll,Control_RunDLL"}, static_cast<int>(ERROR_INVALID_PARAMETER)},
      {{}, static_cast<int>(ERROR_INVALID_PARAMETER)},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RunPrintUiEntry(c.arguments), c.exitCode);
  EXPECT_FALSE(std::filesystem::exists(Utf8(port_)));
}

}  // namespace
