/*
 * Carries out a parsed script on a printer device context, command by command, and prints PDF
 * pages in bands of rows. Runner gathers the queue and the DEVMODE until a command first needs the
 * DC, which then stays open for the rest of the script, and keeps count of documents and pages so
 * that a script printing nothing fails. For a PDF, PrintPdf runs the document, DrawPdfPage fits
 * each page to the printable area, and DrawPdfBands renders and places the rows; a script's pdf
 * command goes straight to DrawPdfBands.
 */
#include "gdiprint/run.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/text.h"

namespace gdiprint {

namespace {

using namespace platform::gdi;

// DEVMODE fields a script sets.
constexpr DWORD kDmOrientation = 0x1, kDmPaperSize = 0x2, kDmCopies = 0x100, kDmPrintQuality = 0x400;

class Runner {
 public:
  explicit Runner(const RunOptions& options) : options_(options), queue_(options.queue) {}

  void Run(const Command& c) {
    // Set before anything can fail, since Fail reports this line.
    line_ = c.line;
    const std::string& v = c.verb;
    // Verbs with a fixed form index their words without checking the count, so a command must
    // arrive with as many as its verb uses.
    const auto& a = c.args;
    if (v == "queue") {
      // Any command that needs the DC opens it, so even a pen set before this line makes it too
      // late.
      if (dc_) Fail("the queue is chosen before the first document");
      queue_ = platform::Utf8ToWide(a[0]);
    } else if (v == "devmode") {
      if (dc_) Fail("devmode comes before the first document");
      Fields(a, devmode_);
    } else if (v == "document") {
      Dc().StartDoc(platform::Utf8ToWide(a[0]));
      document_ = a[0];
      pages_ = 0;
    } else if (v == "page") {
      Dc().StartPage();
      ++pages_;
    } else if (v == "endpage") {
      Dc().EndPage();
    } else if (v == "enddoc") {
      // A document of no pages prints nothing: the DC ends it as aborted when it goes.
      if (document_ && pages_ == 0) Fail("document \"" + *document_ + "\" has no pages: nothing was printed");
      Dc().EndDoc();
      document_.reset();
      ++ended_;
    } else if (v == "abort") {
      Dc().AbortDoc();
      document_.reset();
      // An aborted document counts as ended, so a script that aborts on purpose does not fail at
      // its end.
      ++ended_;
    } else if (v == "reset") {
      // The fields set earlier stay, so a reset that names only the orientation passes on the
      // paper and copies given before.
      Fields(a, devmode_);
      Dc().Reset(devmode_);
    } else if (v == "mapmode") {
      Mapping(a);
    } else if (v == "origin") {
      if (a[0] == "window")
        Dc().SetWindowOrg(Int(a[1]), Int(a[2]));
      else if (a[0] == "viewport")
        Dc().SetViewportOrg(Int(a[1]), Int(a[2]));
      else
        Fail("origin is of the window or the viewport");
    } else if (v == "transform") {
      Dc().SetWorldTransform({Real(a[0]), Real(a[1]), Real(a[2]), Real(a[3]), Real(a[4]), Real(a[5])});
    } else if (v == "pen") {
      const ULONG style = a[0] == "solid" ? PS_SOLID : a[0] == "dash" ? PS_DASH : a[0] == "null" ? PS_NULL : 99;
      if (style == 99) Fail("a pen is solid, dash or null");
      Dc().SelectPen({style, double(Int(a[1], 0, 10000)), Color(a[2])});
    } else if (v == "brush") {
      SelectBrush(a);
    } else if (v == "rop2") {
      Dc().SetRop2(Int(a[0], 1, 16));
    } else if (v == "bkmode") {
      // The choices stand in the order of GDI's values, TRANSPARENT 1 and OPAQUE 2, so the index
      // plus one is the mode.
      Dc().SetBkMode(Choice(a[0], {"transparent", "opaque"}) + 1);
    } else if (v == "textcolor") {
      Dc().SetTextColor(Color(a[0]));
    } else if (v == "bkcolor") {
      Dc().SetBkColor(Color(a[0]));
    } else if (v == "fillmode") {
      // ALTERNATE is 1 and WINDING 2, so the order of the words matters here too.
      Dc().SetPolyFillMode(Choice(a[0], {"alternate", "winding"}) + 1);
    } else if (v == "stretchmode") {
      Dc().SetStretchMode(Int(a[0], 1, 4));
    } else if (v == "clip") {
      if (a.size() == 1 && a[0] == "none")
        Dc().SetClipRects({});
      else if (a.size() == 4)
        Dc().SetClipRects({{Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3])}});
      else
        Fail("clip takes L T R B or none");
    } else if (v == "rect") {
      Dc().Rectangle(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
    } else if (v == "ellipse") {
      Dc().Ellipse(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
    } else if (v == "fillrect") {
      // The script gives corners and PatBlt takes a size: 10 20 110 50 becomes 100 by 30 at (10,
      // 20).
      Dc().PatBlt(Int(a[0]), Int(a[1]), Int(a[2]) - Int(a[0]), Int(a[3]) - Int(a[1]), ROP3_PATCOPY);
    } else if (v == "patblt") {
      // The operation is written as its one byte in hexadecimal: F0 is the pattern copy that
      // fillrect uses.
      Dc().PatBlt(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), BYTE(Hex(a[4], 0xFF)));
    } else if (v == "moveto") {
      Dc().MoveTo(Int(a[0]), Int(a[1]));
    } else if (v == "lineto") {
      Dc().LineTo(Int(a[0]), Int(a[1]));
    } else if (v == "polygon") {
      std::vector<PointD> points;
      // The numbers after the mode are taken in pairs: "both 0 0 10 0 10 5" gives three points.
      for (std::size_t i = 1; i + 1 < a.size(); i += 2) points.push_back({Real(a[i]), Real(a[i + 1])});
      const int mode = Choice(a[0], {"fill", "stroke", "both"});
      // Only "stroke" (1) leaves out the filling and only "fill" (0) the outline; "both" (2) has
      // the two.
      Dc().Polygon(points, mode != 1, mode != 0);
    } else if (v == "font") {
      SelectFont(a);
    } else if (v == "text") {
      const std::u16string text = platform::Utf8ToWide(a[2]);
      std::vector<INT> dx;
      for (std::size_t i = 3; i < a.size(); ++i) dx.push_back(INT(Int(a[i], -100000, 100000)));
      // The count is of UTF-16 units, so a character outside the basic plane takes two advances.
      if (!dx.empty() && dx.size() != text.size()) Fail("text takes one advance a character or none");
      Dc().TextOut(Int(a[0]), Int(a[1]), 0, nullptr, text.c_str(), UINT(text.size()), dx.empty() ? nullptr : dx.data());
    } else if (v == "image") {
      const LONG x = Int(a[0]), y = Int(a[1]);
      if (a.size() == 6 && a[5] != "mono") Fail("an image is drawn as it is or \"mono\"");
      // An absolute path in the script replaces the folder instead of being added to it.
      auto picture = LoadPicture(options_.folder / a[4]);
      if (a.size() == 6) picture = MonoPicture(*picture);
      // The size is turned into a right and bottom edge. It is at least 1 each way, so the target
      // is neither empty nor mirrored.
      Dc().StretchDIBits({x, y, x + Int(a[2], 1), y + Int(a[3], 1)}, {0, 0, picture->width, picture->height}, picture,
                         ROP3_SRCCOPY);
    } else if (v == "pdf") {
      // The file is opened for this command alone, so its renderers and glyphs are not shared with
      // the next pdf command.
      const PdfFile pdf(options_.folder / a[0]);
      // The page count is the upper limit, so a page past the end fails with the range in its
      // message. Scripts count pages from 1, PdfFile from 0.
      const int page = Int(a[1], 1, pdf.Pages()) - 1;
      const LONG x = Int(a[2]), y = Int(a[3]);
      DrawPdfBands(Dc(), pdf, page, {x, y, x + Int(a[4], 1), y + Int(a[5], 1)});
    }
  }

