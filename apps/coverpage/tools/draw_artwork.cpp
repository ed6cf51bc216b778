// Draws the editor's artwork into a folder: the menu and toolbar pictures (bitmap 149 with its
// toolbar resource), the font list glyphs (bitmap 142) and the preview buttons (bitmaps 161 to
// 167). Run by hand after a change of the drawings:
//   leafwright_artwork apps/coverpage/res
// Every picture is drawn without antialiasing in the standard button colours only, so the
// colour mapping and the mask colour find them, and a rerun writes the same bytes.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Strip also fills the background with this colour, so a shape drawn in it looks like a hole
// through to the button face.
const QColor kFace(0xC0, 0xC0, 0xC0);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 0x80);
const QColor kMaroon(0x80, 0, 0);
const QColor kYellow(0xFF, 0xFF, 0);

using Drawing = std::function<void(QPainter&)>;

// drawRect with a one pixel pen covers one column and row more than its size, so the outline takes
// w - 1 and h - 1 to stay on the filled area. It also fills with the current brush, so callers
// must have none set or the white is painted over.
void Page(QPainter& p, int x, int y, int w, int h) {
  p.fillRect(x, y, w, h, kWhite);
  p.setPen(kBlack);
  p.drawRect(x, y, w - 1, h - 1);
}

// The circle spans 9 pixels with its centre at (x + 4, y + 4), where callers put their plus or
// minus strokes. Two diagonals side by side make the handle two pixels thick. The brush is cleared
// at the end so that later rectangles stay hollow.
void Glass(QPainter& p, int x, int y) {
  p.setPen(kBlack);
  p.setBrush(kWhite);
  p.drawEllipse(x, y, 8, 8);
  p.setBrush(Qt::NoBrush);
  p.drawLine(x + 7, y + 7, x + 10, y + 10);
  p.drawLine(x + 8, y + 7, x + 11, y + 10);
}

// Leaves its font and the black pen set on the painter, and some pictures go on drawing with them.
// The size is in pixels, so the screen's resolution does not change it. Qt substitutes another
// family when this one is not installed, and the pictures then come out different.
void Letter(QPainter& p, const char* text, bool bold, bool italic) {
  QFont font;
  font.setFamily("DejaVu Sans");
  font.setPixelSize(12);
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(kBlack);
  // The text box takes rows 0 to 12 of a 15 row picture, leaving room for an underline below.
  p.drawText(QRect(0, 0, 16, 13), Qt::AlignCenter, text);
}

// The triangle is 9 wide and 5 high with its tip at column x + 4; y is its top row in both
// directions.
void Arrow(QPainter& p, int x, int y, bool up) {
  p.setPen(kNavy);
  p.setBrush(kNavy);
  p.drawPolygon(up ? QPolygon({QPoint(x, y + 4), QPoint(x + 4, y), QPoint(x + 8, y + 4)})
                   : QPolygon({QPoint(x, y), QPoint(x + 4, y + 4), QPoint(x + 8, y)}));
  p.setBrush(Qt::NoBrush);
}

// A page turn: a triangle pointing left (back) or right.
void Pointer(QPainter& p, bool back) {
  p.setPen(kBlack);
  p.setBrush(kBlack);
  p.drawPolygon(back ? QPolygon({QPoint(11, 2), QPoint(5, 7), QPoint(11, 12)})
                     : QPolygon({QPoint(5, 2), QPoint(11, 7), QPoint(5, 12)}));
  p.setBrush(Qt::NoBrush);
}

// The lower right square is painted second and covers the other in both variants; frontOnTop only
// decides which of the two is navy. The outlines follow both fills, so the covered corner stays
// visible as a line. Without whole, a small black mark is added at the top right.
void Stack(QPainter& p, bool frontOnTop, bool whole) {
  p.fillRect(1, 1, 8, 7, frontOnTop ? kShadow : kNavy);
  p.fillRect(6, 6, 8, 7, frontOnTop ? kNavy : kShadow);
  p.setPen(kBlack);
  p.drawRect(1, 1, 7, 6);
  p.drawRect(6, 6, 7, 6);
  if (!whole) p.fillRect(10, 2, 4, 2, kBlack);
}

