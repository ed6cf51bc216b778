// The PCL drivers' job settings and paper tables.
#include "pclcommon/settings.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/profile.h"
#include "platform/spooler.h"
#include "platformgdi/ddi.h"

namespace pcl {
namespace {

// kodo5e's fixed records: millimetres, portrait printable and physical sizes, portrait margin,
// landscape printable size and margin.
struct FixedPaper {
  // The sizes after the millimetres are in dots, 600 to the inch: 8.5 inches of letter width stand
  // as 5100. In the portrait part, printable is physical less twice the margin, so 5100 - 2 * 150
  // = 4800.
  int32_t widthMm, heightMm, printableWidth, printableHeight, physicalWidth, physicalHeight, margin;
  int32_t landscapeWidth, landscapeHeight, landscapeMargin;
};
// The row number is the paper index that PaperCodeIndex returns, so rows must keep the order of
// PaperCodes: row 0 goes with paper code 1 and row 5 with code 9, as DefaultPclDevmode pairs them.
// Landscape values are stored because swapping the portrait ones would not give them: rows with
// margin 142 use 150 in landscape.
constexpr FixedPaper kFixedPapers[kPaperCodeCount] = {
    {216, 280, 4800, 6300, 5100, 6600, 150, 6300, 4800, 150}, {140, 216, 3000, 4800, 3300, 5100, 150, 4800, 3000, 150},
    {216, 356, 4800, 8100, 5100, 8400, 150, 8100, 4800, 150}, {280, 432, 6300, 9900, 6600, 10200, 150, 9900, 6300, 150},
    {298, 420, 6730, 9636, 7014, 9920, 142, 9620, 6714, 150}, {210, 297, 4676, 6730, 4960, 7014, 142, 6714, 4660, 150},
    {148, 210, 3212, 4676, 3496, 4960, 142, 4660, 3196, 150}, {105, 148, 2196, 3212, 2480, 3496, 142, 3196, 2180, 150},
    {257, 364, 5786, 8316, 6070, 8600, 142, 8300, 5770, 150}, {182, 257, 4016, 5786, 4300, 6070, 142, 5770, 4000, 150},
    {210, 330, 4676, 7512, 4960, 7796, 142, 7496, 4660, 150}, {185, 267, 4050, 6000, 4350, 6300, 150, 6000, 4050, 150},
    {100, 148, 2078, 3212, 2362, 3496, 142, 3196, 2062, 150}, {148, 200, 3212, 4440, 3496, 4724, 142, 4424, 3196, 150},
    {110, 220, 2314, 4912, 2598, 5196, 142, 4896, 2298, 150}, {105, 242, 2174, 5400, 2474, 5700, 150, 5400, 2174, 150},
    {98, 191, 2024, 4200, 2324, 4500, 150, 4200, 2024, 150},  {270, 390, 6076, 8912, 6376, 9212, 150, 8912, 6076, 150},
    {195, 270, 4306, 6076, 4606, 6376, 150, 6076, 4306, 150}, {90, 205, 1924, 4642, 2124, 4842, 100, 4642, 1924, 100},
    {240, 332, 5468, 7642, 5668, 7842, 100, 7642, 5468, 100}, {216, 330, 4800, 7500, 5100, 7800, 150, 7500, 4800, 150},
};

// Fills both halves of the record array, portrait at i and landscape at i + kLandscapeRecords.
// kodo5e takes its printable areas from the table; the other driver uses just the millimetres and
// physical sizes and leaves 100 dots on each side. For row 5 in landscape that gives 6714 against
// 7014 - 200 = 6814.
constexpr PaperGeometry MakeGeometry(PclDriver driver) {
  PaperGeometry geometry{};
  for (int i = 0; i < kPaperCodeCount; ++i) {
    const FixedPaper& p = kFixedPapers[i];
    if (driver == PclDriver::kodo5e) {
      geometry.records[i] = {p.widthMm,       p.heightMm,       p.printableWidth, p.printableHeight,
                             p.physicalWidth, p.physicalHeight, p.margin,         p.margin};
      geometry.records[i + kLandscapeRecords] = {p.heightMm,        p.widthMm,        p.landscapeWidth,
                                                 p.landscapeHeight, p.physicalHeight, p.physicalWidth,
                                                 p.landscapeMargin, p.landscapeMargin};
    } else {
      geometry.records[i] = {
          p.widthMm, p.heightMm, p.physicalWidth - 200, p.physicalHeight - 200, p.physicalWidth, p.physicalHeight,
          100,       100};
      geometry.records[i + kLandscapeRecords] = {
          p.heightMm, p.widthMm, p.physicalHeight - 200, p.physicalWidth - 200, p.physicalHeight, p.physicalWidth,
          100,        100};
    }
  }
  return geometry;
}

constexpr PaperGeometry kKodo5eGeometry = MakeGeometry(PclDriver::kodo5e);
constexpr PaperGeometry kKodoxlGeometry = MakeGeometry(PclDriver::kodoxl);
// Pins the landscape half of row 5 for both drivers, so a shifted row or a mixed-up branch in
// MakeGeometry stops the build.
static_assert(kKodo5eGeometry.records[5 + kLandscapeRecords].printableWidth == 6714);
static_assert(kKodoxlGeometry.records[5 + kLandscapeRecords].printableWidth == 6814);

// Clearing the whole field first leaves no old text behind a shorter one and supplies the
// terminator, since at most capacity - 1 units are copied. The capacity counts units, not bytes.
void CopyText(WCHAR* to, std::size_t capacity, const char16_t* text) {
  std::memset(to, 0, capacity * sizeof(WCHAR));
  for (std::size_t i = 0; i + 1 < capacity && text[i] != 0; ++i) to[i] = text[i];
}

// One direction of a custom entry in tenths of a millimetre; 0 for what is no usable size.
SHORT CustomTenths(float value, int32_t unit) {
  // A unit other than millimetres is taken as inches, 254 tenths of a millimetre each: 210 mm
  // gives 2100 and 8.5 inches give 2159.
  const double tenths = double(value) * (unit == kCustomUnitMillimetres ? 10 : 254);
  // Written as a negated range test so that a NaN from the stored bytes, which fails both
  // comparisons, is turned into 0 too instead of reaching the cast.
  if (!(tenths >= 0 && tenths <= 32767)) return 0;
  return static_cast<SHORT>(tenths);
}

// Binding edge adjustments of a duplex merge.
int32_t Normalise(int32_t edge) { return edge == 0 ? 1 : edge == 3 ? 2 : edge; }
// Edges form the pairs 0/1 and 2/3. Normalise picks 1 or 2 and Flip picks 0 or 3, so repeating
// either one changes nothing further, and other values pass through.
int32_t Flip(int32_t edge) { return edge == 1 ? 0 : edge == 2 ? 3 : edge; }

// Works on the merge's working copy; its results reach the caller when MergePclDevmode copies the
// private part back. An orientation other than 1 or 2, such as the 0 of a caller whose public part
// ends early, leaves everything as it is.
void AdjustForDuplex(PclDevmode& work, SHORT orientation) {
  if (orientation != 1 && orientation != 2) return;
  const int mode = work.duplexMode;
  // Modes other than 2 and 3 switch duplexOn off and keep the binding edge unchanged.
  if (mode != 2 && mode != 3) {
    work.duplexOn = 0;
    return;
  }
  work.duplexOn = 1;
  const bool booklet = work.bookletOption != 0;
  const bool twoOrEight = work.pagesPerSheet == 2 || work.pagesPerSheet == 8;
  bool flip;
  // The landscape rule is the exact opposite of the portrait one for the same mode. With mode 2,
  // two pages per sheet and no booklet, portrait flips edge 1 to 0, while landscape keeps it at 1.
  if (orientation == 1)
    flip = mode == 3 ? !booklet && !twoOrEight : !booklet && twoOrEight;
  else
    flip = mode == 3 ? booklet || twoOrEight : booklet || !twoOrEight;
  work.bindingEdge = flip ? Flip(work.bindingEdge) : Normalise(work.bindingEdge);
}

// The paper of a merge (its size flag, length and width flags or form name).
void MergePaper(PclDevmode& result, PclDevmode& work, const DEVMODEW& in, bool western) {
  SHORT code = in.dmPaperSize;
  const int index = PaperCodeIndex(code);
  // An unknown code leaves the index of the working copy alone; ComposePclSettings later derives
  // the index again from the final paper code.
  if (index >= 0) work.paperIndex = index;
  const SHORT fallback = western ? 1 : 9;
  if (index < 0 && code <= 260) code = fallback;
  // Bounds the code from above before it selects a custom entry below. Zeroing the two sizes also
  // makes the sized test fail, so such a code counts only through DM_PAPERSIZE.
  if (code > kLastCustomCode) {
    code = fallback;
    work.pub.dmPaperLength = 0;
    work.pub.dmPaperWidth = 0;
  }
  // Both flags and two positive sizes are needed; one direction alone does not count as a size.
  const bool sized = (in.dmFields & (kDmPaperLength | kDmPaperWidth)) == (kDmPaperLength | kDmPaperWidth) &&
                     work.pub.dmPaperLength > 0 && work.pub.dmPaperWidth > 0;
  if (sized || (in.dmFields & DM_PAPERSIZE) != 0) {
    DEVMODEW& out = result.pub;
    out.dmPaperSize = code;
    if (code < kFirstCustomCode) {
      out.dmPaperLength = 0;
      out.dmPaperWidth = 0;
    } else {
      // A custom entry starts with width, length and unit, four bytes each. They are copied out
      // because the entry is a plain byte array with no promise of alignment.
      const BYTE* entry = work.customPaperEntries + kCustomEntrySize * (code - kFirstCustomCode);
      float width, length;
      int32_t unit;
      std::memcpy(&width, entry, 4);
      std::memcpy(&length, entry + 4, 4);
      std::memcpy(&unit, entry + 8, 4);
      SHORT w = CustomTenths(width, unit), l = CustomTenths(length, unit);
      // Entries are swapped for landscape after conversion, so the public width and length follow
      // the orientation the caller asked for.
      if (in.dmOrientation == 2) std::swap(w, l);
      out.dmPaperWidth = w;
      out.dmPaperLength = l;
      // An entry unusable in both directions falls back to the standard paper; its sizes are
      // already 0 here, as for other standard papers.
      if (w == 0 && l == 0) out.dmPaperSize = fallback;
    }
    // Paper code, sizes and form name are competing ways to name the paper, so each branch sets
    // its own flags and clears the rival ones. A form name counts only when neither a size nor
    // DM_PAPERSIZE was given.
    if (sized)
      out.dmFields = (out.dmFields | DM_PAPERSIZE | kDmPaperLength | kDmPaperWidth) & ~kDmFormName;
    else
      out.dmFields = (out.dmFields | DM_PAPERSIZE) & ~(kDmPaperLength | kDmPaperWidth | kDmFormName);
  } else if ((in.dmFields & kDmFormName) != 0) {
    std::memset(result.pub.dmFormName, 0, sizeof result.pub.dmFormName);
    for (int i = 0; i < CCHFORMNAME - 1 && in.dmFormName[i] != 0; ++i) result.pub.dmFormName[i] = in.dmFormName[i];
    result.pub.dmFields = (result.pub.dmFields | kDmFormName) & ~(DM_PAPERSIZE | kDmPaperLength | kDmPaperWidth);
  }
}

// Runs after the merge so that what the queue reports as installed overrules what the caller asked
// for. Only the value 1 counts as installed.
void ApplyPrinterData(PclDevmode& devmode, const PclPrinterData& data) {
  const struct {
    int32_t installed;
    int32_t source;
  } sources[] = {{data.source4, 4}, {data.source3, 3}, {data.source5, 5}, {data.source6, 6}};
  // A setting that points at an absent source returns to its value from DefaultPclDevmode: 0 for
  // the source and 1 for the cover source.
  for (const auto& s : sources) {
    if (s.installed == 1) continue;
    if (devmode.sourceIndex == s.source) devmode.sourceIndex = 0;
    if (devmode.coverSourceIndex == s.source) devmode.coverSourceIndex = 1;
  }
  // bookletPrint has to go as well, because ComposePclSettings turns duplexMode back to 2 whenever
  // it is still set.
  if (data.duplexUnit != 1) {
    devmode.duplexMode = 1;
    devmode.bookletPrint = 0;
    devmode.bookletOption = 0;
  }
  // Punching needs both the finisher and the punch unit, so either one missing clears it; stapling
  // depends on the finisher alone.
  if (data.finisher != 1) {
    devmode.stapleAvailable = 0;
    devmode.punchAvailable = 0;
  }
  if (data.punchUnit != 1) devmode.punchAvailable = 0;
}

// The queue's "PrinterData": read only when "PrinterDataSize" names exactly the bytes stored and
// they hold at least PclPrinterData; null otherwise.
std::unique_ptr<BYTE[]> ReadPrinterData(HANDLE printer, DWORD& size) {
  DWORD declared = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, u"PrinterDataSize", &type, reinterpret_cast<LPBYTE>(&declared), sizeof declared,
                      &needed) != 0 ||
      needed != sizeof declared || declared < sizeof(PclPrinterData))
    return nullptr;
  // The stored size, whatever the declared one says.
  const DWORD probe = GetPrinterDataW(printer, u"PrinterData", &type, nullptr, 0, &needed);
  // Asking with no buffer may report success or ERROR_MORE_DATA; both still deliver the stored
  // size in needed.
  if ((probe != 0 && probe != ERROR_MORE_DATA) || needed != declared) return nullptr;
  auto data = std::make_unique<BYTE[]>(needed);
  DWORD got = 0;
  // The value may change between the two calls, so the second must deliver the same number of
  // bytes. size is written only on success and otherwise keeps the caller's 0.
  if (GetPrinterDataW(printer, u"PrinterData", &type, data.get(), needed, &got) != 0 || got != needed) return nullptr;
  size = got;
  return data;
}

}  // namespace

