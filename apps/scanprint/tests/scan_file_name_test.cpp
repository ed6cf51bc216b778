/*
 * Runs file names through the classifier, the parser and the paper lookup and compares every field
 * with a table. Names have the form tag-page-copies-paper-job, with -S at the end for a page of a
 * set. Classifier and parser must agree: a name parses exactly when its kind is not kNotScanFile.
 * A second table goes the other way, from paper code to name.
 */
#include <gtest/gtest.h>

#include "copyrelay/scan_file_name.h"

namespace copyrelay {
namespace {

TEST(ScanFileNameTest, NamesAreReadAsTheDevicesPatternReadsThem) {
  const struct {
    const char* name;
    int kind;
    int copies, page;
    bool last;
    short paper, orientation;
    long job;
  } cases[] = {
      {"scan-1-2-A4R-1234.jpg", kSingleScanFile, 2, 1, false, 9, 2, 1234},
      {"scan-1-1-A4-77-S.jpg", kScanSetPage, 1, 1, false, 9, 1, 77},
      {"scan-2E-3-a4-77-s.jpg", kScanSetPage, 3, 2, true, 9, 1, 77},
      {"scan-12e-1-LETTERR-8-S.jpg", kScanSetPage, 1, 12, true, 1, 2, 8},
      {"scan-E-1-B6-8-S.jpg", kScanSetPage, 1, 0, false, 88, 1, 8},    // no page number: never last
      {"scan-1-0-GLG-5.jpg", kSingleScanFile, 1, 1, false, 14, 1, 5},  // copies below 1 count as 1
      {"scan-1--4-POSTR-5-X.jpg", kSingleScanFile, 1, 1, false, 43, 2, 5},
      {"scan-1-1-WHAT-5.jpg", kSingleScanFile, 1, 1, false, 0, 1, 5},  // unknown paper
      {"notes.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},
      {"a-b.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},
      {"scan-1-2-A4-.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},                  // no job number
      {"scan--2-A4-5.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},                  // empty page field
      {"scan-1234567890123456-1-A4-5.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},  // page field too long
      {"scan-1-1-A4567890123456789-5.jpg", kNotScanFile, 0, 0, false, 0, 1, 0},  // paper field too long
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyScanFileName(c.name), c.kind) << c.name;
    const auto name = ParseScanFileName(c.name);
    ASSERT_EQ(name.has_value(), c.kind != kNotScanFile) << c.name;
    // Rejected names have no fields to compare; the numbers in their rows are fillers.
    if (!name) continue;
    EXPECT_EQ(name->copies, c.copies) << c.name;
    EXPECT_EQ(name->PageNumber(), c.page) << c.name;
    EXPECT_EQ(name->IsLastPage(), c.last) << c.name;
    EXPECT_EQ(name->job, c.job) << c.name;
    const PaperChoice paper = PaperOfName(name->paper);
    EXPECT_EQ(paper.code, c.paper) << c.name;
    EXPECT_EQ(paper.orientation, c.orientation) << c.name;
  }
  // Pins the limit at 255 characters for the tag, so the two names below lie just above it and
  // exactly on it.
  EXPECT_EQ(std::string(256, 't').size(), kScanTagLimit + 1);
  EXPECT_EQ(ClassifyScanFileName(std::string(256, 't') + "-1-1-A4-5.jpg"), kNotScanFile);
  EXPECT_EQ(ClassifyScanFileName(std::string(255, 't') + "-1-1-A4-5.jpg"), kSingleScanFile);
}

TEST(ScanFileNameTest, TheLogNamesACodeByItsUprightName) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{9, "A4"}, {1, "LETTER"}, {88, "B6"}, {43, "POST"}, {60, "F4"}, {14, "GLG"}, {0, ""}, {256, ""}};
  for (const auto& c : cases) EXPECT_EQ(PaperNameOfCode(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace copyrelay
