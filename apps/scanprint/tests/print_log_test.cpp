/*
 * Writes through PrintLog into a file under a fresh root and compares the result byte for byte, so
 * the line ends, the header and the replaced characters are all pinned. A test either lets
 * PrintLog create the file or fills it beforehand to a chosen size. WriteHeader is the call that
 * cuts an oversized log before appending to it, so the size test goes through it.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "copyrelay/print_log.h"
#include "platform_testing/fresh_root.h"

namespace copyrelay {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// 2026-03-04 05:06:07 local time.
std::chrono::system_clock::time_point LocalTime() {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative flag lets mktime work out daylight time itself, so the header shows 05:06:07 in
  // whatever zone the test runs.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(PrintLogTest, EntriesFollowAHeaderWithTheLocalTime) {
  const PrintLog log(platform_testing::CurrentRoot() / "Copyrelay.log");
  log.WriteHeader(LocalTime());
  log.WriteEntry({"scan-1-2-A4R-1234.jpg", "Recorder", "A4", 2, 2, 600, 600});
  log.WriteHeader(LocalTime());
  log.WriteGivenUp("scan-1-1-A4-9.jpg", "print error");
  EXPECT_EQ(Read(log.Path()),
            "\r\n==================== 2026/03/04 05:06:07 ====================\r\n"
            "scan-1-2-A4R-1234.jpg Printed\nPrinter=Recorder, Paper=A4, Orient=2, Copy=2, Resolution=600x600\n"
            "\r\n==================== 2026/03/04 05:06:07 ====================\r\n"
            "scan-1-1-A4-9.jpg Not printed (print error)\n");
}

// Whoever writes into the watched share chooses the file names: one with CR LF cannot forge a line.
TEST(PrintLogTest, NamesAreLoggedWithoutControlCharacters) {
  const PrintLog log(platform_testing::CurrentRoot() / "Copyrelay.log");
  // Each control character turns into one '?', so CR LF gives two; the tab and 0x7F are replaced
  // too. The line breaks left in the expected text are the log's own.
  log.WriteEntry({"scan-1-1-A4-1.jpg\r\nforged.jpg Printed\n", "Rec\x7Forder", "A\t4", 1, 1, 300, 300});
  log.WriteGivenUp("scan-1-1-A4-2\n.jpg", "print error");
  EXPECT_EQ(Read(log.Path()),
            "scan-1-1-A4-1.jpg??forged.jpg Printed? Printed\nPrinter=Rec?order, Paper=A?4, Orient=1, Copy=1, "
            "Resolution=300x300\n"
            "scan-1-1-A4-2?.jpg Not printed (print error)\n");
}

TEST(PrintLogTest, ALogAboveTenMegabytesKeepsItsLastMegabyte) {
  const PrintLog log(platform_testing::CurrentRoot() / "Copyrelay.log");
  std::string big(11 * 1024 * 1024, 'a');
  // A changing letter every 4096 bytes makes a tail cut at a slightly wrong offset compare
  // unequal.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = char('A' + (i / 4096) % 26);
  std::ofstream(log.Path(), std::ios::binary) << big;
  // The cut never rewrites the file in place: a reader that has it open keeps it whole.
  std::ifstream reader(log.Path(), std::ios::binary);
  const auto before = std::filesystem::status(log.Path()).permissions();
  log.WriteHeader(LocalTime());
  const std::string header = "\r\n==================== 2026/03/04 05:06:07 ====================\r\n";
  // The cut comes before the append: the last kPrintLogKept bytes stay, and the new header follows
  // them whole.
  EXPECT_EQ(Read(log.Path()), big.substr(big.size() - kPrintLogKept) + header);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), big);
  EXPECT_EQ(std::filesystem::status(log.Path()).permissions(), before);

  // Exactly at the limit nothing is cut.
  std::ofstream(log.Path(), std::ios::binary | std::ios::trunc) << std::string(kPrintLogLimit, 'b');
  log.WriteHeader(LocalTime());
  // The size before the write decides, so the log may end up above the limit by one header.
  EXPECT_EQ(std::filesystem::file_size(log.Path()), kPrintLogLimit + header.size());
}

}  // namespace
}  // namespace copyrelay