// Asks for the size first, then for the folder. Sizes are in bytes, so 2000 bytes allow 1000
// units; a failed call or a size outside 2 to 2000 gives an empty path, which callers must test.
std::u16string DriverIniPath(PclDriver driver) {
  DWORD needed = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
  if (needed < 2 || needed > 2000) return {};
  std::u16string folder(needed / 2, u'\0');
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder.data()), needed, &needed))
    return {};
  // The buffer includes the terminator. Without this cut the file name would be appended behind
  // it, and c_str() would still end at the folder.
  folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
  return folder + (driver == PclDriver::kodo5e ? u"/kodo5e.ini" : u"/kodoxl.ini");
}

bool DriverAnnouncesNup(PclDriver driver) {
  const std::u16string ini = DriverIniPath(driver);
  return !ini.empty() && GetPrivateProfileIntW(u"PJL", u"Nup", 0, ini.c_str()) == 1;
}

int PaperCodeIndex(int code) {
  for (int i = 0; i < kPaperCodeCount; ++i)
    if (PaperCodes[i] == code) return i;
  return -1;
}

// The reference is to a constant built at compile time, so it stays valid for the whole run and
// may be kept.
const PaperGeometry& PaperGeometryOf(PclDriver driver) {
  return driver == PclDriver::kodo5e ? kKodo5eGeometry : kKodoxlGeometry;
}

