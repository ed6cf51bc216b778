/*
 * Takes apart scan file names of the form tag-page-copies-paper-job, with an optional -kind at the
 * end, and translates paper names to printer codes and back. A small reader walks the name from
 * left to right, and the first step that does not match rejects the whole name. Classification
 * rests on the same parse, so a name counts as a scan file exactly when it can be read. Paper
 * lookups go through one table, whose row order matters for the way back.
 */
#include "copyrelay/scan_file_name.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/ascii.h"

namespace copyrelay {
namespace {

// The code goes into dmPaperSize and the orientation into dmOrientation: 1 is upright, 2 turned.
struct PaperRow {
  const char* name;
  short code;
  short orientation;
};

// Upright names come before their turned twins, so the first row of a code names it upright.
constexpr PaperRow PaperNameTable[] = {
    {"A3", 8, 1},     {"B4", 12, 1},    {"B4R", 12, 2},       {"A4", 9, 1},          {"A4R", 9, 2},     {"B5", 13, 1},
    {"B5R", 13, 2},   {"A5", 11, 1},    {"A5R", 11, 2},       {"B6", 88, 1},         {"B6R", 88, 2},    {"A6", 70, 1},
    {"A6R", 70, 2},   {"POST", 43, 1},  {"POSTR", 43, 2},     {"LETTER", 1, 1},      {"LETTERR", 1, 2}, {"LEGAL", 5, 1},
    {"LEGALR", 5, 2}, {"LEDGER", 4, 1}, {"HALFLETTER", 6, 1}, {"HALFLETTERR", 6, 2}, {"F4", 60, 1},     {"EXE", 7, 1},
    {"EXER", 7, 2},   {"DL", 27, 1},    {"CM10", 20, 1},      {"MNK", 37, 1},        {"C5", 28, 1},     {"GLG", 14, 1},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A scanf-style reader over the name: each step answers false where the pattern stops matching.
constexpr long long kNumberCap = 1000000000000000000;

// The position moves forward only and is not restored when Number fails, so a caller must give up
// after a failed required step.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // %[^-]: one byte or more up to the next "-"; longer than `limit` fails the name.
  bool Field(std::string& out, std::size_t limit) {
    const std::size_t end = std::min(text_.find('-', at_), text_.size());
    // An empty field fails too, so two dashes in a row cannot stand for a missing tag, page or
    // paper.
    if (end == at_ || end - at_ > limit) return false;
    out.assign(text_.substr(at_, end - at_));
    at_ = end;
    return true;
  }
  bool Dash() {
    if (at_ >= text_.size() || text_[at_] != '-') return false;
    ++at_;
    return true;
  }
  // %d / %ld: blanks, a sign, one digit or more; a value past the type's range is held at its end.
  bool Number(long long& out, long long min, long long max) {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    bool negative = false;
    // The separating dash is already consumed, so a second one is a sign: "--2" reads as -2.
    if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) negative = text_[at_++] == '-';
    const std::size_t start = at_;
    long long value = 0;
    // Held at the cap from 10^17 on, so multiplying by ten cannot overflow however many digits
    // follow.
    for (; at_ < text_.size() && IsDigit(text_[at_]); ++at_)
      value = value >= kNumberCap / 10 ? kNumberCap : value * 10 + (text_[at_] - '0');
    if (at_ == start) return false;
    out = std::clamp(negative ? -value : value, min, max);
    return true;
  }
  bool Char(char& out) {
    if (at_ >= text_.size()) return false;
    out = text_[at_++];
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// Takes the leading digits only: "12E" gives 12, "E" gives 0. The loop stops once the number
// reaches 100000, so it stays below a million.
int ScanFileName::PageNumber() const {
  int number = 0;
  for (std::size_t i = 0; i < page.size() && IsDigit(page[i]) && number < 100000; ++i)
    number = number * 10 + (page[i] - '0');
  return number;
}

// The last page has an E after its number, as in "3E"; a lone "E" has no number and does not
// count.
bool ScanFileName::IsLastPage() const {
  return PageNumber() > 0 && page.size() >= 2 && (page.back() == 'E' || page.back() == 'e');
}

// "AB-2E-3-A4R-17-S" gives page 2E, 3 copies, paper A4R, job 17 and kind S. Text after the job or
// the kind is ignored, so an extension may follow.
std::optional<ScanFileName> ParseScanFileName(std::string_view fileName) {
  ScanFileName name;
  Reader reader(fileName);
  long long copies = 0, job = 0;
  if (!reader.Field(name.tag, kScanTagLimit) || !reader.Dash() || !reader.Field(name.page, kScanPageLimit) ||
      !reader.Dash() || !reader.Number(copies, INT_MIN, INT_MAX) || !reader.Dash() ||
      !reader.Field(name.paper, kScanPaperLimit) || !reader.Dash() || !reader.Number(job, LONG_MIN, LONG_MAX))
    return std::nullopt;
  // Zero or negative counts still print one copy.
  name.copies = copies < 1 ? 1 : int(copies);
  name.job = long(job);
  if (reader.Dash()) reader.Char(name.kind);
  return name;
}

// Only kind S, in either case, marks a page of a set; a missing or different kind means a single
// file.
int ClassifyScanFileName(std::string_view fileName) {
  const auto name = ParseScanFileName(fileName);
  if (!name) return kNotScanFile;
  return name->kind == 'S' || name->kind == 's' ? kScanSetPage : kSingleScanFile;
}

// Ignores case; an unknown or empty name gives the default PaperChoice.
PaperChoice PaperOfName(std::string_view name) {
  for (const PaperRow& row : PaperNameTable)
    if (platform::AsciiEqualsNoCase(name, row.name)) return {row.code, row.orientation};
  return {};
}

// Code 9 gives "A4" even for a turned page, as the first row wins; an unknown code gives an empty
// string.
std::string PaperNameOfCode(int code) {
  for (const PaperRow& row : PaperNameTable)
    if (row.code == code) return row.name;
  return {};
}

}  // namespace copyrelay
