/*
 * Exercises the Windows profile calls on real files and pins down what they read, how they cut
 * long results, and which bytes they write. The fixture gives each test one file; a test stores
 * exact bytes in it, calls the W or A functions, and compares the results, the last error and
 * often the whole file afterwards. Writes must change just the lines they concern, keep the file's
 * encoding, and leave a file they refuse as it was. The A functions depend on a code page shared
 * by the process, so a test that changes it relies on the fixture to set it back.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

using Strings = std::vector<std::u16string>;

// Gives the bytes without a mark; a caller that wants a UTF-16 file puts \xFF\xFE in front.
std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Every test works on a real file in its fresh platform root.
class Profile : public ::testing::Test {
 protected:
  // The code page is set for the whole process, so one left at 932 or 1252 would change what later
  // tests read.
  void TearDown() override { ASSERT_TRUE(platform::SetAnsiCodePage(CP_UTF8)); }

  // The write gives an error value, so false means success here; Bytes checks its read the same
  // way.
  void Store(const std::string& bytes) { ASSERT_FALSE(platform::WriteFileAtomically(path_, bytes)); }

  std::string Bytes() const {
    std::string bytes;
    EXPECT_FALSE(platform::ReadWholeFile(path_, bytes));
    return bytes;
  }

  // Also checks on each call that the returned count is the length of the text. Callers look at
  // GetLastError after this, so nothing behind the profile call may change it.
  std::u16string Get(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue = u"(default)") const {
    WCHAR buffer[512];
    const DWORD n = GetPrivateProfileStringW(section, key, defaultValue, buffer, 512, name_.c_str());
    EXPECT_EQ(n, platform::WideLength(buffer));
    return buffer;
  }

  // A NUL-separated list as its items.
  static Strings Items(const WCHAR* list) {
    Strings items;
    for (const WCHAR* p = list; *p; p += items.back().size() + 1) items.emplace_back(p);
    return items;
  }

  // A null key asks for the names of all keys in the section. The default x would show up as an
  // item if a missing section were answered with it.
  Strings Keys(const WCHAR* section) const {
    WCHAR buffer[512];
    GetPrivateProfileStringW(section, nullptr, u"x", buffer, 512, name_.c_str());
    return Items(buffer);
  }

  // Unlike Keys, this gives whole entries, name and value together.
  Strings Entries(const WCHAR* section) const {
    WCHAR buffer[512];
    GetPrivateProfileSectionW(section, buffer, 512, name_.c_str());
    return Items(buffer);
  }

  Strings Sections() const {
    WCHAR buffer[512];
    GetPrivateProfileSectionNamesW(buffer, 512, name_.c_str());
    return Items(buffer);
  }

  BOOL Set(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    return WritePrivateProfileStringW(section, key, value, name_.c_str());
  }

  // Both fields name the same file, one for file access and one for the profile calls. Their order
  // matters, as name_ is built from path_.
  fs::path path_ = platform::Root() / "test.ini";
  std::u16string name_ = platform::Utf8ToWide(path_.string());
};

// The text gathers the cases the reading rules differ on: blanks, matching and mixed quotes, an
// empty value, a key without an equals sign, and repeats of a key and of a section in another
// case.
const std::string kSample =
    "; settings\r\n"
    "top=outside any section\r\n"
    "[General]\r\n"
    "Name = Alpha  \r\n"
    "quoted=\"  spaced  \"\r\n"
    "single='x'\r\n"
    "mixed=\"x'\r\n"
    "inner=a\"b\"\r\n"
    "empty=\r\n"
    "bare\r\n"
    "name=second\r\n"
    "\t[ Other ] trailing text\r\n"
    "k=v\r\n"
    "[general]\r\n"
    "late=hidden\r\n";

TEST_F(Profile, ReadsValuesWithTheWindowsRules) {
  Store(kSample);
  const struct {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* defaultValue;
    std::u16string expected;
    DWORD error;
  } cases[] = {
      {u"General", u"Name", u"d", u"Alpha", ERROR_SUCCESS},
      {u"GENERAL", u"NAME", u"d", u"Alpha", ERROR_SUCCESS},         // names without regard to case
      {u" General ", u"\tname ", u"d", u"Alpha", ERROR_SUCCESS},    // blanks around names
      {u"General", u"quoted", u"d", u"  spaced  ", ERROR_SUCCESS},  // one pair of quotes goes
      {u"General", u"single", u"d", u"x", ERROR_SUCCESS},
      {u"General", u"mixed", u"d", u"\"x'", ERROR_SUCCESS},  // quotes that do not match stay
      {u"General", u"inner", u"d", u"a\"b\"", ERROR_SUCCESS},
      {u"General", u"empty", u"d", u"", ERROR_SUCCESS},         // present and empty is no default
      {u"General", u"bare", u"d", u"d", ERROR_FILE_NOT_FOUND},  // a name without '=' has no value
      {u"other", u"k", u"d", u"v", ERROR_SUCCESS},
      {u"General", u"late", u"d", u"d", ERROR_FILE_NOT_FOUND},             // the first of duplicate sections
      {u"General", u"missing", u"dflt  ", u"dflt", ERROR_FILE_NOT_FOUND},  // trailing blanks of a default go
      {u"Missing", u"Name", nullptr, u"", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.key));
    EXPECT_EQ(Get(c.section, c.key, c.defaultValue), c.expected);
    // Finding an empty value is a success, while falling back on the default sets an error; that
    // is how a caller tells the two apart.
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(Profile, ListsSectionsKeysAndEntriesOnceEach) {
  Store(kSample);
  // The second [general] adds no name, and [ Other ] is listed without its blanks or the text
  // behind it.
  EXPECT_EQ(Sections(), (Strings{u"General", u"Other"}));
  // The later line name=second is left out, as Name already stands for it.
  EXPECT_EQ(Keys(u"general"), (Strings{u"Name", u"quoted", u"single", u"mixed", u"inner", u"empty", u"bare"}));
  // Blanks around the equals sign go, but quotes stay; they are removed when a single value is
  // read.
  EXPECT_EQ(Entries(u"GENERAL"), (Strings{u"Name=Alpha", u"quoted=\"  spaced  \"", u"single='x'", u"mixed=\"x'",
                                          u"inner=a\"b\"", u"empty=", u"bare"}));
  EXPECT_EQ(Keys(u"Missing"), Strings{});
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Entries(u"Missing"), Strings{});
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Filled with x so that the two NULs checked below must have been written by the call.
  WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 4, (name_ + u".none").c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(Profile, CutsResultsTheWayGrowthLoopsExpect) {
  Store("[General]\r\nName=Alpha\r\n[Other]\r\n");
  // A value: cut to size - 1 and NUL-terminated, returning size - 1.
  for (DWORD size = 1; size <= 7; ++size) {
    SCOPED_TRACE(size);
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    const DWORD n = GetPrivateProfileStringW(u"General", u"Name", u"", buffer, size, name_.c_str());
    // Alpha has 5 characters and needs 6 with its NUL. A size of 4 gives 3, Alp; a size of 6 gives
    // 5, the whole text.
    const DWORD expected = std::min<DWORD>(5, size - 1);
    EXPECT_EQ(n, expected);
    EXPECT_EQ(std::u16string(buffer), std::u16string(u"Alpha").substr(0, expected));
    EXPECT_EQ(buffer[size], u'#');  // nothing written past the buffer
    // A size of 6 also returns size - 1 although nothing was cut, so the last error is what tells
    // the two cases apart.
    EXPECT_EQ(GetLastError(), size <= 5 ? ERROR_MORE_DATA : ERROR_SUCCESS);
  }
  // A list: the last name cut, two NULs, returning size - 2.
  const struct {
    DWORD size;
    // The count leaves out the closing NUL: General and Other with a NUL each make 8 + 6 = 14. So
    // 15 characters hold the whole list and return 14, while a size of 14 cuts it and returns 14 -
    // 2 = 12.
    DWORD result;
    // The suffix s on the literals matters: without it the text would end at the first NUL.
    std::u16string buffer;
  } lists[] = {
      {16, 14, u"General\0Other\0\0"s},  // room to spare
      {15, 14, u"General\0Other\0\0"s},  // exactly enough
      {14, 12, u"General\0Othe\0\0"s},  {9, 7, u"General\0\0"s}, {8, 6, u"Genera\0\0"s}, {2, 0, u"\0\0"s},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.size);
    // 20 characters are more than the largest size tried, so the one just behind the given size
    // can be checked for an overrun.
    std::u16string buffer(20, u'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), l.size, name_.c_str()), l.result);
    EXPECT_EQ(buffer.substr(0, l.buffer.size()), l.buffer);
    EXPECT_EQ(buffer[l.size], u'#');
  }
}

// The loop callers write: grow the buffer while the result says it was cut.
template <class Char, class Read>
std::basic_string<Char> ReadGrowing(Read read, DWORD margin) {
  // Starts at 2, the smallest size from which a list's margin of 2 can be taken.
  for (DWORD size = 2;; size *= 2) {
    std::basic_string<Char> buffer(size, Char('#'));
    const DWORD n = read(buffer.data(), size);
    // The margin is 1 for a value and 2 for a list, matching what a cut result returns. A whole
    // text that happens to have exactly that length costs one more round and is then returned.
    if (n != size - margin) return buffer.substr(0, n);
  }
}

TEST_F(Profile, GrowthLoopsGetWholeTextsInEveryForm) {
  const std::u16string value = u"\u65e5\u672c\u8a9e caf\u00e9 \U0001F600 long enough to need a few rounds";
  Store("\xFF\xFE");  // UTF-16, so the file reads the same under every code page
  ASSERT_TRUE(Set(u"S", u"key", value.c_str()));
  ASSERT_TRUE(Set(u"S", u"second", u"2"));
  const std::string path = path_.string();

  EXPECT_EQ(ReadGrowing<WCHAR>(
                [&](WCHAR* b, DWORD n) { return GetPrivateProfileStringW(u"S", u"key", u"", b, n, name_.c_str()); }, 1),
            value);
  EXPECT_EQ(ReadGrowing<char>(
                [&](char* b, DWORD n) { return GetPrivateProfileStringA("S", "key", "", b, n, path.c_str()); }, 1),
            platform::WideToUtf8(value));
  // The count includes the NUL behind the last item, so the expected text ends with one.
  EXPECT_EQ(ReadGrowing<char>([&](char* b, DWORD n) { return GetPrivateProfileSectionA("S", b, n, path.c_str()); }, 2),
            "key=" + platform::WideToUtf8(value) + "\0second=2\0"s);

  // An A form never cuts a character in two: "日本語" is 9 bytes in UTF-8 and 6 in 932.
  char buffer[8] = {};
  // A size of 5 leaves 4 bytes for text. The first character takes 3 and the second would end at
  // 6, so one character and a filling NUL are stored. The result is still size - 1, so a growth
  // loop sees the cut.
  EXPECT_EQ(GetPrivateProfileStringA("S", "key", "", buffer, 5, path.c_str()), 4u);
  EXPECT_EQ(std::string(buffer, 5), "\xE6\x97\xA5\0\0"s);
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  // In code page 932 each character takes 2 bytes: of the 5 that are left, two characters use 4
  // and a NUL fills the fifth.
  EXPECT_EQ(GetPrivateProfileStringA("S", "key", "", buffer, 6, path.c_str()), 5u);
  EXPECT_EQ(std::string(buffer, 6), "\x93\xFA\x96\x7B\0\0"s);
}

// A value that is present but not a number gives 0, while an empty or missing one gives the
// default. Letters after the digits end the number, and a leading zero does not make it octal.
TEST_F(Profile, ReadsNumbersAsWindowsDoes) {
  Store(
      "[N]\r\ndec=42\r\nneg=-1\r\nplus=+7\r\nhex=0x1A\r\nHEX=0X1f\r\noct=0o17\r\nbin=0b101\r\n"
      "suffix=12abc\r\nword=abc\r\nquoted=\"5\"\r\nwrap=4294967297\r\nempty=\r\nzero8=08\r\nprefix=0x\r\n");
  // HEX finds the earlier line hex=0x1A, so it gives 26 and not 31. The value 4294967297 is 2^32 +
  // 1 and wraps to 1, and -1 becomes 0xFFFFFFFF.
  const struct {
    const WCHAR* key;
    UINT expected;
  } cases[] = {
      {u"dec", 42}, {u"neg", 0xFFFFFFFFu}, {u"plus", 7},    {u"hex", 26},   {u"HEX", 26},
      {u"oct", 15}, {u"bin", 5},           {u"suffix", 12}, {u"word", 0},   {u"quoted", 5},
      {u"wrap", 1}, {u"empty", 99},        {u"zero8", 8},   {u"prefix", 0}, {u"missing", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.key));
    EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, name_.c_str()), c.expected);
  }
  // The default passes through an unsigned result; cast back to INT it is -5 again.
  EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("none", "x", -5, path_.c_str())), -5);
}

// A file in each encoding: read with real characters, then a key added; the file stays in its
// encoding and its old bytes stay as they were.
TEST_F(Profile, KeepsEachFileInItsEncoding) {
  // The characters are picked so that neither ANSI page holds them all: 932 has the Japanese ones
  // but not the accented e, and 1252 the other way round.
  const std::u16string existing = u"[Sec]\r\nname = \u65e5\u672c \uff71\r\nlatin=caf\u00e9 \u20ac\r\n";
  const std::u16string added = u"new=\uff5e\u00e9\r\n";
  const std::u16string japanese = u"\u65e5\u672c \uff71", latin = u"caf\u00e9 \u20ac";
  const struct {
    const char* label;
    UINT codePage;
    std::string before;
    std::u16string name, latin;
    // The exact bytes the new line must add. A character that the file's encoding lacks is written
    // as a question mark: the accented e under 932, the wide tilde under 1252.
    std::string added;
  } cases[] = {
      {"UTF-16LE", CP_UTF8, "\xFF\xFE" + Utf16Bytes(existing), japanese, latin, Utf16Bytes(added)},
      {"UTF-8 with BOM", 1252, "\xEF\xBB\xBF" + platform::WideToUtf8(existing), japanese, latin,
       platform::WideToUtf8(added)},
      {"ANSI UTF-8", CP_UTF8, platform::WideToUtf8(existing), japanese, latin, platform::WideToUtf8(added)},
      {"ANSI 932", 932, "[Sec]\r\nname = \x93\xFA\x96\x7B \xB1\r\nlatin=caf? ?\r\n", japanese, u"caf? ?",
       "new=\x81\x60?\r\n"},
      {"ANSI 1252", 1252, "[Sec]\r\nname = ?? ?\r\nlatin=caf\xE9 \x80\r\n", u"?? ?", latin, "new=?\xE9\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::SetAnsiCodePage(c.codePage));
    Store(c.before);
    EXPECT_EQ(Get(u"sec", u"NAME"), c.name);
    EXPECT_EQ(Get(u"sec", u"latin"), c.latin);
    ASSERT_TRUE(Set(u"Sec", u"new", u"\uff5e\u00e9"));
    // Sec is the last section, so the new key lands at the end and all earlier bytes can be
    // compared unchanged, including the blanks around the first equals sign.
    EXPECT_EQ(Bytes(), c.before + c.added);
  }
}

TEST_F(Profile, AnsiFormsUseTheProcessCodePage) {
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  const fs::path japanese = platform::Root() / "\u8a2d\u5b9a.ini";
  // The file name of the line above in code page 932; the call has to convert it to find the same
  // file on disk.
  const std::string ansiName = (platform::Root().string() + "/\x90\xdd\x92\xe8.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("\x93\xFA", "\xB1", "\x81\x60", ansiName.c_str()));
  ASSERT_TRUE(WritePrivateProfileSectionA("List", "a=1\0b=\x93\xFA\0", ansiName.c_str()));
  ASSERT_TRUE(fs::exists(japanese));  // the same file as the W forms name it

  const std::u16string wideName = platform::Utf8ToWide(japanese.string());
  WCHAR wide[64];
  GetPrivateProfileStringW(u"\u65e5", u"\uff71", u"", wide, 64, wideName.c_str());
  EXPECT_EQ(std::u16string(wide), u"\uff5e");
  char narrow[64];
  EXPECT_EQ(GetPrivateProfileStringA("\x93\xFA", "\xB1", "", narrow, 64, ansiName.c_str()), 2u);
  EXPECT_EQ(std::string(narrow), "\x81\x60");
  // The count is in bytes: 2 for the first name, 4 for List and a NUL after each make 8. The
  // closing NUL is not counted, so 9 bytes are compared.
  EXPECT_EQ(GetPrivateProfileSectionNamesA(narrow, 64, ansiName.c_str()), 8u);
  EXPECT_EQ(std::string(narrow, 9), "\x93\xFA\0List\0\0"s);
  EXPECT_EQ(GetPrivateProfileIntA("LIST", "A", 0, ansiName.c_str()), 1u);
  // The file itself is ANSI in the process code page.
  std::string bytes;
  ASSERT_FALSE(platform::ReadWholeFile(japanese, bytes));
  // The new section is set off by an empty line, and the list given with NULs between its items
  // becomes one line per item.
  EXPECT_EQ(bytes, "[\x93\xFA]\r\n\xB1=\x81\x60\r\n\r\n[List]\r\na=1\r\nb=\x93\xFA\r\n");
}

// The comment about B lies between the last key of A and the header of B, so it shows whether
// changes to A spill into the next section. The last section repeats A in lower case.
const std::string kCommented =
    "; header comment\r\n"
    "\r\n"
    "[A]\r\n"
    "; about x\r\n"
    "x=1\r\n"
    "y = 2 \r\n"
    "\r\n"
    "; about B\r\n"
    "[B]\r\n"
    "z=3\r\n"
    "[a]\r\n"
    "w=dup\r\n";

TEST_F(Profile, WritesChangeOnlyTheirLines) {
  using Write = std::function<BOOL(const std::u16string& file)>;
  // Gives back a function that still lacks the file name, which the loop supplies. The pointers
  // are copied, not the text, so the cases must pass literals.
  const auto setString = [](const WCHAR* s, const WCHAR* k, const WCHAR* v) -> Write {
    return [=](const std::u16string& file) { return WritePrivateProfileStringW(s, k, v, file.c_str()); };
  };
  // The entries are NUL-separated and end with an empty one; the literal's own closing NUL
  // supplies the second of the two NULs at the end.
  const auto setSection = [](const WCHAR* s, const WCHAR* entries) -> Write {
    return [=](const std::u16string& file) { return WritePrivateProfileSectionW(s, entries, file.c_str()); };
  };
  const struct {
    const char* label;
    std::string before;
    Write write;
    // The whole file afterwards. A new key goes behind the section's last key, ahead of the empty
    // line and the comment before the next section. Deleting a section takes its own comments and
    // its duplicates along but keeps those lines in between. New lines use the file's own line
    // ends, and a last line without a break gets one before something is added behind it.
    std::string after;
  } cases[] = {
      {"replace a value", kCommented, setString(u"A", u"x", u"9"),
       "; header comment\r\n\r\n[A]\r\n; about x\r\nx=9\r\ny = 2 \r\n\r\n; about B\r\n[B]\r\nz=3\r\n[a]\r\nw=dup\r\n"},
      {"keep the key's spelling", kCommented, setString(u"a", u"Y", u"7"),
       "; header comment\r\n\r\n[A]\r\n; about x\r\nx=1\r\ny=7\r\n\r\n; about B\r\n[B]\r\nz=3\r\n[a]\r\nw=dup\r\n"},
      {"add after the last key", kCommented, setString(u"A", u"new", u" n "),
       "; header comment\r\n\r\n[A]\r\n; about x\r\nx=1\r\ny = 2 \r\nnew= n \r\n\r\n; about B\r\n[B]\r\nz=3\r\n[a]\r\n"
       "w=dup\r\n"},
      {"add a section", kCommented, setString(u" C ", u"k", u"v"), kCommented + "\r\n[C]\r\nk=v\r\n"},
      {"delete a key", kCommented, setString(u"A", u"X", nullptr),
       "; header comment\r\n\r\n[A]\r\n; about x\r\ny = 2 \r\n\r\n; about B\r\n[B]\r\nz=3\r\n[a]\r\nw=dup\r\n"},
      {"delete a missing key", kCommented, setString(u"A", u"none", nullptr), kCommented},
      {"delete a section and its duplicates", kCommented, setString(u"a", nullptr, nullptr),
       "; header comment\r\n\r\n\r\n; about B\r\n[B]\r\nz=3\r\n"},
      {"delete the last section", kCommented, setString(u"B", nullptr, nullptr),
       "; header comment\r\n\r\n[A]\r\n; about x\r\nx=1\r\ny = 2 \r\n\r\n; about B\r\n[a]\r\nw=dup\r\n"},
      {"replace a section", kCommented, setSection(u"A", u"p=1\0 q = 2 \0"),
       "; header comment\r\n\r\n[A]\r\n; about x\r\np=1\r\nq = 2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n[a]\r\nw=dup\r\n"},
      {"write a new section", "[B]\r\nz=3\r\n\r\n", setSection(u"C", u"c=1\0"), "[B]\r\nz=3\r\n\r\n[C]\r\nc=1\r\n"},
      {"delete a section by list", kCommented, setSection(u"B", nullptr),
       "; header comment\r\n\r\n[A]\r\n; about x\r\nx=1\r\ny = 2 \r\n\r\n; about B\r\n[a]\r\nw=dup\r\n"},
      {"LF file without a last line break", "[A]\nx=1", setString(u"A", u"y", u"2"), "[A]\nx=1\ny=2\n"},
      {"key before a later section", "[A]\r\n[B]\r\nb=1", setString(u"A", u"a", u"1"), "[A]\r\na=1\r\n[B]\r\nb=1"},
      {"valueless key gets a value", "[A]\r\nflag\r\n", setString(u"A", u"FLAG", u"on"), "[A]\r\nflag=on\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from its own bytes, so the cases do not depend on their order.
    Store(c.before);
    EXPECT_TRUE(c.write(name_));
    // Deleting a key that is not there counts as success too and leaves the file as it was.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(Bytes(), c.after);
  }
}

TEST_F(Profile, CreatesMissingFilesAndNothingElse) {
  EXPECT_TRUE(Set(u"S", u"k", nullptr));  // nothing to delete: no file either
  EXPECT_TRUE(Set(u"S", nullptr, nullptr));
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_TRUE(Set(u"S", u"k", u"v"));
  EXPECT_EQ(Bytes(), "[S]\r\nk=v\r\n");

  // A bare file name lives in the Windows folder under the root.
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"bare", u"bare.ini"));
  // The folder Windows was not made by this test, so the write itself must have made sure of it.
  EXPECT_TRUE(fs::exists(platform::Root() / "Windows" / "bare.ini"));
  WCHAR buffer[16];
  GetPrivateProfileStringW(u"S", u"k", u"", buffer, 16, u"bare.ini");
  EXPECT_EQ(std::u16string(buffer), u"bare");

  // A folder that does not exist is not created.
  const std::u16string lost = platform::Utf8ToWide((platform::Root() / "no" / "such.ini").string());
  // A missing file is created, but a missing folder is an error, and the code tells that it is the
  // path that is missing.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", lost.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Each text would be read back as something else: a line break could start a new section, an
// equals sign would split the key elsewhere, and a leading bracket or semicolon would turn the key
// into a header or a comment.
TEST_F(Profile, RefusesWritesThatWouldChangeTheFilesStructure) {
  Store(kCommented);
  const struct {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* value;
  } cases[] = {
      {u"A", u"x", u"1\r\n[Injected]\r\nk=v"},
      {u"A", u"x", u"1\nmore"},
      {u"A", u"a=b", u"v"},
      {u"A", u"[B]", u"v"},
      {u"A", u";x", u"v"},
      {u"A", u"  ", u"v"},
      {u"A\r\n[B", u"x", u"v"},
      {nullptr, u"x", u"v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.value));
    EXPECT_FALSE(Set(c.section, c.key, c.value));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // The first entry is fine, but one bad entry refuses the whole list, so nothing is written in
  // part.
  EXPECT_FALSE(WritePrivateProfileSectionW(u"A", u"ok=1\0[B]\0", name_.c_str()));
  EXPECT_FALSE(WritePrivateProfileSectionW(u"A", u"a=1\r\n[B]\0", name_.c_str()));
  // Compared once after all the attempts: none of them may have changed a byte.
  EXPECT_EQ(Bytes(), kCommented);
}

TEST_F(Profile, DamagedFilesReadAsFarAsTheyAreTextAndAreNotWritten) {
  const std::string text = "[S]\r\nk=v\r\n";
  const struct {
    const char* label;
    // The text ends at the first NUL, or before an odd last byte in UTF-16. Where a section [T]
    // follows the NUL, it must not be found.
    std::string bytes;
  } cases[] = {
      {"binary after the text", text + "\0\x01\x02\xFF[T]\r\nk=w\r\n"s},
      {"odd-length UTF-16", "\xFF\xFE" + Utf16Bytes(u"[S]\r\nk=v\r\n") + "A"},
      {"UTF-16 with a NUL", "\xFF\xFE" + Utf16Bytes(u"[S]\r\nk=v\r\n\0[T]\r\n"s)},
      {"UTF-8 with a NUL", "\xEF\xBB\xBF" + text + "\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Store(c.bytes);
    EXPECT_EQ(Get(u"S", u"k"), u"v");
    EXPECT_EQ(Get(u"T", u"k"), u"(default)");
    // Refused although [S] itself reads well: the rest of the file is not text, and a write must
    // not lose it.
    EXPECT_FALSE(Set(u"S", u"k", u"changed"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(Set(u"S", nullptr, nullptr));
    EXPECT_EQ(Bytes(), c.bytes);
  }
}

TEST_F(Profile, KeepsBytesItCannotDecode) {
  // Invalid UTF-8 in an ANSI file reads as U+FFFD; a write elsewhere keeps the bytes.
  Store("[S]\r\nk=\xFF\xC3(\r\nother=1\r\n");
  // \xFF is one bad byte, and \xC3 is a lead byte without its continuation. Each gives one
  // replacement character, and the bracket after them is kept.
  EXPECT_EQ(Get(u"S", u"k"), u"\ufffd\ufffd(");
  ASSERT_TRUE(Set(u"S", u"other", u"2"));
  EXPECT_EQ(Bytes(), "[S]\r\nk=\xFF\xC3(\r\nother=2\r\n");

  // Random bytes: reading never fails hard, and a write that goes through keeps them all.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::string noise(2048, '\0');
    // Odd rounds draw from 1 to 255 and so hold no NUL byte, which gives the write a chance to
    // succeed; even rounds may hold NULs.
    for (char& c : noise) c = static_cast<char>(round % 2 ? 1 + random() % 255 : random() % 256);
    // Rounds 1, 5, 9 and so on are marked as UTF-16. The 2048 bytes behind the mark are an even
    // number, so the length is valid.
    if (round % 4 == 1) noise = "\xFF\xFE" + noise;
    Store(noise);
    WCHAR buffer[64];
    GetPrivateProfileSectionNamesW(buffer, 64, name_.c_str());
    GetPrivateProfileStringW(u"S", u"k", u"", buffer, 64, name_.c_str());
    // Either outcome is allowed, but not a mix: a write that succeeds adds behind the old bytes,
    // and one that is refused changes nothing.
    if (Set(u"Appended", u"k", u"v")) {
      EXPECT_EQ(Bytes().substr(0, noise.size()), noise);
      EXPECT_EQ(Get(u"Appended", u"k"), u"v");
    } else {
      EXPECT_EQ(Bytes(), noise);
    }
  }
}

TEST_F(Profile, OversizedFilesAndFoldersAreRefused) {
  Store(kCommented);
  // Stretches the file to 17 MiB by adding NULs. A small file with NULs behind its text would
  // still give x, so the default read below shows that the size is what is refused.
  ASSERT_EQ(::truncate(path_.c_str(), 17 << 20), 0);  // sparse: cheap to make
  EXPECT_EQ(Get(u"A", u"x"), u"(default)");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_FALSE(Set(u"A", u"x", u"2"));
  EXPECT_EQ(fs::file_size(path_), 17u << 20);

  const std::u16string folder = platform::Utf8ToWide(platform::Root().string());
  WCHAR buffer[8];
  // The path is a folder: the read falls back on the default d, which is 1 character long, and the
  // write fails.
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"d", buffer, 8, folder.c_str()), 1u);
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"x", u"v", folder.c_str()));
}

TEST_F(Profile, AFifoAtTheProfilePathNeitherBlocksNorIsWrittenThrough) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  // In a child, so that a read that blocks is seen as such and ended.
  const pid_t child = ::fork();
  if (child == 0) {
    // The child reports through its exit code, since a failed expectation there would not reach
    // the parent's test result.
    const bool read = Get(u"A", u"x") == u"(default)" && GetLastError() == ERROR_ACCESS_DENIED;
    // True if the write went through or failed with another error, so the child passes just when
    // the write is refused with the expected one.
    const bool written = Set(u"A", u"x", u"v") || GetLastError() != ERROR_ACCESS_DENIED;
    ::_exit(read && !written ? 0 : 1);
  }
  int status = -1;
  // Waits up to 2000 times 10 ms, about 20 seconds. waitpid gives 0 while the child runs and
  // stores the status once it has ended.
  for (int waited = 0; waited < 2000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the loop has already collected the child, this call returns -1 and leaves the status alone;
  // 0 means the child is still stuck.
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "reading the profile blocked";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // A write that puts a new file in place would have replaced the fifo, so it must still be one.
  EXPECT_TRUE(fs::is_fifo(path_));
}

TEST_F(Profile, RefusesBadArguments) {
  Store(kCommented);
  WCHAR buffer[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", nullptr, 8, name_.c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buffer, 0, name_.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileStringW(u"A", u"x", u"", buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Even a refused call leaves an empty, terminated text in a buffer it was given.
  EXPECT_EQ(buffer[0], 0);
  // A null section lists names in other calls, but here it is a bad argument.
  EXPECT_EQ(GetPrivateProfileSectionW(nullptr, buffer, 8, name_.c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(WritePrivateProfileStringW(u"A", u"x", u"v", u""));
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, name_.c_str()));  // a flush
  EXPECT_EQ(Bytes(), kCommented);
}

// All threads change the same file, each its own key. A write reads the file, changes a line and
// stores it again, so without mutual exclusion one thread could put back an old copy and lose
// another's key.
TEST_F(Profile, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The number t is captured by copy, as the loop changes it while the threads run.
    threads.emplace_back([this, t] {
      const std::u16string key = u"key" + platform::Utf8ToWide(std::to_string(t));
      for (int i = 0; i < 10; ++i) {
        const std::u16string value = platform::Utf8ToWide(std::to_string(i));
        EXPECT_TRUE(Set(u"S", key.c_str(), value.c_str()));
        // No other thread writes this key, so any value but the one just set means that an update
        // was lost.
        EXPECT_EQ(Get(u"S", key.c_str()), value);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Keys(u"S").size(), 8u);
  // Each thread wrote 0 to 9 in order, so 9 must remain; the default -1 cannot pass for it.
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(
        GetPrivateProfileIntW(u"S", (u"key" + platform::Utf8ToWide(std::to_string(t))).c_str(), -1, name_.c_str()), 9u);
}

}  // namespace
