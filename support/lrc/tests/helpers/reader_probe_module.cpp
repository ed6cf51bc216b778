// A module that shows its texts through CLrcReader, as a library of the suite does: its own
// string file beside it, its own string table.
#include <algorithm>
#include <string>

#include "lrc/lrc_reader.h"
#include "platform/export.h"
#include "platform/module.h"
#include "platform/string_table.h"

namespace {

const platform::StringTableEntry kStrings[] = {
    {7001, u"Probe table: only here"},
    {5002, u"Probe table: also in the file"},
};
const platform::ModuleStringTable g_strings(kStrings);

}  // namespace

SUITE_EXPORT BOOL ProbeOpenOwnFile() { return CLrcReader::Open(platform::CurrentModule()) ? TRUE : FALSE; }

SUITE_EXPORT void ProbeClose() { CLrcReader::Close(); }

// The text, cut to the buffer; -1 when the reader has none.
SUITE_EXPORT int ProbeLoadString(UINT id, WCHAR* buffer, int size) {
  std::u16string text;
  if (!CLrcReader::LoadStringTo(text, id)) return -1;
  const auto length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.begin(), length, buffer);
  buffer[length] = 0;
  return static_cast<int>(length);
}
