#include <algorithm>
#include <ctime>
#include <optional>
#include <tuple>
#include <utility>

#include "pagemill/scan_box_client.h"
#include "pagemill/work_folders.h"
#include "platform/text.h"

namespace pagemill {
namespace {

// A device's time stamp as a date: the forms the device and the program write, with or without
// the time of day.
std::optional<std::tm> ReadBoxTime(const std::u16string& text) {
  const std::string narrow = platform::WideToUtf8(text);
  for (const char* form : {"%Y/%m/%d %H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y/%m/%d", "%Y-%m-%d"}) {
    std::tm value{};
    const char* end = strptime(narrow.c_str(), form, &value);
    if (end && *end == '\0') return value;
  }
  return std::nullopt;
}

auto Key(const std::tm& t) { return std::tie(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec); }

}  // namespace

void SortDocumentsByTime(BoxDocumentLists& lists, ScanBoxTables& tables) {
  const std::size_t count =
      std::min({lists.names.size(), lists.timestamps.size(), lists.pages.size(), lists.formats.size(),
                static_cast<std::size_t>(std::max(tables.documentCount, 0))});
  for (std::size_t pass = 0; pass + 1 < count; ++pass) {
    for (std::size_t i = 0; i + 1 < count - pass; ++i) {
      const auto earlier = ReadBoxTime(lists.timestamps[i]);
      const auto later = ReadBoxTime(lists.timestamps[i + 1]);
      // A pair with a stamp that cannot be read is not compared; equal times keep their order.
      if (!earlier || !later || !(Key(*later) < Key(*earlier))) continue;
      std::swap(lists.names[i], lists.names[i + 1]);
      std::swap(lists.pages[i], lists.pages[i + 1]);
      std::swap(lists.formats[i], lists.formats[i + 1]);
      std::swap(tables.documents[i], tables.documents[i + 1]);
      lists.timestamps[i] = FormatDisplayTime({DisplayDate::Status::kValid, *later});
      lists.timestamps[i + 1] = FormatDisplayTime({DisplayDate::Status::kValid, *earlier});
    }
  }
}

}  // namespace pagemill