  // The script's end: a document still open, or no document at all, is a script that printed
  // nothing (the DC ends an open document as aborted when it goes).
  void End(int lastLine) {
    line_ = lastLine;
    if (document_) Fail("the script ends inside document \"" + *document_ + "\" (no enddoc): nothing was printed");
    if (ended_ == 0) Fail("the script prints no document (no document ... enddoc)");
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(line_, message); }

  // Opens the DC at its first use, so that the queue and devmode commands can come before it. The
  // DEVMODE is passed only once a field is set in it.
  PrinterDc& Dc() {
    if (!dc_) {
      if (queue_.empty()) Fail("no queue is named");
      dc_.emplace(queue_, devmode_.dmFields != 0 ? &devmode_ : nullptr, false,
                  options_.clock ? *options_.clock : platform::SystemClock());
    }
    return *dc_;
  }

  // The whole word must be the number: "12pt" fails at the p, and "+5" fails because from_chars
  // takes no plus sign. The default limits also keep sums such as x plus a width, at most 2000000,
  // well inside a LONG.
  LONG Int(const std::string& word, LONG least = -1000000, LONG most = 1000000) const {
    LONG value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < least || value > most)
      Fail("\"" + word + "\" is not a number from " + std::to_string(least) + " to " + std::to_string(most));
    return value;
  }

