// The resident rows of kodoxl: faces with their PCL XL names, then the Japanese faces.
#include "kodoxl/xl_resident_fonts.h"

#include <algorithm>

namespace kodoxl {

// Lists the printer's resident faces and finds a face's row by name, the row number being what
// callers get back. The order matters: rows from kXlFirstJapaneseRow on are the Japanese faces,
// which alone fill the last two fields, and each lookup searches just its own side of that border.
// The second field is padded with spaces to sixteen characters, with any style letters at the
// right end, so its spaces must be kept. A new row shifts the numbers of those after it, so it has
// to go on the proper side, with the two constants adjusted to match.
const XlResidentRow kXlResidentFontRows[kXlResidentRows] = {
    {"Coronet", "Coronet         ", nullptr, nullptr},
    {"Antique Olive", "AntiqOlive      ", nullptr, nullptr},
    {"Albertus Extra Bold", "Albertus      Xb", nullptr, nullptr},
    {"Albertus Medium", "Albertus      Md", nullptr, nullptr},
    {"Antique Olive Bold", "AntiqOlive    Bd", nullptr, nullptr},
    {"Antique Olive Italic", "AntiqOlive    It", nullptr, nullptr},
    {"Arial", "Arial           ", nullptr, nullptr},
    {"Arial Bold", "Arial         Bd", nullptr, nullptr},
    {"Arial Bold Italic", "Arial       BdIt", nullptr, nullptr},
    {"Arial Italic", "Arial         It", nullptr, nullptr},
    {"AvantGarde-Book", "ITCAvantGard  Bk", nullptr, nullptr},
    {"AvantGarde-BookOblique", "ITCAvantGardBkOb", nullptr, nullptr},
    {"AvantGarde-Demi", "ITCAvantGard  Db", nullptr, nullptr},
    {"AvantGarde-DemiOblique", "ITCAvantGardDbOb", nullptr, nullptr},
    {"Bookman-Demi", "ITCBookman    Db", nullptr, nullptr},
    {"Bookman-DemiItalic", "ITCBookman  DbIt", nullptr, nullptr},
    {"Bookman-Light", "ITCBookman    Lt", nullptr, nullptr},
    {"Bookman-LightItalic", "ITCBookman  LtIt", nullptr, nullptr},
    {"CG Omega", "CG Omega        ", nullptr, nullptr},
    {"CG Omega Bold", "CG Omega      Bd", nullptr, nullptr},
    {"CG Omega Bold Italic", "CG Omega    BdIt", nullptr, nullptr},
    {"CG Omega Italic", "CG Omega      It", nullptr, nullptr},
    {"CG Times", "CG Times        ", nullptr, nullptr},
    {"CG Times Bold", "CG Times      Bd", nullptr, nullptr},
    {"CG Times Bold Italic", "CG Times    BdIt", nullptr, nullptr},
    {"CG Times Italic", "CG Times      It", nullptr, nullptr},
    {"Clarendon Condensed Bold", "Clarendon   CdBd", nullptr, nullptr},
    {"Courier", "Courier         ", nullptr, nullptr},
    {"Courier Bold", "Courier       Bd", nullptr, nullptr},
    {"Courier Bold Italic", "Courier     BdIt", nullptr, nullptr},
    {"Courier Italic", "Courier       It", nullptr, nullptr},
    {"Courier-Bold", "CourierPS     Bd", nullptr, nullptr},
    {"Courier-BoldOblique", "CourierPS   BdOb", nullptr, nullptr},
    {"Courier-Oblique", "CourierPS     Ob", nullptr, nullptr},
    {"Garamond Antiqua", "Garamond Antiqua", nullptr, nullptr},
    {"Garamond Halbfett", "Garamond     Hlb", nullptr, nullptr},
    {"Garamond Kursiv", "Garamond    Krsv", nullptr, nullptr},
    {"Garamond Kursiv Halbfett", "Garamond KrsvHlb", nullptr, nullptr},
    {"Helvetica", "Helvetica       ", nullptr, nullptr},
    {"Helvetica-Bold", "Helvetica     Bd", nullptr, nullptr},
    {"Helvetica-BoldOblique", "Helvetica   BdOb", nullptr, nullptr},
    {"Helvetica-Narrow", "Helvetica     Nr", nullptr, nullptr},
    {"Helvetica-Narrow-Bold", "Helvetica   NrBd", nullptr, nullptr},
    {"Helvetica-Narrow-BoldOblique", "Helvetica NrBdOb", nullptr, nullptr},
    {"Helvetica-Narrow-Oblique", "Helvetica   NrOb", nullptr, nullptr},
    {"Helvetica-Oblique", "Helvetica     Ob", nullptr, nullptr},
    {"Letter Gothic", "LetterGothic    ", nullptr, nullptr},
    {"Letter Gothic Bold", "LetterGothic  Bd", nullptr, nullptr},
    {"Letter Gothic Italic", "LetterGothic  It", nullptr, nullptr},
    {"Marigold", "Marigold        ", nullptr, nullptr},
    {"NewCenturySchlbk-Bold", "NwCentSchlbk  Bd", nullptr, nullptr},
    {"NewCenturySchlbk-BoldItalic", "NwCentSchlbkBdIt", nullptr, nullptr},
    {"NewCenturySchlbk-Italic", "NwCentSchlbk  It", nullptr, nullptr},
    {"NewCenturySchlbk-Roman", "NwCentSchlbk Rmn", nullptr, nullptr},
    {"Palatino-Bold", "Palatino      Bd", nullptr, nullptr},
    {"Palatino-BoldItalic", "Palatino    BdIt", nullptr, nullptr},
    {"Palatino-Italic", "Palatino      It", nullptr, nullptr},
    {"Palatino-Roman", "Palatino     Rmn", nullptr, nullptr},
    {"Symbol", "Symbol          ", nullptr, nullptr},
    {"Times New Roman", "TimesNewRmn     ", nullptr, nullptr},
    {"Times New Roman Bold", "TimesNewRmn   Bd", nullptr, nullptr},
    {"Times New Roman Bold Italic", "TimesNewRmn BdIt", nullptr, nullptr},
    {"Times New Roman Italic", "TimesNewRmn   It", nullptr, nullptr},
    {"Times-Bold", "Times         Bd", nullptr, nullptr},
    {"Times-BoldItalic", "Times       BdIt", nullptr, nullptr},
    {"Times-Italic", "Times         It", nullptr, nullptr},
    {"Times-Roman", "Times        Rmn", nullptr, nullptr},
    {"Univers Bold", "Univers       Bd", nullptr, nullptr},
    {"Univers Bold Italic", "Univers     BdIt", nullptr, nullptr},
    {"Univers Condensed Bold", "Univers     CdBd", nullptr, nullptr},
    {"Univers Condensed Bold Italic", "Univers   CdBdIt", nullptr, nullptr},
    {"Univers Condensed Medium", "Univers     CdMd", nullptr, nullptr},
    {"Univers Condensed Medium Italic", "Univers   CdMdIt", nullptr, nullptr},
    {"Univers Medium", "Univers       Md", nullptr, nullptr},
    {"Univers Medium Italic", "Univers     MdIt", nullptr, nullptr},
    {"Wingdings", "Wingdings       ", nullptr, nullptr},
    {"ZapfChancery-MediumItalic", "ZapfChanceryMdIt", nullptr, nullptr},
    {"ZapfDingbats", "ZapfDingbats    ", nullptr, nullptr},
    {"MS Mincho", "MS Mincho       ", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "\x1B(19K\x1B(s1p0s0b28752T"},
    {"MS Gothic", "MS Gothic       ", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
     "\x1B(19K\x1B(s1p0s0b28825T"},
    {"MS PMincho", "MS PMincho      ", "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "\x1B(19K\x1B(s1p0s0b30800T"},
    {"MS PGothic", "MS PGothic      ", "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
     "\x1B(19K\x1B(s1p0s0b30873T"},
};

// Compares the whole name exactly, case and punctuation included, and returns the first match. The
// difference matters: "Courier Bold" and "Courier-Bold" are separate rows with separate printer
// names, "Courier       Bd" and "CourierPS     Bd".
std::optional<int> FindXlResidentRow(std::string_view faceName) {
  // Stops before the Japanese rows, so "MS Mincho" is not found here and has to be asked of
  // FindXlJapaneseRow.
  for (int row = 0; row < kXlFirstJapaneseRow; ++row)
    if (faceName == kXlResidentFontRows[row].faceName) return row;
  // Row 0 is a real face, Coronet, so a miss is an empty optional and callers must test for a
  // value, not for zero.
  return std::nullopt;
}

// Accepts either the Latin name or the code page 932 spelling of a face, and both lead to the same
// row. The spelling is compared byte by byte, so the caller must pass the name in that code page
// and not as UTF-8 or UTF-16.
std::optional<int> FindXlJapaneseRow(std::string_view faceName) {
  // Must not start earlier: the rows before this one have a null cp932Name, and comparing a
  // string_view with a null pointer is undefined. For the same reason a row added to this part
  // needs both names. The row returned counts from the start of the whole table, not from the
  // first Japanese row.
  for (int row = kXlFirstJapaneseRow; row < kXlResidentRows; ++row)
    if (faceName == kXlResidentFontRows[row].faceName || faceName == kXlResidentFontRows[row].cp932Name) return row;
  return std::nullopt;
}

}  // namespace kodoxl
