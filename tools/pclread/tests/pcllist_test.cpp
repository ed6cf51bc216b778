// The program pcllist as a user runs it: the listing on standard output and exit code 0, or the
// reason with its byte offset on standard error and exit code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// Reads in binary so that the comparison sees the exact bytes. A file that cannot be opened gives
// an empty string, not an error.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The folder is named after the process, so test processes running at once do not share files.
// Calls within one process reuse the name and must therefore run one after another.
Outcome Pcllist(const std::string& bytes) {
  const fs::path folder = fs::temp_directory_path() / ("pcllist-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program opens it.
  std::ofstream(folder / "job.prn", std::ios::binary) << bytes;
  const std::string command = (platform_testing::BinaryFolder() / "pcllist").string() + " " +
                              (folder / "job.prn").string() + " >" + (folder / "out").string() + " 2>" +
                              (folder / "err").string();
  const int status = std::system(command.c_str());
  // Both outputs must be read before the folder is removed below. The exit code is -1 if the shell
  // did not exit normally.
  Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Contents(folder / "out"), Contents(folder / "err")};
  fs::remove_all(folder);
  return run;
}

TEST(Pcllist, ListsEachLanguageAndReportsTheOffsetOfAFault) {
  const std::string uel = "\x1B%-12345X";
  const Outcome job = Pcllist(uel + "@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0\n\x85" + uel);
  EXPECT_EQ(job.exitCode, 0) << job.err;
  EXPECT_EQ(job.out, "UEL\n@PJL ENTER LANGUAGE=PCLXL\nHP-PCL XL 2.0 little-endian\nNewPath\nUEL\n");

  const Outcome bareXl = Pcllist(") HP-PCL XL;2;0\n\x85");
  EXPECT_EQ(bareXl.exitCode, 0) << bareXl.err;
  EXPECT_EQ(bareXl.out, "HP-PCL XL 2.0 little-endian\nNewPath\n");

  const Outcome barePcl = Pcllist(
      "\x1B"
      "E\x1B%0BIN;");
  EXPECT_EQ(barePcl.exitCode, 0) << barePcl.err;
  EXPECT_EQ(barePcl.out, "ESC E\nESC %0B\nIN\n");

  // The header takes bytes 0-15 and the valid 0x85 is byte 16, which puts the unknown operator at
  // byte 17.
  const Outcome bad = Pcllist(") HP-PCL XL;2;0\n\x85\x45");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("at byte 17: unknown operator 0x45"), std::string::npos) << bad.err;
}

}  // namespace
