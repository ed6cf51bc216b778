/*
 * Supplies the program's texts by number. LoadLanguageTexts opens the language file beside the
 * program, lets text 2000 decide the language mode, copies the texts and tab captions into a
 * CTextSet and closes the file. From then on CTextSet::Text answers from that copy alone.
 */
#include "telesend/texts.h"

#include "lrc/lrc_reader.h"
#include "platform/ascii.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "telesend/debug_log.h"

namespace telesend {
namespace {

// The program's string table: the English texts a language file overrides.
const platform::StringTableEntry kStrings[] = {
    {2000, u"English"},
    {2001, u"Transmission Dialog Application"},
    {2002, u"Destination Settings"},
    {2003, u"Other Setting"},
    {2004, u"Sending Destinations"},
    {2005, u"< &Delete"},
    {2006, u"&Send"},
    {2007, u"Ca&ncel"},
    {2008, u"Sa&ve settings"},
    {2009, u"C&lear"},
    {2010, u"FAX:"},
    {2011, u"TO:"},
    {2012, u"CC:"},
    {2013, u"BCC:"},
    {2091, u"Company Name"},
    {2092, u"Name"},
    {2093, u"Fax Number"},
    {2094, u"E-mail Address"},
    {2028, u"&FAX >"},
    {2029, u"&TO >"},
    {2030, u"&CC >"},
    {2031, u"&BCC >"},
    {2022, u"Enter Destination"},
    {2025, u"Cover Page"},
    {2023, u"Fax N&umber"},
    {2024, u"E-&mail Address"},
    {2026, u"Nam&e"},
    {2027, u"Com&pany Name"},
    {2014, u"Address Book"},
    {2017, u"Filter Address B&ook"},
    {2018, u"Personal"},
    {2019, u"Shared"},
    {2020, u"Name"},
    {2021, u"Company Name"},
    {2015, u"Sea&rch String"},
    {2016, u"Searc&h"},
    {2101, u"ABC"},
    {2102, u"DEF"},
    {2103, u"GHI"},
    {2104, u"JKL"},
    {2105, u"MNO"},
    {2106, u"PQRS"},
    {2107, u"TUV"},
    {2108, u"WXYZ"},
    {2109, u"N/A"},
    {2110, u"N/A"},
    {2111, u"Other"},
    {2112, u"Search Results"},
    {2032, u"&Cover Page"},
    {2033, u"Attach"},
    {2034, u"Do not attach"},
    {2035, u"Select cover pa&ge"},
    {2036, u"Edit Cover Page"},
    {2037, u"Sub&ject"},
    {2038, u"Content(&Y)"},
    {2039, u"&File Format"},
    {2040, u"TIFF"},
    {2041, u"TIFF-S"},
    {2042, u"PDF"},
    {2043, u"Transmission &Report"},
    {2044, u"Off"},
    {2045, u"On"},
    {2120, u"About..."},
    {2121, u"About"},
    {2200, u"Authentication failed."},
    {2201, u"An error has occurred while communicating with the printer."},
};
const platform::ModuleStringTable g_strings(kStrings);

// The numbered texts in the order they are looked up (the index tabs are looked up after them).
constexpr UINT kNumbered[] = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2091,
                              2092, 2093, 2094, 2028, 2029, 2030, 2031, 2022, 2025, 2023, 2024, 2026, 2027, 2014,
                              2017, 2018, 2019, 2020, 2021, 2015, 2016, 2032, 2033, 2034, 2035, 2036, 2037, 2038,
                              2039, 2040, 2041, 2042, 2043, 2044, 2045, 2120, 2121, 2200, 2201};

// Goes through the reader's current file, so it has to be called between Open and Close to see the
// file's texts.
std::u16string Lookup(UINT id) {
  std::u16string text;
  CLrcReader::LoadStringTo(text, id);
  return text;
}

}  // namespace

std::u16string CTextSet::Text(UINT id) const {
  const auto found = texts.find(id);
  // An unknown id gives an empty text and no error; callers such as the title choice in
  // InitInstance test for that.
  return found == texts.end() ? std::u16string() : found->second;
}

void LoadLanguageTexts(const std::filesystem::path& programFile, CTextSet& set, LanguageMode& mode) {
  const std::u16string path = platform::Utf8ToWide((programFile.parent_path() / "qx71xfui.lrc").string());
  // A missing file is only logged. Loading goes on, and the built-in table above provides the
  // English texts.
  if (!CLrcReader::Open(path.c_str())) WriteFuncLog("CTelesendApp::LoadLanguageTexts", "no language file\n");

  // The language file names its own language in text 2000. "japanese" in any case selects Japanese
  // mode; every other value, an empty one included, means English.
  const bool japanese = platform::AsciiEqualsNoCase(platform::WideToUtf8(Lookup(2000)), "Japanese");
  mode = japanese ? LanguageMode::Japanese : LanguageMode::English;
  WriteLog(japanese ? "Mode=Japanese\n" : "Mode=English\n");

  // Starts from an empty set: the tab captions are appended, so a second load would otherwise
  // double them.
  set = CTextSet{};
  // Only ids listed in `kNumbered` or in the tab range below are copied; a new text has to be
  // added there before Text can find it.
  for (const UINT id : kNumbered) set.texts[id] = Lookup(id);
  for (UINT id = 2101; id <= 2110; ++id) {
    // English has eight letter groups, so 2109 and 2110 are left out. With the two captions added
    // after the loop that makes 8 + 2 = 10 tabs, against 10 + 2 = 12 in Japanese.
    if (!japanese && id >= 2109) continue;
    set.indexTabs.push_back(Lookup(id));
  }
  // A caption's position is its tab number, so "Other" and "Search Results" must stay last: tabs 8
  // and 9 in English, 10 and 11 in Japanese.
  set.indexTabs.push_back(Lookup(2111));
  set.indexTabs.push_back(Lookup(2112));
  // The version is read while the file is still open, so this has to stay above Close.
  set.languageVersion = CLrcReader::GetVersion();
  CLrcReader::Close();
}

}  // namespace telesend
