/*
 * Locates, reads and writes the INI file that holds a driver's custom papers. ReadSettingsValue
 * takes a text from the queue's "Settings" value, and CustomPaperFilePath turns a file name and a
 * driver name into a path below the user's local application data. ReadCustomPapers and
 * WriteCustomPapers share one layout: section "CustomPapers", a count in "NumCustomPapers", then
 * five keys for each paper, numbered from 0.
 */
#include "driverrecord/custom_paper_file.h"

#include <algorithm>
#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace driverrecord {

namespace {

// In bytes, so 25 characters. ReadSettingsValue's buffer has one more, zeroed and out of the
// call's reach, so the text ends even if stored without a terminator.
constexpr DWORD kMaxSettingsBytes = 50;

std::u16string Numbered(const char16_t* key, int i) { return key + platform::Utf8ToWide(std::to_string(i)); }

}  // namespace

std::optional<std::u16string> ReadSettingsValue(HANDLE printer) {
  WCHAR value[kMaxSettingsBytes / 2 + 1] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"Settings", &type, reinterpret_cast<LPBYTE>(value), kMaxSettingsBytes, &needed) != 0 ||
      type != REG_SZ)
    return std::nullopt;
  return std::u16string(value);
}

// The two names are treated differently: a file name with a separator or colon is refused, while
// such characters in the driver name become underscores, so "A/B:C" gives the folder "A_B_C".
std::optional<std::filesystem::path> CustomPaperFilePath(const std::u16string& driverName,
                                                         const std::u16string& fileName) {
  if (fileName.empty() || fileName == u"." || fileName == u".." ||
      fileName.find_first_of(u"/\\:") != std::u16string::npos)
    return std::nullopt;
  std::u16string folderName = driverName;
  std::replace_if(
      folderName.begin(), folderName.end(),
      [](char16_t c) { return std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos; }, u'_');
  if (folderName.empty() || folderName == u"." || folderName == u"..") return std::nullopt;
  std::error_code error;
  const std::filesystem::path folder =
      platform::KnownFolder(platform::Folder::LocalAppData) / "KVO" / platform::WideToUtf8(folderName);
  // A failure here is not reported; the path is still returned, and a later write to it answers
  // false.
  std::filesystem::create_directories(folder, error);
  return folder / platform::WideToUtf8(fileName);
}

std::vector<CustomPaperEntry> ReadCustomPapers(const std::filesystem::path& file) {
  const std::u16string path = platform::Utf8ToWide(file.string());
  // A missing file or count gives -1, so the loop does not run and the list is empty; a count
  // above the slots is cut to them.
  const INT count = static_cast<INT>(GetPrivateProfileIntW(u"CustomPapers", u"NumCustomPapers", -1, path.c_str()));
  std::vector<CustomPaperEntry> papers;
  for (int i = 0; i < std::min(count, kCustomPaperSlots); ++i) {
    CustomPaperEntry entry{};
    // A missing number is passed on as -1, and a missing name as "0"; ids are not range-checked
    // here.
    auto number = [&](const char16_t* key) {
      return static_cast<INT>(GetPrivateProfileIntW(u"CustomPapers", Numbered(key, i).c_str(), -1, path.c_str()));
    };
    GetPrivateProfileStringW(u"CustomPapers", Numbered(u"CustomPaperName", i).c_str(), u"0", entry.Name,
                             kCustomPaperNameLimit + 1, path.c_str());
    entry.Width = number(u"CustomPaperWidth");
    entry.Length = number(u"CustomPaperHeight");
    entry.Metric = number(u"CustomMetric");
    entry.Id = number(u"CustomPaperID");
    papers.push_back(entry);
  }
  return papers;
}

bool WriteCustomPapers(const std::filesystem::path& file, std::span<const CustomPaperEntry> papers, INT count) {
  const std::u16string path = platform::Utf8ToWide(file.string());
  auto write = [&](const std::u16string& key, const std::u16string& value) {
    return WritePrivateProfileStringW(u"CustomPapers", key.c_str(), value.c_str(), path.c_str()) != FALSE;
  };
  auto number = [](INT value) { return platform::Utf8ToWide(std::to_string(value)); };
  if (!write(u"NumCustomPapers", number(count))) return false;
  for (int i = 0; i < std::min<int>(count, static_cast<int>(std::min<std::size_t>(papers.size(), kCustomPaperSlots)));
       ++i) {
    const CustomPaperEntry& paper = papers[static_cast<std::size_t>(i)];
    // The search stops at the array's end, so a name without a terminator is not read past its
    // field.
    const std::u16string name(paper.Name, std::find(paper.Name, paper.Name + std::size(paper.Name), u'\0'));
    // The first unnamed entry ends the list, though the count written above stays as given.
    if (name.empty()) break;
    if (!write(Numbered(u"CustomPaperName", i), name) ||
        !write(Numbered(u"CustomPaperHeight", i), number(paper.Length)) ||
        !write(Numbered(u"CustomPaperWidth", i), number(paper.Width)) ||
        !write(Numbered(u"CustomMetric", i), number(paper.Metric)) ||
        !write(Numbered(u"CustomPaperID", i), number(paper.Id)))
      return false;
  }
  return true;
}

}  // namespace driverrecord