  FLOATL Real(const std::string& word) const {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "nan", which fails both comparisons; written as value < -1e6 || value
    // > 1e6, the test would let it through.
    if (error != std::errc() || end != word.data() + word.size() || !(value >= -1e6 && value <= 1e6))
      Fail("\"" + word + "\" is not a number");
    return FLOATL(value);
  }

  // Takes bare digits: "0xF0" is refused, since reading stops after the 0.
  ULONG Hex(const std::string& word, ULONG most) const {
    ULONG value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || value > most)
      Fail("\"" + word + "\" is not a hexadecimal number up to " + std::to_string(most));
    return value;
  }

  // RRGGBB as written on the web, to 0x00BBGGRR.
  COLORREF Color(const std::string& word) const {
    // The length is checked apart from the digits, as Hex would read "FF" as 0000FF, a blue.
    if (word.size() != 6) Fail("a colour is written RRGGBB");
    const ULONG rgb = Hex(word, 0xFFFFFF);
    // Red and blue change places and green stays: FF8000 becomes 0x0080FF.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
  }

  // Gives the word's position in the list, which callers use as a number, so the order of their
  // lists is part of the meaning.
  int Choice(const std::string& word, const std::vector<std::string>& choices) const {
    const auto found = std::find(choices.begin(), choices.end(), word);
    if (found == choices.end()) Fail("\"" + word + "\" is not one of the choices");
    return int(found - choices.begin());
  }

  void Fields(const std::vector<std::string>& words, DEVMODEW& dm) const {
    // A size of 0 marks a DEVMODE not yet begun, so later commands add to the fields already
    // there.
    if (dm.dmSize == 0) {
      dm.dmSize = sizeof dm;
      // The name is cut one short of the array, and the zero left in the last place ends it.
      std::copy_n(queue_.begin(), std::min<std::size_t>(queue_.size(), CCHDEVICENAME - 1), dm.dmDeviceName);
    }
    for (const std::string& word : words) {
      const auto eq = word.find('=');
      if (eq == std::string::npos) Fail("\"" + word + "\" is not KEY=VALUE");
      const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
      if (key == "orientation") {
        dm.dmOrientation = SHORT(Int(value, 1, 2));
        // Each value needs its bit in dmFields, as a driver goes by the bits to tell which members
        // are set.
        dm.dmFields |= kDmOrientation;
      } else if (key == "copies") {
        dm.dmCopies = SHORT(Int(value, 1, 999));
        dm.dmFields |= kDmCopies;
      } else if (key == "quality") {
        dm.dmPrintQuality = SHORT(Int(value, 1, 4800));
        dm.dmFields |= kDmPrintQuality;
      } else if (key == "paper") {
        dm.dmPaperSize = SHORT(Int(value, 1, 32767));
        dm.dmFields |= kDmPaperSize;
      } else {
        Fail("unknown DEVMODE field \"" + key + "\"");
      }
    }
  }

  void Mapping(const std::vector<std::string>& a) {
    if (a[0] == "text" && a.size() == 1) {
      Dc().SetMapMode(MM_TEXT);
    } else if (a[0] == "anisotropic" && a.size() == 5) {
      // The mode comes first because GDI ignores extents while the mode is MM_TEXT. A window
      // extent of 100 on a viewport extent of 600 makes a logical unit six device units.
      Dc().SetMapMode(MM_ANISOTROPIC);
      Dc().SetWindowExt(Int(a[1]), Int(a[2]));
      Dc().SetViewportExt(Int(a[3]), Int(a[4]));
    } else {
      Fail("mapmode is text, or anisotropic with window and viewport extents");
    }
  }

  void SelectBrush(const std::vector<std::string>& a) {
    if (a[0] == "null" && a.size() == 1)
      Dc().SelectBrush({LogBrush::Kind::kNull, 0, 0});
    else if (a[0] == "solid" && a.size() == 2)
      Dc().SelectBrush({LogBrush::Kind::kSolid, Color(a[1]), 0});
    else if (a[0] == "hatch" && a.size() == 3)
      Dc().SelectBrush({LogBrush::Kind::kHatch, Color(a[2]), ULONG(Int(a[1], 0, 5))});
    else if (a[0] == "pattern" && a.size() == 2)
      Dc().SelectBrush({LogBrush::Kind::kPattern, 0, 0, LoadPicture(options_.folder / a[1])});
    else
      Fail("a brush is null, solid RRGGBB, hatch N RRGGBB or pattern FILE");
  }

  void SelectFont(const std::vector<std::string>& a) {
    // Begun from zeros for each font command, so bold or italic does not carry over from the font
    // before.
    LOGFONTW lf{};
    const std::u16string face = platform::Utf8ToWide(a[0]);
    // The array holds 32 units, and the last must stay zero to end the name.
    if (face.size() >= std::size(lf.lfFaceName)) Fail("a face name has at most 31 characters");
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    lf.lfHeight = Int(a[1], -10000, 10000);
    lf.lfWeight = 400;
    for (std::size_t i = 2; i < a.size(); ++i) {
      switch (Choice(a[i], {"bold", "italic", "underline", "strikeout"})) {
        case 0:
          lf.lfWeight = 700;
          break;
        case 1:
          lf.lfItalic = 1;
          break;
        case 2:
          lf.lfUnderline = 1;
          break;
        default:
          lf.lfStrikeOut = 1;
      }
    }
    Dc().SelectFont(lf);
  }

  // Held by reference: the options must outlive the runner, as they do within RunScript.
  const RunOptions& options_;
  std::u16string queue_;
  DEVMODEW devmode_{};
  std::optional<PrinterDc> dc_;
  int line_ = 0;
  std::optional<std::string> document_;  // the open document
  int pages_ = 0;                        // pages of the open document
  int ended_ = 0;                        // documents ended with enddoc or abort
};

}  // namespace

