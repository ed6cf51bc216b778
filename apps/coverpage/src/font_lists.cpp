/*
 * Fills the font name and font size combo boxes and converts between the size text shown and
 * twips, twentieths of a point. Reported fonts pass through AddReportedFont, which keeps one entry
 * per face name; the sorted result goes to fonts_. The data of each name item is an index into
 * fonts_, so the two must be refilled together. Size text becomes twips in ParseTwips, where a
 * negative result means there was no usable number, and TwipsToPointsText goes the other way.
 */
#include "leafwright/font_lists.h"

#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"
#include "platformgdi/fonts.h"

namespace leafwright {

namespace {

constexpr std::uint8_t kMacCharSet = 77;
constexpr std::uint8_t kSymbolCharSet = 2;
constexpr std::uint8_t kOemCharSet = 255;
constexpr int kFixedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::uint8_t SystemCharSet(UINT ansiCodePage) {
  switch (ansiCodePage) {
    case 932:
      return 128;
    case 936:
      return 134;
    default:
      return 0;
  }
}

// A report in the system character set replaces the entry listed earlier for that face; any other
// repeat is dropped. With system set 128, a face reported first as 0 and then as 128 ends up
// listed once, with 128.
void AddReportedFont(std::vector<FontDesc>& fonts, const ReportedFont& font, std::uint8_t systemCharSet) {
  if (font.raster || font.charSet == kMacCharSet) return;
  if (systemCharSet != 0 && font.faceName.starts_with('@')) return;
  const auto listed =
      std::find_if(fonts.begin(), fonts.end(), [&](const FontDesc& desc) { return desc.faceName == font.faceName; });
  if (listed != fonts.end()) {
    if (font.charSet != systemCharSet) return;
    fonts.erase(listed);
  }
  FontDesc desc;
  desc.faceName = font.faceName;
  desc.scriptName = font.scriptName;
  desc.charSet = (font.charSet == systemCharSet || font.charSet == kSymbolCharSet || font.charSet == kOemCharSet)
                     ? font.charSet
                     : 0;
  desc.pitchAndFamily = font.pitchAndFamily;
  desc.flags = font.trueType ? kFontTrueType : 0;
  fonts.push_back(std::move(desc));
}

// Gives -1 for blank text, -2 for text that is not wholly a number and 0 for a negative number;
// "10.5" gives 210.
int ParseTwips(std::string_view text) {
  const std::string trimmed(Trimmed(text));
  if (trimmed.empty()) return -1;
  char* end = nullptr;
  const double number = std::strtod(trimmed.c_str(), &end);
  if (end == trimmed.c_str() || *end != '\0') return -2;
  if (number < 0) return 0;
  if (number * 20 > 1e9) return 1000000000;  // refused as too large, never overflowing
  return static_cast<int>(number * 20);
}

std::string TwipsToPointsText(int twips) {
  if (twips < 0) return {};
  // Counts half points, rounded, then drops an odd half: 210 twips give 21, then 20, so the text
  // is "10".
  long n = (long(twips) + 5) / 10;
  if (n % 2 != 0) --n;
  char text[32];
  std::snprintf(text, sizeof text, "%ld", n / 2);
  return text;
}

// Blank text (-1) is not refused. Accepted sizes run from 1 point (20) to 1638 points (32760).
bool SizeRefused(int twips) { return twips == -2 || (twips >= 0 && twips < 20) || twips >= 32761; }

CFontNameCombo::CFontNameCombo(QWidget* parent) : QComboBox(parent) {
  setObjectName("32821");
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(32);
}

void CFontNameCombo::FillFontList(std::uint8_t) {
  std::vector<ReportedFont> reported;
  for (const auto& face : platform::gdi::CatalogFaces())
    reported.push_back({platform::WideToAnsi(face.name), "Western", 0, 0, false, true});
  FillFontList(reported);
}

void CFontNameCombo::FillFontList(const std::vector<ReportedFont>& reported) {
  const QString shown = currentText();
  std::vector<FontDesc> fonts;
  const std::uint8_t system = SystemCharSet(platform::GetAnsiCodePage());
  for (const ReportedFont& font : reported) AddReportedFont(fonts, font, system);
  std::sort(fonts.begin(), fonts.end(), [](const FontDesc& a, const FontDesc& b) { return a.faceName < b.faceName; });
  fonts_ = std::move(fonts);
  clear();
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    addItem(QString::fromStdU16String(platform::AnsiToWide(fonts_[i].faceName)), int(i));
  const int match = findText(shown, Qt::MatchStartsWith);
  if (match >= 0)
    setCurrentIndex(match);
  else
    setEditText(shown);
}

// The pointer leads into fonts_ and lasts only until the next FillFontList.
const FontDesc* CFontNameCombo::DescOf(const QString& text) const {
  const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return nullptr;
  return &fonts_[std::size_t(itemData(index).toInt())];
}

// A charSet of 1 accepts an entry of any character set. If no entry fits, the face name alone is
// tried without regard to case; failing that, no item is current, and the name shows only while
// the box is editable.
void CFontNameCombo::SelectFont(const std::string& face, std::uint8_t charSet) {
  for (int i = 0; i < count(); ++i) {
    const FontDesc& desc = fonts_[std::size_t(itemData(i).toInt())];
    if (desc.faceName == face && (charSet == 1 || desc.charSet == charSet)) return setCurrentIndex(i);
  }
  const QString text = QString::fromStdU16String(platform::AnsiToWide(face));
  const int index = findText(text, Qt::MatchFixedString);
  if (index >= 0) return setCurrentIndex(index);
  setCurrentIndex(-1);
  setEditText(text);
}

CFontSizeCombo::CFontSizeCombo(QWidget* parent) : QComboBox(parent) {
  setObjectName("32822");
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(4);
}

void CFontSizeCombo::FillSizes(const std::string& face) {
  const QString shown = currentText();
  clear();
  if (face.empty()) return;
  for (int size : kFixedSizes) addItem(QString::number(size));
  setEditText(shown);
}

int CFontSizeCombo::Twips() const { return ParseTwips(currentText().toStdString()); }

void CFontSizeCombo::ShowTwips(int twips) {
  // Text that already means this size stays as typed: "10.5" is 210 twips and would otherwise turn
  // into "10".
  if (Twips() != twips) {
    const QString text = QString::fromStdString(TwipsToPointsText(twips));
    const int index = findText(text, Qt::MatchExactly);
    if (index >= 0)
      setCurrentIndex(index);
    else
      setEditText(text);
  }
  lastTwips_ = twips;
}

}  // namespace leafwright
