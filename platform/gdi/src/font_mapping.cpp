// Mapping a logical font to a face (catalog, device, default) and realizing it for a device.
#include <atomic>
#include <cmath>
#include <cstring>

#include "font_realize.h"
#include "platform/text.h"

namespace platform::gdi {

// Chooses a face for a LOGFONTW and builds the Realization behind the returned FONTOBJ.
// RealizeFont tries the catalog by name, then the device's fonts by name, then the device's first
// font if the output precision asks for it, and last the default face. Both realizing functions
// let SetTransform work out size, stretch and rotation, then pass ownership to AdoptRealization. A
// failure before that step frees the partly built object.
FONTOBJ* AdoptRealization(std::unique_ptr<Realization> r);

namespace {

constexpr BYTE kOutDevicePrecis = 5;

std::atomic<ULONG> nextUniq{1};

std::u16string FaceName(const LOGFONTW& lf) {
  std::u16string name;
  // A name that fills the whole array has no terminator, so the loop is bounded by the array as
  // well.
  for (WCHAR c : lf.lfFaceName) {
    if (c == 0) break;
    name += c;
  }
  return name;
}

// The face name of a driver's record, read within its cjThis.
std::u16string DeviceFaceName(const IFIMETRICS* ifi) {
  std::u16string name;
  // The cast keeps the comparison signed, so a negative offset is refused along with one inside
  // the fixed part.
  if (ifi == nullptr || ifi->dpwszFaceName < LONG(sizeof(IFIMETRICS)) || ifi->dpwszFaceName % 2 != 0) return name;
  const auto* base = reinterpret_cast<const BYTE*>(ifi);
  for (ULONG at = ULONG(ifi->dpwszFaceName); at + 2 <= ifi->cjThis; at += 2) {
    WCHAR c;
    std::memcpy(&c, base + at, 2);
    if (c == 0) break;
    name += c;
  }
  return name;
}

// The em height in pixels: lfHeight < 0 is the em, > 0 the cell (ascent + descent), 0 twelve
// points.
double EmPixels(LONG lfHeight, const IFIMETRICS& ifi, const FontTarget& target) {
  // Negated as a double because the lowest LONG has no positive counterpart.
  if (lfHeight < 0) return -double(lfHeight);
  if (lfHeight == 0) return target.dpiY * 12.0 / 72;
  const double cell = double(ifi.fwdWinAscender) + ifi.fwdWinDescender;
  // With ascender 900, descender 300 and 1000 units per em, a cell height of 24 gives an em of 24
  // * 1000 / 1200 = 20 pixels.
  return cell > 0 ? lfHeight * double(ifi.fwdUnitsPerEm) / cell : double(lfHeight);
}

void SetTransform(Realization& r, const LOGFONTW& lf, const IFIMETRICS& ifi, const FontTarget& target) {
  r.emPixels = std::max(1.0, std::min(EmPixels(lf.lfHeight, ifi, target), 16384.0));
  const double scale = r.emPixels / std::max<int>(1, ifi.fwdUnitsPerEm);
  // The asked average width over the natural one: at 20 pixels and 1000 units per em, an average
  // of 500 units is 10 pixels wide, so lfWidth 15 gives a stretch of 1.5.
  if (lf.lfWidth != 0 && ifi.fwdAveCharWidth > 0)
    r.stretch = std::min(64.0, std::abs(double(lf.lfWidth)) / (ifi.fwdAveCharWidth * scale));
  r.escapement = lf.lfEscapement / 10.0 * M_PI / 180;
  const double c = std::cos(r.escapement), s = std::sin(r.escapement);
  const double sx = scale * r.stretch, sy = scale;
  // Meant for vectors whose y already grows downward. At lfEscapement 900, c is 0 and s is 1, so a
  // step along the baseline becomes (0, -sx), which is upward.
  r.xform = {FLOATL(sx * c), FLOATL(-sx * s), FLOATL(sy * s), FLOATL(sy * c), 0, 0};
  r.pxo = CreateXform(r.xform);
  r.obj.iUniq = nextUniq++;
  r.obj.sizLogResPpi = {target.dpiX, target.dpiY};
  // Pixels to points: 16 pixels at 96 dpi are 12.
  r.obj.ulStyleSize = ULONG(std::lround(r.emPixels * 72 / std::max<LONG>(1, target.dpiY)));
  const double width = (ifi.rclFontBox.right - ifi.rclFontBox.left) * sx;
  const double height = (ifi.rclFontBox.top - ifi.rclFontBox.bottom) * sy;
  // The width of the font box after rotation, with one pixel to spare.
  r.obj.cxMax = ULONG(std::ceil(std::abs(width * c) + std::abs(height * s))) + 1;
}

FONTOBJ* RealizeTrueType(const FaceChoice& choice, const LOGFONTW& lf, const FontTarget& target) {
  auto r = std::make_unique<Realization>();
  r->face = choice.face;
  const IFIMETRICS& ifi = *choice.face->Ifi();
  SetTransform(*r, lf, ifi, target);
  r->obj.flFontType = FO_TYPE_TRUETYPE | FO_TYPE_RASTER | choice.simulations;  // drawn from glyph bits
  // Simulated styles make glyphs wider than the font box: at 48 pixels bold adds 3 and italic 13.
  if (choice.simulations & FO_SIM_BOLD) r->obj.cxMax += ULONG(r->emPixels / 24) + 1;
  if (choice.simulations & FO_SIM_ITALIC) r->obj.cxMax += ULONG(r->emPixels / 4) + 1;
  r->obj.iTTUniq = choice.face->ttUniq;
  r->obj.iFile = choice.face->ttUniq;
  r->obj.iFace = 1;
  const auto& file = *choice.face->file;
  // FreeType does not copy the bytes given to it; r->face keeps them alive. On failure the
  // destructor of r closes whatever was opened.
  if (FT_Init_FreeType(&r->library) != 0 ||
      FT_New_Memory_Face(r->library, file.data(), FT_Long(file.size()), FT_Long(choice.face->index), &r->ft) != 0 ||
      FT_Set_Char_Size(r->ft, 0, FT_F26Dot6(std::lround(r->emPixels * 64)), 72, 72) != 0)
    return nullptr;
  FT_Matrix m{FT_Fixed(std::lround(r->stretch * std::cos(r->escapement) * 65536)),
              FT_Fixed(std::lround(-std::sin(r->escapement) * 65536)),
              FT_Fixed(std::lround(r->stretch * std::sin(r->escapement) * 65536)),
              FT_Fixed(std::lround(std::cos(r->escapement) * 65536))};
  FT_Set_Transform(r->ft, &m, nullptr);
  return AdoptRealization(std::move(r));
}

FONTOBJ* RealizeDevice(ULONG iFace, IFIMETRICS* ifi, const LOGFONTW& lf, const FontTarget& target) {
  auto r = std::make_unique<Realization>();
  // The driver's record is referenced, not copied, so it must outlive the font.
  r->deviceIfi = ifi;
  r->device = target.deviceFonts;
  SetTransform(*r, lf, *ifi, target);
  r->obj.flFontType = FO_TYPE_DEVICE;
  r->obj.iFace = iFace;
  return AdoptRealization(std::move(r));
}

}  // namespace

FONTOBJ* RealizeFont(const LOGFONTW& lf, const FontTarget& target) {
  const std::u16string name = FaceName(lf);
  const bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  if (!name.empty())
    if (FaceChoice choice = FindCatalogFace(name, bold, italic); choice.face)
      return RealizeTrueType(choice, lf, target);
  if (const DeviceFonts* device = target.deviceFonts) {
    // Device faces are numbered from 1, so 0 can mean that none has metrics.
    ULONG first = 0;
    for (ULONG i = 1; i <= device->Count(); ++i) {
      IFIMETRICS* ifi = device->Metrics(i);
      if (ifi == nullptr) continue;
      if (first == 0) first = i;
      if (!name.empty() && CompareNoCase(DeviceFaceName(ifi), name) == 0) return RealizeDevice(i, ifi, lf, target);
    }
    if (lf.lfOutPrecision == kOutDevicePrecis && first != 0)
      return RealizeDevice(first, device->Metrics(first), lf, target);
  }
  const FaceChoice fallback = DefaultFace(bold, italic);
  return fallback.face ? RealizeTrueType(fallback, lf, target) : nullptr;
}

}  // namespace platform::gdi