void RunScript(const Script& script, const RunOptions& options) {
  Runner runner(options);
  for (const Command& command : script) {
    try {
      runner.Run(command);
    } catch (const ScriptError&) {
      // This error has its line already and passes unchanged; the handler below adds the command's
      // line to errors of the DC, pictures and PDF files.
      throw;
    } catch (const std::exception& error) {
      throw ScriptError(command.line, error.what());
    }
  }
  runner.End(script.empty() ? 0 : script.back().line);
}

// Renders page index, counted from 0, and stretches it over target, whose right and bottom edges
// are exclusive. One band is held at a time, so memory does not grow with the page.
void DrawPdfBands(PrinterDc& dc, const PdfFile& pdf, int index, const RECTL& target) {
  // The horizontal resolution serves both directions. DrawPdfPage sizes the page with the same
  // value, so the two must change together.
  const double dpi = dc.DeviceCaps(LOGPIXELSX);
  const PageSize size = pdf.Size(index, dpi);
  const LONG bandRows = BandRows(size);
  // In 64 bits because it is multiplied by a row number: a height of 1000000 times row 7000 is
  // beyond 32 bits.
  const std::int64_t targetHeight = std::int64_t(target.bottom) - target.top;
  for (LONG top = 0; top < size.height; top += bandRows) {
    const LONG rows = std::min(bandRows, size.height - top);
    // The band's share of the target, so that the bands meet without gap or overlap.
    const LONG from = LONG(target.top + targetHeight * top / size.height);
    // The same formula gives this band's end and the next one's start. A page of 1000 rows in
    // bands of 300 on a target 500 high ends its bands at 150, 300, 450 and 500.
    const LONG to = LONG(target.top + targetHeight * (top + rows) / size.height);
    if (to == from) continue;  // scaled below a row
    const auto band = pdf.RenderBand(index, dpi, top, rows);
    dc.StretchDIBits({target.left, from, target.right, to}, {0, 0, band->width, band->height}, band, ROP3_SRCCOPY);
  }
}

