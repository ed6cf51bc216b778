// EngComputeGlyphSet: the Unicode runs of a range of code page codes, handle = code, in one fixed
// block of the platform's global memory.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/error.h"
#include "platform/global_memory.h"
#include "platform/text.h"
#include "platformgdi/ddi.h"

// Builds an FD_GLYPHSET that leads from Unicode characters back to the codes of a code page range.
// Each code is converted to a character, a map sorts the results, neighbouring characters are
// joined into runs, and runs and handles go into one block. Each phg points into that same block,
// so a plain copy of it would still refer to the original.
SUITE_EXPORT FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
  // The subtraction avoids overflow in nFirstChar + cChars and keeps the last code within 0xFFFF.
  if (nFirstChar < 0 || cChars <= 0 || cChars > 0x10000 || nFirstChar > 0xFFFF - (cChars - 1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const UINT codePage = nCodePage == 0 ? UINT(CP_ACP) : UINT(nCodePage);
  std::map<WCHAR, HGLYPH> byUnicode;  // the first code of each character keeps it
  for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
    // High byte first: 0x8140 is converted as 81 40, 0x41 as the single byte 41.
    char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    const int length = code < 0x100 ? 1 : 2;
    WCHAR wide[2] = {};
    if (platform::MultiByteToWideChar(codePage, 0, bytes + (2 - length), length, wide, 2) != 1) continue;
    if (wide[0] == 0xFFFD && code != 0xFFFD) continue;
    byUnicode.emplace(wide[0], HGLYPH(code));
  }
  std::vector<std::pair<WCHAR, std::vector<HGLYPH>>> runs;
  for (const auto& [wc, hg] : byUnicode) {
    // Characters 0x41, 0x42, 0x44 give a run of two and a run of one. The length limit is what the
    // USHORT cGlyphs can hold.
    if (runs.empty() || WCHAR(runs.back().first + runs.back().second.size()) != wc ||
        runs.back().second.size() == 0xFFFF)
      runs.push_back({wc, {}});
    runs.back().second.push_back(hg);
  }
  const std::size_t header = offsetof(FD_GLYPHSET, awcrun) + std::max<std::size_t>(runs.size(), 1) * sizeof(WCRUN);
  const std::size_t total = header + byUnicode.size() * sizeof(HGLYPH);
  auto* set = static_cast<FD_GLYPHSET*>(platform::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, total));
  if (set == nullptr) return nullptr;
  set->cjThis = ULONG(total);
  set->flAccel = GS_16BIT_HANDLES | (nFirstChar + cChars <= 0x100 ? GS_8BIT_HANDLES : 0);
  set->cGlyphsSupported = ULONG(byUnicode.size());
  set->cRuns = ULONG(runs.size());
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + header);
  WCRUN* out = set->awcrun;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    WCRUN& run = out[r];
    run.wcLow = runs[r].first;
    run.cGlyphs = USHORT(runs[r].second.size());
    run.phg = handles;
    std::memcpy(handles, runs[r].second.data(), runs[r].second.size() * sizeof(HGLYPH));
    handles += runs[r].second.size();
  }
  return set;
}