// The position is a column for a vertical bar and a row for a horizontal one.
void AlignBar(QPainter& p, bool vertical, int at) {
  p.setPen(kBlack);
  if (vertical)
    p.drawLine(at, 1, at, 13);
  else
    p.drawLine(1, at, 14, at);
}

void TextLines(QPainter& p, int align) {
  p.setPen(kBlack);
  const int widths[] = {12, 8, 12, 6};
  for (int i = 0; i < 4; ++i) {
    const int w = widths[i];
    const int x = align == 0 ? 2 : align == 1 ? 2 + (12 - w) / 2 : 14 - w;
    p.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
  }
}

// The pictures of toolbar 149 in button order, each with its command.
const std::vector<std::pair<unsigned, Drawing>>& MenuPictures() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. An entry's position sets both its place in the strip and its place in the toolbar
  // resource, so inserting one shifts those after it in both.
  static const std::vector<std::pair<unsigned, Drawing>> pictures = {
      {57600, [](QPainter& p) { Page(p, 3, 1, 10, 13); }},
      {57601,
       [](QPainter& p) {
         p.fillRect(1, 4, 13, 9, kYellow);
         p.setPen(kBlack);
         p.drawRect(1, 4, 12, 8);
         p.drawLine(1, 3, 5, 3);
       }},
      {57603,
       [](QPainter& p) {
         p.fillRect(2, 1, 12, 13, kNavy);
         p.fillRect(4, 2, 8, 5, kWhite);
         p.fillRect(5, 10, 6, 4, kFace);
       }},
      {57635,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.drawLine(4, 1, 9, 9);
         p.drawLine(11, 1, 6, 9);
         p.drawEllipse(2, 9, 4, 4);
         p.drawEllipse(9, 9, 4, 4);
       }},
      {57634,
       [](QPainter& p) {
         Page(p, 1, 1, 8, 10);
         // Page fills its area with white, so the sheet drawn later hides part of the earlier one
         // and appears in front.
         Page(p, 6, 4, 8, 10);
       }},
      {57637,
       [](QPainter& p) {
         p.fillRect(2, 2, 10, 12, kMaroon);
         p.fillRect(5, 1, 4, 3, kShadow);
         Page(p, 7, 6, 8, 8);
       }},
      {57643,
       [](QPainter& p) {
         p.setPen(kNavy);
         // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
         // this is the upper half. The arrowhead below sits on its left end.
         p.drawArc(3, 3, 10, 9, 0, 180 * 16);
         p.setBrush(kNavy);
         p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(6, 7), QPoint(3, 10)}));
       }},
      {57607,
       [](QPainter& p) {
         Page(p, 4, 1, 8, 6);
         // Painted after the page so that it covers the sheet's bottom row and the paper seems to
         // stick out of the body.
         p.fillRect(1, 6, 14, 6, kShadow);
         p.setPen(kBlack);
         p.drawRect(1, 6, 13, 5);
         p.fillRect(11, 8, 2, 1, kYellow);
       }},
      {32773,
       [](QPainter& p) {
         Page(p, 1, 1, 10, 13);
         Glass(p, 4, 3);
       }},
      {32774,
       [](QPainter& p) {
         p.setPen(kShadow);
         // Runs for 1, 5, 9 and 13, so the last line falls on the far border and closes the grid.
         for (int i = 1; i < 15; i += 4) {
           p.drawLine(i, 1, i, 13);
           p.drawLine(1, i, 13, i);
         }
       }},
      {32778,
       [](QPainter& p) {
         Glass(p, 1, 1);
         p.setPen(kBlack);
         p.drawLine(3, 5, 7, 5);
         p.drawLine(5, 3, 5, 7);
       }},
      {32779,
       [](QPainter& p) {
         Glass(p, 1, 1);
         p.setPen(kBlack);
         p.drawLine(3, 5, 7, 5);
       }},
      {57664,
       [](QPainter& p) {
         p.setBrush(kNavy);
         p.setPen(kNavy);
         p.drawEllipse(2, 1, 11, 11);
         // Draws the mark once in black and leaves the font set; the white text below then covers
         // the same pixels, having the same font and rectangle.
         Letter(p, "?", true, false);
         p.setPen(kWhite);
         p.drawText(QRect(0, 0, 16, 13), Qt::AlignCenter, "?");
       }},
      {32816, [](QPainter& p) { Letter(p, "B", true, false); }},
      {32817, [](QPainter& p) { Letter(p, "I", false, true); }},
      {32818,
       [](QPainter& p) {
         Letter(p, "U", false, false);
         // Uses the black pen that Letter left behind, on the first row below the text box.
         p.drawLine(3, 13, 12, 13);
       }},
      {32798,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.setBrush(kWhite);
         p.drawPolygon(QPolygon(
             {QPoint(4, 1), QPoint(4, 12), QPoint(7, 9), QPoint(10, 13), QPoint(11, 12), QPoint(9, 8), QPoint(12, 8)}));
       }},
      {32797, [](QPainter& p) { Letter(p, "A", true, false); }},
      {32800,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.drawLine(2, 12, 13, 1);
       }},
      {32801,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.drawRect(2, 3, 11, 8);
       }},
      {32802,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.drawEllipse(1, 3, 13, 8);
       }},
      {32799,
       [](QPainter& p) {
         p.setPen(kBlack);
         p.drawPolyline(
             QPolygon({QPoint(1, 10), QPoint(3, 5), QPoint(6, 4), QPoint(8, 9), QPoint(11, 10), QPoint(13, 3)}));
       }},
      {32810, [](QPainter& p) { Stack(p, false, true); }},
      {32811, [](QPainter& p) { Stack(p, true, true); }},
      {32808, [](QPainter& p) { Stack(p, false, false); }},
      {32809, [](QPainter& p) { Stack(p, true, false); }},
      {32796,
       [](QPainter& p) {
         p.fillRect(1, 2, 14, 11, kWhite);
         p.setPen(kBlack);
         p.drawRect(1, 2, 13, 10);
         p.setBrush(kNavy);
         p.setPen(kNavy);
         p.drawPolygon(QPolygon({QPoint(2, 11), QPoint(6, 6), QPoint(9, 9), QPoint(11, 7), QPoint(13, 11)}));
       }},
      {32771,
       [](QPainter& p) {
         p.fillRect(1, 9, 14, 5, kShadow);
         p.setPen(kBlack);
         p.drawRect(1, 9, 13, 4);
         Arrow(p, 3, 1, true);
         // The stem is centred on the arrow's tip at column 7 and runs from the arrowhead's base
         // at row 5 to just above the box at row 9.
         p.fillRect(6, 5, 3, 4, kNavy);
       }},
      {32812,
       [](QPainter& p) {
         AlignBar(p, true, 1);
         p.fillRect(2, 3, 10, 3, kNavy);
         p.fillRect(2, 8, 6, 3, kNavy);
       }},
      {32813,
       [](QPainter& p) {
         // The bar stands at column 14 and both blocks end at column 13, so they meet it although
         // their widths differ.
         AlignBar(p, true, 14);
         p.fillRect(4, 3, 10, 3, kNavy);
         p.fillRect(8, 8, 6, 3, kNavy);
       }},
      {32814,
       [](QPainter& p) {
         AlignBar(p, false, 1);
         p.fillRect(3, 2, 3, 10, kNavy);
         p.fillRect(8, 2, 3, 6, kNavy);
       }},
      {32815,
       [](QPainter& p) {
         AlignBar(p, false, 13);
         p.fillRect(3, 2, 3, 10, kNavy);
         p.fillRect(8, 6, 3, 6, kNavy);
       }},
      {32806, [](QPainter& p) { TextLines(p, 0); }},
      {32805, [](QPainter& p) { TextLines(p, 1); }},
      {32804, [](QPainter& p) { TextLines(p, 2); }},
      {57632,
       [](QPainter& p) {
         p.setPen(QPen(kMaroon, 2));
         p.drawLine(3, 2, 12, 11);
         p.drawLine(12, 2, 3, 11);
       }},
  };
  return pictures;
}

