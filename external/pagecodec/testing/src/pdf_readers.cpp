/*
 * Runs poppler's command-line programs on a PDF and turns what they print or extract into values a
 * test can compare. RunTool starts each program and waits for it, and PdfPageSizes and PdfImages
 * build on it. Output goes through fixed names under the current test root, so each run replaces
 * the previous one's and two runs must not overlap in one root.
 */
#include "pagecodec_testing/pdf_readers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform_testing/fresh_root.h"

extern char** environ;

namespace pagecodec_testing {

// args must begin with the program's name. The answer is -1 when the program cannot be started or
// does not exit normally, for example when a signal ends it.
int RunTool(const std::vector<std::string>& args, std::string* output) {
  const auto outPath = platform_testing::CurrentRoot() / "tool-output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // argv borrows the strings in args, which outlive the spawn; posix_spawnp wants non-const
  // pointers.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output != nullptr) *output = ReadFile(outPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bitmap ReadPbm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  Bitmap b;
  // Comment lines may come between the header's fields (ghostscript writes one).
  const auto skipComments = [&in] {
    while ((in >> std::ws).peek() == '#') in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  };
  in >> magic;
  skipComments();
  in >> b.width;
  skipComments();
  in >> b.height;
  // Takes exactly one whitespace byte after the height. Skipping more could swallow pixel bytes
  // such as 0x20 or 0x0A.
  in.get();
  if (magic != "P4") return {};
  b.rows.assign(std::istreambuf_iterator<char>(in), {});
  const std::size_t rowBytes = (b.width + 7) / 8;
  if (b.width % 8 != 0)
    for (std::uint32_t y = 0; y < b.height && (y + 1) * rowBytes <= b.rows.size(); ++y)
      b.rows[y * rowBytes + rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - b.width % 8));
  return b;
}

std::vector<std::pair<double, double>> PdfPageSizes(const std::filesystem::path& pdf) {
  std::string text;
  std::vector<std::pair<double, double>> sizes;
  // Given a page range, pdfinfo prints a size line for each page in place of a single one for the
  // document.
  if (RunTool({"pdfinfo", "-f", "1", "-l", "9999", pdf.string()}, &text) != 0) return sizes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    double w = 0, h = 0;
    int page = 0;
    // A blank in the pattern matches any run of spaces, so pdfinfo's column padding does not
    // matter; lines of other kinds yield fewer than 3 fields.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3) sizes.emplace_back(w, h);
  }
  return sizes;
}

std::vector<std::string> PdfImages(const std::filesystem::path& pdf, std::vector<std::string>* extensions) {
  const auto folder = platform_testing::CurrentRoot() / "images";
  // Images left from an earlier call would otherwise be counted with this PDF's.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::string> images;
  if (RunTool({"pdfimages", "-j", pdf.string(), (folder / "img").string()}) != 0) return images;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  // Directory order is unspecified; pdfimages numbers its files with leading zeros, so sorting by
  // name restores the image order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    images.push_back(ReadFile(file));
    if (extensions != nullptr) extensions->push_back(file.extension().string());
  }
  return images;
}

}  // namespace pagecodec_testing
