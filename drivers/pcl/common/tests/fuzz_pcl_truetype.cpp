// Any bytes as a whole font file and as a face's directory to the end of a file: the TrueType
// readers answer from inside those bytes only, and what they answer lies inside them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pclcommon/truetype.h"
#include "pclcommon/watermark_font.h"

namespace {

// The watermark download over the face: its map, glyphs and font bytes.
void CheckWatermark(const pcl::TrueTypeImage& image, uint32_t directory) {
  auto job = pcl::StartWatermarkFontJob(image, directory, pcl::kWatermarkFontId);
  if (!job) return;
  pcl::MapWatermarkCodes(*job);
  for (uint32_t code : {0u, 32u, 65u, 0x3042u, 0xF041u}) {
    const auto glyph = pcl::FetchWatermarkGlyph(*job, *job->GlyphOf(code));
    if (glyph.length != 0 && image.At(uint64_t(glyph.data - image.data) + image.base, glyph.length) == nullptr)
      std::abort();
    for (uint16_t component : pcl::WatermarkGlyphComponents(glyph)) pcl::FetchWatermarkGlyph(*job, component);
  }
  pcl::BuildWatermarkSoftFont(*job, {});
  pcl::BuildXlWatermarkFontHeader(*job);
}

void Check(const pcl::TrueTypeImage& image) {
  pcl::IsFontCollection(image);
  const auto directory = pcl::FindCollectionMember(image, u"@Face", true);
  if (!directory) return;
  pcl::ReadCmapKind(image, *directory);
  for (uint32_t id : {0u, 1u, 3u, 36u, 1000u}) {
    const auto glyph = pcl::LocateGlyphData(image, *directory, id);
    if (!glyph) continue;
    const BYTE* bytes = image.At(glyph->offset, glyph->length);
    if (bytes == nullptr) std::abort();
    pcl::CompositeGlyphComponents(bytes, glyph->length);
  }
  for (auto rule : {pcl::PaddingRule::capAlways, pcl::PaddingRule::capInCollection}) {
    const auto kept = pcl::BuildKeptTables(image, *directory, rule);
    if (!kept) continue;
    for (const auto& table : kept->tables)
      if (table.paddedLength < table.length || image.At(table.fileOffset, table.paddedLength) == nullptr) std::abort();
    if (pcl::KeptTableDirectory(*kept).size() != kept->DirectorySize()) std::abort();
  }
  CheckWatermark(image, *directory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copies of exactly the given size, so that a read beyond them is caught.
  const std::vector<BYTE> bytes(data, data + size);
  Check(pcl::WholeFontImage(bytes.data(), bytes.size()));
  Check(pcl::FaceDirectoryImage(bytes.data(), bytes.size()));
  pcl::SymbolSetValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return 0;
}
