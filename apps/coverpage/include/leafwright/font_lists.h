#pragma once

// The font name and size lists of the font bar and the Font page: point sizes held in twips, the
// listed fonts with this editor's character set rules, and the character format record the font
// bar exchanges with the view.
#include <QComboBox>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace leafwright {

// One listed font.
struct FontDesc {
  std::string faceName;
  std::string scriptName;
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
  std::uint32_t flags = 0;  // kFontTrueType
};
inline constexpr std::uint32_t kFontTrueType = 0x200;

// A font as the enumeration reports it.
struct ReportedFont {
  std::string faceName;
  std::string scriptName;
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
  bool raster = false;
  bool trueType = true;
};

// The system character set of an ANSI code page: 128 for 932, 134 for 936, else 0.
std::uint8_t SystemCharSet(UINT ansiCodePage);

// Adds a reported font to the list being filled: raster fonts, character set 77 and (on a
// double-byte system) vertical "@" faces are left out; a face listed already is replaced only by
// its entry in the system character set; a character set other than the system's, 2 or 255 is
// kept as 0.
void AddReportedFont(std::vector<FontDesc>& fonts, const ReportedFont& font, std::uint8_t systemCharSet);

// The twips of a size text: -1 when empty (blanks and tabs around it do not count), -2 when
// anything but a number is there, else twenty times the number cut to an integer (0 when negative).
int ParseTwips(std::string_view text);
// The whole points of a size in twips ("%ld"); empty for a negative size.
std::string TwipsToPointsText(int twips);
// Whether a parsed size is refused (not a number, or outside 1 to 1638 points).
bool SizeRefused(int twips);

// The character format record of the rich edit interface, narrow form.
#pragma pack(push, 4)
struct CHARFORMATA {
  UINT cbSize = sizeof(CHARFORMATA);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  DWORD crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(CHARFORMATA) == 60);
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
// The font bar's notification codes.
inline constexpr int kFontBarSetFormat = 0x1000;
inline constexpr int kFontBarGetFormat = 0x1001;

// The installed fonts' names, each with its FontDesc.
class CFontNameCombo : public QComboBox {
 public:
  explicit CFontNameCombo(QWidget* parent = nullptr);
  // Rebuilds the list from the font catalog, keeping the text shown.
  void FillFontList(std::uint8_t charSet);
  // Rebuilds the list from reported fonts.
  void FillFontList(const std::vector<ReportedFont>& reported);
  // Selects the face (in the character set; 1 matches any), else the item of that name, else
  // shows the face as typed.
  void SelectFont(const std::string& face, std::uint8_t charSet);
  // The descriptor of the item whose text is exactly `text`.
  const FontDesc* DescOf(const QString& text) const;

 private:
  std::vector<FontDesc> fonts_;
};

// Point sizes; the text is what the user chose or typed.
class CFontSizeCombo : public QComboBox {
 public:
  explicit CFontSizeCombo(QWidget* parent = nullptr);
  // The fixed sizes of a scalable face; empty for no face.
  void FillSizes(const std::string& face);
  // Shows a size in twips unless the text already gives it.
  void ShowTwips(int twips);
  int Twips() const;

 private:
  int lastTwips_ = -1;
};

}  // namespace leafwright
