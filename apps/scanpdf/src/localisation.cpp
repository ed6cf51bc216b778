/*
 * Serves the program's texts by number from up to three sources: the .lrc file, the resource
 * library beside it, and the texts built into the program. LoadLanguageResources opens the first
 * two and LoadText asks them in that order. LoadTextTable copies texts into the message, progress
 * and label tables, so these have to be filled after loading and again after a change of language.
 * One mutex guards the open resources; the tables themselves are not locked.
 */
#include "pagemill/localisation.h"

#include <cstdlib>
#include <mutex>

#include "lrc/lrc_file.h"
#include "lrc/module_path.h"
#include "platform/module.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "pagemill/texts.h"

namespace pagemill {
namespace {

// LoadText cuts longer texts to this many UTF-16 units, whichever source they come from.
constexpr std::size_t kMaxText = 1025;

// Both handles may be null, when nothing is loaded or a file could not be opened; LoadText then
// moves on to the next source.
struct Resources {
  std::mutex mutex;
  lrc::LrcFile* file = nullptr;
  HMODULE library = nullptr;
};

Resources& TheResources() {
  static Resources resources;
  return resources;
}

// Takes a text the .lrc reader allocated.
std::u16string TakeText(WCHAR* text) {
  // The text is copied before its buffer is freed; null gives an empty string.
  std::u16string result = text != nullptr ? std::u16string(text) : std::u16string();
  std::free(text);
  return result;
}

// The caller must hold the mutex. It is not recursive, so locking again here would deadlock.
void CloseLocked(Resources& r) {
  lrc::LrcClose(r.file);
  r.file = nullptr;
  if (r.library != nullptr) platform::FreeLibrary(r.library);
  r.library = nullptr;
}

// An entry whose text was not loaded gives an empty string; nullopt means the number is not in the
// table.
std::optional<std::u16string> FindIn(TextTable& table, int id) {
  for (const TextEntry& entry : table)
    if (entry.id == id) return entry.text;
  return std::nullopt;
}

}  // namespace

void LoadLanguageResources(HMODULE module) { LoadLanguageResourcesFor(lrc::ModuleFilePath(module)); }

void LoadLanguageResourcesFor(const std::u16string& modulePath) {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  // The old resources go first, so an empty path simply unloads them and leaves the built-in
  // texts.
  CloseLocked(r);
  if (modulePath.empty()) return;
  const lrc::PathParts parts = lrc::SplitModulePath(modulePath);
  // Both names derive from the module's: for base name "scan" they are "scan.lrc" and "scanr.dll"
  // in the same folder.
  const std::u16string base = parts.folder + parts.baseName;
  r.file = lrc::LrcOpenW((base + u".lrc").c_str());
  const std::string library = platform::WideToUtf8(base + u"r.dll");
  r.library = platform::LoadLibraryFrom(std::filesystem::path(library).parent_path(), library);
}

void UnloadLanguageResources() {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  CloseLocked(r);
}

// An empty text in the .lrc file counts as missing, so the next source is asked. The answer is
// nullopt only when none of the three has the text.
std::optional<std::u16string> LoadText(UINT id) {
  Resources& r = TheResources();
  std::lock_guard lock(r.mutex);
  if (r.file != nullptr) {
    std::u16string text = TakeText(lrc::LrcGetStringW(r.file, id));
    if (!text.empty()) return text.substr(0, kMaxText);
  }
  std::u16string text;
  if (r.library != nullptr && platform::LoadModuleString(r.library, id, text)) return text.substr(0, kMaxText);
  text = ProgramText(id);
  if (!text.empty()) return text.substr(0, kMaxText);
  return std::nullopt;
}

// A control whose text is found nowhere is not touched and keeps what it shows.
void SetDialogTexts(std::span<const DialogTextEntry> table,
                    const std::function<void(int control, const std::u16string& text)>& setText) {
  for (const DialogTextEntry& entry : table)
    if (const auto text = LoadText(static_cast<UINT>(entry.text))) setText(entry.control, *text);
}

TextTable& MessageTexts() {
  // Built once, with empty texts; LoadTextTable fills them in. Only numbers listed here can be
  // found by FindMessageText.
  static TextTable table = [] {
    TextTable t;
    for (int id : {20001, 20002, 20003, 20004, 20005, 21001, 21003, 21004, 21005, 21006, 21007, 21008, 21009,
                   21010, 21011, 21012, 21013, 21014, 21015, 21016, 21017, 21101, 807,   808,   810,   811})
      t.push_back({id, {}});
    return t;
  }();
  return table;
}

TextTable& ProgressTexts() {
  static TextTable table{{15001, {}}, {15002, {}}, {15003, {}}, {15004, {}}};
  return table;
}

TextTable& LabelTexts() {
  static TextTable table{{8001, {}}, {8002, {}}, {8003, {}}};
  return table;
}

// An entry without a text in any source keeps its earlier one, so a reload does not blank it.
void LoadTextTable(TextTable& table) {
  for (TextEntry& entry : table)
    if (const auto text = LoadText(static_cast<UINT>(entry.id))) entry.text = *text;
}

std::optional<std::u16string> FindMessageText(int id) { return FindIn(MessageTexts(), id); }
std::optional<std::u16string> FindLabelText(int id) { return FindIn(LabelTexts(), id); }

std::u16string LanguageVersionText() {
  Resources& r = TheResources();
  // Held through the formatting, so that another thread cannot close the file while it is being
  // read.
  std::lock_guard lock(r.mutex);
  return TakeText(lrc::LrcFormatVersion(r.file));
}

// Removes non-digits in front of the caret and returns true only if the text changed. With "12a4"
// and the caret at 3, the "a" goes, the text becomes "124" and the caret moves to 2. What stands
// behind the selection's end is kept unchecked, and a caret at 0 has nothing in front to filter.
bool FilterDigits(std::u16string& text, int& selectionStart, int& selectionEnd) {
  if (selectionStart == 0 || selectionEnd == 0) return false;
  const int end = std::min<int>(selectionEnd, static_cast<int>(text.size()));
  std::u16string kept;
  int removed = 0;
  for (int i = 0; i < end; ++i) {
    if (text[i] >= u'0' && text[i] <= u'9')
      kept.push_back(text[i]);
    else
      ++removed;
  }
  if (removed == 0) return false;
  text = kept + text.substr(end);
  selectionEnd -= removed;
  selectionStart = selectionEnd;  // the caret behind what is left
  return true;
}

// Each pair is a control number and a text number. Control 0 stands for the window title, as
// ApplyDialogTexts treats it.
const DialogTextTable kDeviceSelectionTexts = {{0, 12101},    {3101, 12102}, {3102, 12103}, {3201, 12104},
                                               {3202, 12105}, {3203, 12106}, {3304, 12004}, {3305, 12005},
                                               {3306, 12006}, {3307, 12007}, {3308, 12008}};
const DialogTextTable kMainListTexts = {{0, 10101},    {1101, 10102}, {1102, 10103}, {1301, 10104},
                                        {1302, 10105}, {1303, 10106}, {1601, 10107}, {1602, 10108},
                                        {1603, 10109}, {1702, 10006}, {1703, 10007}};
const DialogTextTable kMainDocumentTexts = {{0, 11201},    {2001, 11001}, {2002, 11002}, {2003, 11003}, {2004, 11004},
                                            {2005, 11005}, {2006, 11006}, {2007, 11007}, {2008, 11008}, {2009, 11009},
                                            {2010, 11010}, {2101, 11101}, {2102, 11102}};
const DialogTextTable kBasicSettingsTexts = {{0, 13201},    {4601, 13001}, {4602, 13002}, {4603, 13003}, {4604, 13004},
                                             {4605, 13005}, {4606, 13006}, {4607, 13007}, {4608, 13008}, {4301, 13101},
                                             {4401, 13102}, {4402, 13103}, {4403, 13104}, {4404, 13105}, {4405, 13106},
                                             {4406, 13107}, {4501, 13108}, {4502, 13109}, {4503, 13110}};
const DialogTextTable kBoxPasswordTexts = {{0, 14101},    {6301, 14001}, {6302, 14002},
                                           {6101, 14201}, {6201, 14202}, {6202, 14203}};
// Only the title comes from the table; SetAboutTexts fills the version label itself.
const DialogTextTable kAboutTexts = {{0, 101}};

}  // namespace pagemill
