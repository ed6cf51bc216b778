#pragma once

// The names of the files the device writes into a watched folder: "tag-page-copies-paper-job-kind"
// followed by ".jpg", read as the pattern "%[^-]-%[^-]-%d-%[^-]-%ld-%c" reads them (the kind may
// be missing: "scan-1-2-A4R-1234.jpg" is a single file). And the paper names of those files.
#include <optional>
#include <string>
#include <string_view>

namespace copyrelay {

// Field limits in bytes; a longer field makes the name no scan file.
inline constexpr std::size_t kScanTagLimit = 255;
inline constexpr std::size_t kScanPageLimit = 15;
inline constexpr std::size_t kScanPaperLimit = 15;

struct ScanFileName {
  std::string tag;
  std::string page;  // in a set: the page number, with "E" or "e" on the last page
  int copies = 1;    // at least 1
  std::string paper;
  long job = 0;
  char kind = 0;  // 'S' or 's': a page of a multi-page set; 0 when the name has none

  // The decimal number at the start of the page field (0 without one).
  int PageNumber() const;
  // The page field marks the last page of a set: a number above 0, two characters or more, ending
  // in "E" or "e".
  bool IsLastPage() const;
};

// The fields of `fileName` (extension included); nothing when the job number cannot be read.
std::optional<ScanFileName> ParseScanFileName(std::string_view fileName);

// 0 not a scan file, 1 a single file, 2 a page of a multi-page set.
inline constexpr int kNotScanFile = 0;
inline constexpr int kSingleScanFile = 1;
inline constexpr int kScanSetPage = 2;
int ClassifyScanFileName(std::string_view fileName);

// Paper code and orientation (1 portrait, 2 landscape) of a paper name (case-insensitive); an
// unknown name gives code 0, portrait.
struct PaperChoice {
  short code = 0;
  short orientation = 1;
};
PaperChoice PaperOfName(std::string_view name);
// The name of a paper code for the print log (the first name of that code, the upright one); an
// unknown code gives "".
std::string PaperNameOfCode(int code);

}  // namespace copyrelay