QImage Strip(int count, int width, int height) {
  QImage image(count * width, height, QImage::Format_RGB32);
  image.fill(kFace);
  return image;
}

// Each picture gets its own painter, so a pen, brush or font left set by one cannot reach the
// next. The clip keeps a drawing from spilling into its neighbour's cell.
void DrawInto(QImage& image, QRect box, const Drawing& draw) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  // Set before the translation, because clip rectangles are read in the painter's current
  // coordinates and would otherwise be shifted twice.
  painter.setClipRect(box);
  painter.translate(box.topLeft());
  draw(painter);
}

// A preview button's four images (normal, selected, focus, disabled), 23 x 22 each.
QImage PreviewButton(const Drawing& symbol) {
  QImage image = Strip(4, 23, 22);
  for (int state = 0; state < 4; ++state) {
    DrawInto(image, QRect(state * 23, 0, 23, 22), [&](QPainter& p) {
      const bool pressed = state == 1;
      // Light falls from the top left: a raised button has white top and left edges and black ones
      // opposite, a pressed one has shadow and white instead.
      p.setPen(pressed ? kShadow : kWhite);
      p.drawLine(0, 0, 21, 0);
      p.drawLine(0, 0, 0, 20);
      p.setPen(pressed ? kWhite : kBlack);
      p.drawLine(22, 0, 22, 21);
      p.drawLine(0, 21, 22, 21);
      if (!pressed) {
        p.setPen(kShadow);
        p.drawLine(21, 1, 21, 20);
        p.drawLine(1, 20, 21, 20);
      }
      if (state == 2) {
        p.setPen(QPen(kBlack, 1, Qt::DotLine));
        p.drawRect(3, 3, 16, 15);
      }
      // The pressed symbol moves one pixel right and down with the button.
      p.translate(pressed ? 4 : 3, pressed ? 4 : 3);
      if (state == 3) {
        // Disabled: the symbol in white one pixel down and right, then in the shadow colour.
        QImage shape(17, 16, QImage::Format_ARGB32);
        // A new QImage has undefined content; starting from transparent lets the alpha test below
        // tell which pixels the symbol drew.
        shape.fill(Qt::transparent);
        {
          // The inner block ends this painter before the pixels are read.
          QPainter s(&shape);
          symbol(s);
        }
        // White pixels are skipped, so the inside of a page or glass is not embossed, just its
        // darker parts.
        for (int y = 0; y < shape.height(); ++y)
          for (int x = 0; x < shape.width(); ++x)
            if (qAlpha(shape.pixel(x, y)) != 0 && QColor(shape.pixel(x, y)) != kWhite) {
              p.setPen(kWhite);
              p.drawPoint(x + 1, y + 1);
            }
        // Comes after the white pass so that shadow wins where both fall: ink at (4, 4) puts white
        // on (5, 5), and ink at (5, 5) then covers it.
        for (int y = 0; y < shape.height(); ++y)
          for (int x = 0; x < shape.width(); ++x)
            if (qAlpha(shape.pixel(x, y)) != 0 && QColor(shape.pixel(x, y)) != kWhite) {
              p.setPen(kShadow);
              p.drawPoint(x, y);
            }
        // The symbol must not be drawn again in its normal colours.
        return;
      }
      symbol(p);
    });
  }
  return image;
}