void DrawPdfPage(PrinterDc& dc, const PdfFile& pdf, int index) {
  const PageSize size = pdf.Size(index, dc.DeviceCaps(LOGPIXELSX));
  // The 1.0 keeps a small page at its own size, and a larger one shrinks by the tighter side: 5000
  // x 6000 on 4000 x 5400 gives 0.8 and 0.9, so it is drawn at 4000 x 4800.
  const double fit =
      std::min({1.0, double(dc.DeviceCaps(HORZRES)) / size.width, double(dc.DeviceCaps(VERTRES)) / size.height});
  // Rounding down could bring a very thin page to 0, so each side keeps at least one pixel.
  const LONG cx = std::max<LONG>(1, LONG(size.width * fit)), cy = std::max<LONG>(1, LONG(size.height * fit));
  DrawPdfBands(dc, pdf, index, {0, 0, cx, cy});
}

std::string PrintPdf(PrinterDc& dc, const std::filesystem::path& file) {
  // Opened before StartDoc, so that a file that cannot be read starts no document on the queue.
  const PdfFile pdf(file);
  dc.StartDoc(platform::Utf8ToWide(file.filename().string()));
  try {
    for (int page = 0; page < pdf.Pages(); ++page) {
      dc.StartPage();
      DrawPdfPage(dc, pdf, page);
      dc.EndPage();
    }
  } catch (...) {
    try {
      // A page that fails takes the whole document with it, rather than leaving a shortened one to
      // print.
      dc.AbortDoc();
    } catch (const DcError&) {
      // The document has ended already (a cancelled job); the first failure is the one to tell.
    }
    throw;
  }
  // Outside the try block, so a failure here goes to the caller without an AbortDoc.
  dc.EndDoc();
  // Asked for after the last page, since rendering adds complaints too. When a page fails, this
  // list is not returned and only the exception tells of it.
  return pdf.Complaints();
}

// These settings hold for the whole process. Without them glibc may map each large band buffer
// afresh and give it back when freed, so that its pages are faulted in again for the next band.
void KeepBandBuffersForReuse() {
  // Blocks up to 32 MiB (a 24-bit band and its copies) from the heap, and up to 128 MiB of freed
  // heap kept rather than trimmed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Setting either threshold also stops glibc from adjusting them by itself as blocks are freed.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace gdiprint