// Clears the whole structure, then sets the fields whose default is not zero. The paper code, form
// name and both paper indexes must change together: 1, Letter and 0 for western, otherwise 9, A4
// and 5.
void DefaultPclDevmode(PclDevmode& d, bool western) {
  std::memset(&d, 0, sizeof d);
  DEVMODEW& p = d.pub;
  p.dmSpecVersion = 0x401;
  p.dmDriverVersion = 0x501;
  p.dmSize = sizeof(DEVMODEW);
  p.dmDriverExtra = kPclDriverExtra;
  p.dmFields = 0x15F0F;
  p.dmOrientation = 1;
  p.dmPaperSize = western ? 1 : 9;
  p.dmScale = 100;
  p.dmCopies = 1;
  // Agrees with the zeroed sourceIndex, which the merge computes as dmDefaultSource - 257.
  p.dmDefaultSource = 257;
  p.dmPrintQuality = 600;
  p.dmColor = 1;
  p.dmDuplex = 1;
  p.dmTTOption = 3;
  CopyText(p.dmFormName, CCHFORMNAME, western ? u"Letter (8.5 x 11 in)" : u"A4 (210 x 297 mm)");

  d.privateSignature = kPrivateSignature;
  d.paperIndex = western ? 0 : 5;
  d.coverSourceIndex = 1;
  d.outputBin = 1314;
  CopyText(d.settingSetName, 16, u"Factory Default");
  d.economode = 2;
  d.reserved288 = 1;
  d.fontSubstitution = 1;
  d.outputPaperCode = western ? 1 : 9;
  d.outputPaperIndex = western ? 0 : 5;
  d.scalePercent = 100;
  d.pagesPerSheet = 1;
  d.pageOrder = 1;
  d.reserved428 = 1;
  CopyText(d.watermarkFace, 52, u"Albertus (WN)");
  const int32_t placement[] = {72, 1, 0, 45, 1, 0, 0};
  std::memcpy(d.watermarkPlacement, placement, sizeof placement);
  d.reserved1004[0] = western ? 1 : 2;
  d.reserved1004[3] = western ? 1 : 2;
  d.gutterUnit = western ? 1 : 2;
  // The differences turn positions counted from 1100 into indexes of xlPageState: 1208 becomes 108
  // and 1224 becomes 124.
  std::memset(d.xlPageState + (1208 - 1100), 0xFF, 3);
  const int16_t unknown = -1;
  std::memcpy(d.xlPageState + (1224 - 1100), &unknown, 2);
  std::memcpy(d.xlPageState + (1226 - 1100), &unknown, 2);
  d.bindingEdge = 1;
  d.reserved4076 = 1;
  d.punchPosition = 4;
  d.staplePosition = 1;
  d.firstPageOrientation = 1;
  d.duplexMode = 1;
}

