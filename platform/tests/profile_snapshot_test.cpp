// A profile file read once answers as the Windows-named reads answer on the same file: those calls
// walk the file for each answer and are the judge here.
#include "platform/profile_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::u16string>;

// Steps over each item and its NUL until an item would be empty, which is the list's end. A list
// that starts with a NUL gives no items.
Strings Items(const WCHAR* list) {
  Strings items;
  for (const WCHAR* p = list; *p; p += items.back().size() + 1) items.emplace_back(p);
  return items;
}

// Puts the little-endian mark in front and copies the characters as they lie in memory, so it
// suits a little-endian machine.
std::string Utf16File(std::u16string_view text) {
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Holds the awkward cases on purpose: a key before any section, a repeated key, a repeated section
// in another case, a section without a name, a key without a value, and text after a section
// header and after a number.
const char16_t kSample[] =
    u"; settings\r\n"
    u"top=outside any section\r\n"
    u"[General]\r\n"
    u"Name = Alpha  \r\n"
    u"quoted=\"  spaced  \"\r\n"
    u"single='x'\r\n"
    u"inner=a\"b\"\r\n"
    u"empty=\r\n"
    u"bare\r\n"
    u"name=second\r\n"
    u"number = 0x1F ; hex\r\n"
    u"negative=-1\r\n"
    u"\t[ Other ] trailing text\r\n"
    u"k=v\r\n"
    u"B\u00fcro=caf\u00e9\r\n"
    u"[]\r\n"
    u"nameless=yes\r\n"
    u"[general]\r\n"
    u"late=hidden\r\n"
    u"[Empty]\r\n"
    u"; only a comment\r\n";

// Sections and keys asked for: every one the file has, written otherwise, and missing ones.
const char16_t* const kSections[] = {u"General", u" GENERAL ", u"other", u"", u"Empty", u"Missing"};
// The key with the capital U umlaut differs in case from the one in the file, so case folding
// beyond ASCII is compared as well.
const char16_t* const kKeys[] = {u"Name",      u"NAME ", u"quoted", u"single",   u"inner",
                                 u"empty",     u"bare",  u"number", u"negative", u"k",
                                 u"b\u00dcro", u"late",  u"top",    u"",         u"missing"};

TEST(ProfileSnapshot, AnswersAsTheCallsOnTheSameFile) {
  const struct {
    const char* what;
    std::string bytes;
  } files[] = {
      {"UTF-16LE", Utf16File(kSample)},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + platform::WideToUtf8(kSample)},
      {"ANSI, LF",
       [] {
         std::string text = platform::WideToUtf8(kSample);
         // Removes each carriage return, which turns the sample into a file with plain LF line
         // ends.
         for (std::size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
         return text;
       }()},
  };
  const fs::path path = platform::Root() / "snapshot.ini";
  const std::u16string name = platform::Utf8ToWide(path.string());
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    ASSERT_FALSE(platform::WriteFileAtomically(path, file.bytes));
    // Built after the file is written, since a snapshot holds what it read at that moment.
    const platform::ProfileSnapshot snapshot(name);
    EXPECT_EQ(snapshot.LoadError(), ERROR_SUCCESS);
    for (const char16_t* section : kSections) {
      SCOPED_TRACE(platform::WideToUtf8(section));
      WCHAR list[1024];
      GetPrivateProfileSectionW(section, list, 1024, name.c_str());
      EXPECT_EQ(snapshot.SectionEntries(section), Items(list));
      for (const char16_t* key : kKeys) {
        SCOPED_TRACE(platform::WideToUtf8(key));
        WCHAR value[256];
        // The default \x1f occurs nowhere in the sample, so a missing value cannot be confused
        // with an empty one.
        GetPrivateProfileStringW(section, key, u"\x1f", value, 256, name.c_str());
        const std::u16string expected = value;
        EXPECT_EQ(snapshot.Value(section, key).value_or(u"\x1f"), expected);
        // Both sides get the default 7, so missing keys and values that are not numbers are
        // compared too.
        EXPECT_EQ(snapshot.Int(section, key, 7), GetPrivateProfileIntW(section, key, 7, name.c_str()));
      }
    }
  }
  // The judge answers what the rules say, so the comparisons above are not empty.
  const platform::ProfileSnapshot snapshot(name);
  EXPECT_EQ(snapshot.Value(u"general", u"name"), u"Alpha");
  // The key late stands in the second [general], and the first of two equal sections is the one
  // that answers.
  EXPECT_EQ(snapshot.Value(u"General", u"late"), std::nullopt);
  // The value is 0x1F ; hex: reading stops at the blank, and 0x1F is 31.
  EXPECT_EQ(snapshot.Int(u"General", u"number", 0), 31u);
  // The header is [ Other ] with text behind it; the name is taken from within the brackets,
  // without its blanks.
  EXPECT_EQ(snapshot.SectionEntries(u"Other"), (Strings{u"k=v", u"B\u00fcro=caf\u00e9"}));
}

TEST(ProfileSnapshot, AFileThatCannotBeReadIsEmpty) {
  const platform::ProfileSnapshot missing(platform::Utf8ToWide((platform::Root() / "missing.ini").string()));
  EXPECT_EQ(missing.LoadError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.SectionEntries(u"Any"), Strings{});
  // The default comes back unsigned, so -1 has to be compared as a UINT.
  EXPECT_EQ(missing.Int(u"Any", u"Key", -1), static_cast<UINT>(-1));

  // A name without a folder lies in the Windows folder, as for the calls.
  ASSERT_EQ(WritePrivateProfileStringW(u"S", u"k", u"v", u"snapshot.ini"), TRUE);
  EXPECT_EQ(platform::ProfileSnapshot(u"snapshot.ini").Value(u"S", u"k"), u"v");
  // An empty name is a bad argument, not a missing file, so the error differs from the one above.
  EXPECT_EQ(platform::ProfileSnapshot(u"").LoadError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