// Pages at x 0 and 9 take columns 0 to 7 and 9 to 16, which just fits the 17 columns used for the
// disabled image.
void PreviewPage(QPainter& p, int x) { Page(p, x, 1, 8, 12); }

bool Save(const QImage& image, const QString& folder, const QString& name) {
  const QString path = folder + "/" + name;
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Created before the argument check because Qt removes the options it knows, such as -platform,
  // from argc and argv. Drawing text also needs it.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    // Exit status 2 means wrong arguments; 1 means that at least one file could not be written.
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = true;

  // Toolbar 149: the pictures, and the toolbar resource (version 1, 16 x 15, the commands).
  const auto& pictures = MenuPictures();
  QImage strip = Strip(int(pictures.size()), 16, 15);
  QByteArray toolbar;
  // Appends 16 bits, low byte first: 57600 is 0xE100 and becomes the bytes 00 E1.
  const auto word = [&toolbar](unsigned value) {
    toolbar.append(char(value & 0xFF));
    toolbar.append(char((value >> 8) & 0xFF));
  };
  word(1);
  word(16);
  word(15);
  word(unsigned(pictures.size()));
  // One loop fills both outputs, so picture i and command i belong together. The 36 entries give a
  // strip 576 pixels wide and a resource of 8 + 72 = 80 bytes.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    DrawInto(strip, QRect(int(i) * 16, 0, 16, 15), pictures[i].second);
    word(pictures[i].first);
  }
  // Save stands before the && so that it runs even after an earlier failure; one bad file does not
  // stop the others.
  ok = Save(strip, folder, "toolbar_149.png") && ok;
  QFile file(folder + "/toolbar_149.bin");
  ok = file.open(QIODevice::WriteOnly) && file.write(toolbar) == toolbar.size() && ok;

  // Bitmap 142: a printer font glyph at x 0 and the TrueType glyph at x 16, on white.
  QImage glyphs(32, 15, QImage::Format_RGB32);
  // These glyphs lie on white instead of the button face that Strip would give.
  glyphs.fill(kWhite);
  DrawInto(glyphs, QRect(0, 0, 16, 15), [](QPainter& p) {
    p.fillRect(2, 3, 11, 9, kShadow);
    p.fillRect(4, 1, 7, 3, kBlack);
  });
  DrawInto(glyphs, QRect(16, 0, 16, 15), [](QPainter& p) {
    p.setPen(kShadow);
    p.drawLine(1, 2, 8, 2);
    p.drawLine(4, 2, 4, 10);
    p.setPen(kBlack);
    p.drawLine(6, 5, 13, 5);
    p.drawLine(9, 5, 9, 13);
  });
  ok = Save(glyphs, folder, "bitmap_142.png") && ok;

  // The preview buttons.
  const std::pair<int, Drawing> buttons[] = {
      {161, [](QPainter& p) { Pointer(p, false); }},
      {162,
       [](QPainter& p) {
         PreviewPage(p, 0);
         PreviewPage(p, 9);
       }},
      {163, [](QPainter& p) { PreviewPage(p, 4); }},
      {164, [](QPainter& p) { Pointer(p, true); }},
      {165,
       [](QPainter& p) {
         Page(p, 4, 0, 8, 6);
         p.fillRect(1, 5, 14, 6, kShadow);
         p.setPen(kBlack);
         p.drawRect(1, 5, 13, 5);
       }},
      {166,
       [](QPainter& p) {
         Glass(p, 2, 1);
         p.setPen(kBlack);
         p.drawLine(4, 5, 8, 5);
         p.drawLine(6, 3, 6, 7);
       }},
      {167,
       [](QPainter& p) {
         Glass(p, 2, 1);
         p.setPen(kBlack);
         p.drawLine(4, 5, 8, 5);
       }},
  };
  // The number in each file name is the bitmap's identifier, as in bitmap_161.png.
  for (const auto& [id, symbol] : buttons)
    ok = Save(PreviewButton(symbol), folder, QString("bitmap_%1.png").arg(id)) && ok;
  return ok ? 0 : 1;
}