// Merges a caller's settings into result, which must already hold valid defaults. It returns false
// and changes nothing when there is no caller or both of its parts are empty.
bool MergePclDevmode(PclDevmode& result, const DEVMODEW* caller, bool western) {
  if (caller == nullptr) return false;
  // The caller's public part, zero beyond its size, and the working copy with its private part.
  const std::size_t publicBytes = std::min<std::size_t>(caller->dmSize, sizeof(DEVMODEW));
  const std::size_t privateBytes = std::min<std::size_t>(caller->dmDriverExtra, kPclDriverExtra);
  if (publicBytes == 0 && privateBytes == 0) return false;
  DEVMODEW in{};
  std::memcpy(&in, caller, publicBytes);
  // Starting from result means that a short private part replaces only the bytes it has; the rest
  // keep their defaults.
  auto work = std::make_unique<PclDevmode>(result);
  std::memcpy(&work->pub, caller, publicBytes);
  // The copy above brought in the caller's version and size fields; these describe the caller's
  // layout, so the driver's own are put back.
  work->pub.dmSpecVersion = result.pub.dmSpecVersion;
  work->pub.dmDriverVersion = result.pub.dmDriverVersion;
  work->pub.dmSize = result.pub.dmSize;
  work->pub.dmDriverExtra = result.pub.dmDriverExtra;
  // The private part begins at the caller's own dmSize, which may differ from sizeof(DEVMODEW).
  std::memcpy(&work->privateSignature, reinterpret_cast<const BYTE*>(caller) + caller->dmSize, privateBytes);

  DEVMODEW& out = result.pub;
  const DWORD fields = in.dmFields;
  if (fields & kDmDefaultSource) out.dmDefaultSource = in.dmDefaultSource;
  if (fields & DM_ORIENTATION)
    out.dmOrientation = in.dmOrientation == 1 || in.dmOrientation == 2 ? in.dmOrientation : 1;
  if (fields & DM_COPIES) out.dmCopies = in.dmCopies >= 1 && in.dmCopies <= 999 ? in.dmCopies : 1;
  // Two resolutions exist: 300 and the low-quality code -2 give 300, and other values, 1200 for
  // instance, become 600.
  if (fields & DM_PRINTQUALITY) out.dmPrintQuality = in.dmPrintQuality == 300 || in.dmPrintQuality == -2 ? 300 : 600;
  if (fields & DM_YRESOLUTION) out.dmYResolution = in.dmYResolution == 300 || in.dmYResolution == -2 ? 300 : 600;
  if (fields & kDmColor) out.dmColor = in.dmColor == 2 ? 2 : 1;
  out.dmFields |=
      fields & (kDmDefaultSource | DM_ORIENTATION | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | kDmColor);

  if (work->collateFromPublic != 0 && (fields & kDmCollate) != 0) {
    out.dmCollate = in.dmCollate == 0 || in.dmCollate == 1 ? in.dmCollate : 0;
    work->printerCollate = in.dmCollate;
  }
  if (fields & kDmDuplex) {
    // Reads the mode the private part brought, before it is replaced from dmDuplex further down.
    const int mode = work->duplexMode;
    if (mode == 1 || mode == 2 || mode == 3 || mode == 100 || mode == 101) {
      out.dmFields |= kDmDuplex;
      result.duplexMode = work->duplexMode;
    } else {
      result.duplexMode = 1;
    }
    out.dmDuplex = work->duplexFromPublic == 1 ? in.dmDuplex : 1;
  }
  // Source 260, for example, becomes index 3; values up to 256 leave the index alone.
  if ((fields & kDmDefaultSource) && in.dmDefaultSource > 256) work->sourceIndex = in.dmDefaultSource - 257;
  if (fields & kDmDuplex) {
    // Must come before AdjustForDuplex, which decides by duplexMode.
    if (work->duplexFromPublic == 1) work->duplexMode = in.dmDuplex;
    AdjustForDuplex(*work, in.dmOrientation);
  }
  MergePaper(result, *work, in, western);
  // Carries over the private part with the paper, source and duplex changes made above, also
  // replacing result.duplexMode. A foreign signature drops all of it. A caller without a private
  // part passes, since the working copy then still has the signature of result.
  if (work->privateSignature == kPrivateSignature)
    std::memcpy(&result.privateSignature, &work->privateSignature, kPclDriverExtra);
  return true;
}

// The order matters: defaults, caller, installed options, then booklet, so that later steps
// overrule earlier ones. A merge that returns false just leaves the defaults.
void ComposePclSettings(PclDriver driver, PclDevmode& devmode, const DEVMODEW* caller, bool western, BOOL engineIsV3,
                        const BYTE* printerData, std::size_t printerDataSize, int slowSpeed) {
  DefaultPclDevmode(devmode, western);
  MergePclDevmode(devmode, caller, western);
  devmode.engineIsV3 = engineIsV3;
  if (printerData != nullptr && printerDataSize >= sizeof(PclPrinterData)) {
    PclPrinterData data;
    std::memcpy(&data, printerData, sizeof data);
    ApplyPrinterData(devmode, data);
  }
  devmode.slowSpeedSet = slowSpeed == 1 ? 1 : 0;
  // A booklet needs two pages per sheet and duplex mode 2, whatever was asked for separately.
  if (devmode.bookletPrint != 0) {
    devmode.pub.dmFields |= kDmDuplex;
    devmode.pagesPerSheet = 2;
    devmode.duplexMode = 2;
    if (driver == PclDriver::kodo5e) {
      devmode.pageOrder = 1;
      devmode.reserved428 = 1;
    }
  }
  // Derived afresh because the caller's private part may hold an index that disagrees with the
  // paper code. Code 9 gives 5; a code without a table row, such as a custom one, gets the default
  // paper's index.
  const int index = PaperCodeIndex(devmode.pub.dmPaperSize);
  devmode.paperIndex = index >= 0 ? index : western ? 0 : 5;
}

// Gathers the inputs and leaves the decisions to ComposePclSettings. Absent queue data arrives
// there as null with size 0, an empty ini path as speed 0, and ANSI code page 1252 selects the
// western defaults.
bool ReadPclSettings(PclDriver driver, HANDLE printer, const DEVMODEW* caller, BOOL engineIsV3, PclDevmode& devmode) {
  USHORT oem = 437, ansi = 1252;
  EngGetCurrentCodePage(&oem, &ansi);
  DWORD size = 0;
  const std::unique_ptr<BYTE[]> data = ReadPrinterData(printer, size);
  const std::u16string ini = DriverIniPath(driver);
  const int slowSpeed = ini.empty() ? 0 : int(GetPrivateProfileIntW(u"SlowSpeed", u"FSlowSpeed", 0, ini.c_str()));
  ComposePclSettings(driver, devmode, caller, ansi == 1252, engineIsV3, data.get(), size, slowSpeed);
  return true;
}

}  // namespace pcl
