// Writes the preview bitmaps of the interface DLL's pages (drivers/ui/artwork/<id>.png, compiled
// into both builds): schematic drawings in a few flat colours, teal RGB(0, 128, 128) where the
// picture is transparent. Run by hand when a picture changes, and commit what it writes; a rerun
// writes the same bytes. The sizes are those the panels' offsets are laid out for: sheets of
// 64 x 90 (portrait) and 90 x 64 (landscape) with their marks on canvases of the same size, page
// numbers of 16 x 18, the device of 140 x 145 with cassette rows 15 high from y 81.
//
//   c++ -std=c++20 -O1 -fPIC make_preview_artwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_artwork
//   /tmp/make_artwork drivers/ui/artwork
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kKey(0, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kLight(200, 200, 200);
const QColor kGrey(128, 128, 128);
const QColor kDark(40, 40, 40);
const QColor kBlue(80, 140, 220);
const QColor kYellow(255, 200, 0);
const QColor kRed(220, 40, 40);
const QColor kRow(45, 60, 120);

const QList<QRgb> kPalette = {kKey.rgb(),  kWhite.rgb(),  kLight.rgb(), kGrey.rgb(), kDark.rgb(),
                              kBlue.rgb(), kYellow.rgb(), kRed.rgb(),   kRow.rgb()};

QString g_folder;

void Save(int id, const QImage& image) {
  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, kPalette, Qt::ThresholdDither);
  const QString path = g_folder + "/" + QString::number(id) + ".png";
  if (!indexed.save(path, "PNG", 9)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A canvas of the key colour, drawn by `draw` without antialiasing.
void Make(int id, int width, int height, const std::function<void(QPainter&)>& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kKey);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw(painter);
  painter.end();
  Save(id, image);
}

void Box(QPainter& p, int x, int y, int w, int h, QColor fill, QColor line = kDark) {
  p.fillRect(x, y, w, h, line);
  p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
}

// Digits of a 3 x 5 pixel font, each pixel `scale` wide.
void Digit(QPainter& p, int digit, int x, int y, int scale, QColor colour) {
  static constexpr const char* kFont[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                            "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                            "111101111101111", "111101111001111"};
  for (int i = 0; i < 15; ++i)
    if (kFont[digit][i] == '1') p.fillRect(x + (i % 3) * scale, y + (i / 3) * scale, scale, scale, colour);
}
void Number(QPainter& p, int number, int x, int y, int scale, QColor colour) {
  if (number >= 10) {
    Digit(p, number / 10, x, y, scale, colour);
    x += 4 * scale;
  }
  Digit(p, number % 10, x, y, scale, colour);
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& p, int w, int h) {
  Box(p, 0, 0, w, h, kWhite);
  p.fillRect(w - 8, 0, 8, 8, kKey);
  p.setPen(kDark);
  p.drawLine(w - 8, 0, w - 1, 7);
  p.drawLine(w - 8, 0, w - 8, 7);
  p.drawLine(w - 8, 7, w - 1, 7);
}

constexpr int kLong = 90, kShort = 64;

// N-up cells of a sheet (columns x rows), with separator lines when `lines`.
void Cells(QPainter& p, int w, int h, int columns, int rows, bool lines) {
  if (!lines) return;
  p.setPen(kGrey);
  for (int c = 1; c < columns; ++c) p.drawLine(c * w / columns, 3, c * w / columns, h - 4);
  for (int r = 1; r < rows; ++r) p.drawLine(3, r * h / rows, w - 4, r * h / rows);
}

void Sheets() {
  // NupLayout off, 2-up, 4-up, 8-up in portrait then landscape: the sheet's shape and its cells.
  struct Layout {
    bool portraitSheet;
    int columns, rows;
  };
  static constexpr Layout kLayouts[8] = {{true, 1, 1},  {false, 2, 1}, {true, 2, 2},  {false, 4, 2},
                                         {false, 1, 1}, {true, 1, 2},  {false, 2, 2}, {true, 2, 4}};
  for (int i = 0; i < 8; ++i) {
    const Layout& l = kLayouts[i];
    const int w = l.portraitSheet ? kShort : kLong, h = l.portraitSheet ? kLong : kShort;
    for (const bool lines : {false, true})
      Make(30450 + i + (lines ? 10 : 0), w, h, [&](QPainter& p) {
        Sheet(p, w, h);
        Cells(p, w, h, l.columns, l.rows, lines);
      });
  }
}

enum Edge { kTop, kLeft, kBottom, kRight };

// A mark along one edge of a sheet-sized canvas: a binding band, staples or punch holes.
void EdgeMark(int id, bool portraitSheet, Edge edge, int kind, int count = 2) {
  const int w = portraitSheet ? kShort : kLong, h = portraitSheet ? kLong : kShort;
  Make(id, w, h, [&](QPainter& p) {
    const bool across = edge == kTop || edge == kBottom;
    const int length = across ? w : h;
    for (int k = 0; k < (kind == 0 ? 1 : count); ++k) {
      const int along = kind == 0 ? 4 : length * (k + 1) / (count + 1) - 3;
      const int depth = kind == 0 ? 4 : (kind == 1 ? 3 : 5);
      const int size = kind == 0 ? length - 8 : (kind == 1 ? 8 : 5);
      const int inset = 3;
      QRect r;
      switch (edge) {
        case kTop:
          r = QRect(along, inset, size, depth);
          break;
        case kBottom:
          r = QRect(along, h - inset - depth, size, depth);
          break;
        case kLeft:
          r = QRect(inset, along, depth, size);
          break;
        case kRight:
          r = QRect(w - inset - depth, along, depth, size);
          break;
      }
      p.fillRect(r, kind == 0 ? kBlue : (kind == 1 ? kDark : kRed));
    }
  });
}

// A one-point staple in a corner.
void CornerStaple(int id, bool portraitSheet, bool right, bool bottom) {
  const int w = portraitSheet ? kShort : kLong, h = portraitSheet ? kLong : kShort;
  Make(id, w, h, [&](QPainter& p) {
    const int x = right ? w - 14 : 4, y = bottom ? h - 7 : 4;
    p.fillRect(x, y, 10, 3, kDark);
  });
}

void SheetMarks() {
  // Binding edges: portrait sheets 30511 left, 30513 right, 30514 top, 30516 bottom; landscape
  // 30510 top, 30512 bottom, 30515 left, 30517 right.
  EdgeMark(30510, false, kTop, 0);
  EdgeMark(30511, true, kLeft, 0);
  EdgeMark(30512, false, kBottom, 0);
  EdgeMark(30513, true, kRight, 0);
  EdgeMark(30514, true, kTop, 0);
  EdgeMark(30515, false, kLeft, 0);
  EdgeMark(30516, true, kBottom, 0);
  EdgeMark(30517, false, kRight, 0);
  // Staples: two along an edge (landscape 30470 to 30473, portrait 30474 to 30477: left, top,
  // right, bottom) and one in a corner (30478 to 30485).
  for (int portrait = 0; portrait < 2; ++portrait) {
    const int base = portrait ? 30474 : 30470;
    EdgeMark(base, portrait, kLeft, 1);
    EdgeMark(base + 1, portrait, kTop, 1);
    EdgeMark(base + 2, portrait, kRight, 1);
    EdgeMark(base + 3, portrait, kBottom, 1);
  }
  CornerStaple(30478, false, false, false);
  CornerStaple(30479, false, true, false);
  CornerStaple(30480, true, false, false);
  CornerStaple(30481, true, true, false);
  CornerStaple(30482, false, false, true);
  CornerStaple(30483, false, true, true);
  CornerStaple(30484, true, false, true);
  CornerStaple(30485, true, true, true);
  // Punch holes: two (30490 to 30499) and four (30500 to 30507); top, left, bottom, right.
  const Edge kEdges[4] = {kTop, kLeft, kBottom, kRight};
  for (int i = 0; i < 4; ++i) {
    EdgeMark(30490 + i, false, kEdges[i], 2, 2);
    EdgeMark(30494 + i, true, kEdges[i], 2, 2);
    EdgeMark(30500 + i, false, kEdges[i], 2, 4);
    EdgeMark(30504 + i, true, kEdges[i], 2, 4);
  }
  EdgeMark(30498, true, kTop, 2, 3);
  EdgeMark(30499, false, kTop, 2, 3);
}

void PageNumbers() {
  const auto number = [](int id, int n) {
    Make(id, 16, 18, [n](QPainter& p) {
      Box(p, 0, 0, 16, 18, kLight, kGrey);
      if (n >= 10)
        Number(p, n, 2, 4, 1, kDark);
      else
        Number(p, n, 5, 4, 2, kDark);
    });
  };
  number(30520, 1);
  number(30521, 2);
  for (int i = 0; i < 4; ++i) number(30522 + i, i + 1);
  for (int i = 0; i < 8; ++i) number(30526 + i, i + 1);
  for (int i = 0; i < 16; ++i) number(30534 + i, i + 1);
}

void Booklets() {
  // An open booklet: two pages side by side (binding left or right) or one above the other.
  for (int i = 0; i < 4; ++i) {
    const bool wide = i < 2;
    const int w = wide ? 172 : 140, h = wide ? 56 : 70;
    Make(30550 + i, w, h, [&](QPainter& p) {
      if (wide) {
        Box(p, 2, 4, w / 2 - 2, h - 6, kWhite);
        Box(p, w / 2, 4, w / 2 - 2, h - 6, kWhite);
        p.fillRect(w / 2 - 1, 2, 2, h - 2, kBlue);
      } else {
        Box(p, 2, 1, w - 4, h / 2, kWhite);
        Box(p, 2, h / 2, w - 4, h / 2 - 1, kWhite);
        p.fillRect(0, h / 2 - 1, w, 2, kBlue);
      }
    });
  }
}

void CoverView() {
  // Sheets: 30564 and 30565 portrait (30564 printed on both sides), 30586 and 30587 landscape.
  for (const bool portrait : {true, false}) {
    const int w = portrait ? kShort : kLong, h = portrait ? kLong : kShort;
    const int base = portrait ? 30560 : 30582;
    Make(base + 4, w, h, [&](QPainter& p) {
      Sheet(p, w, h);
      p.fillRect(4, h - 10, w - 16, 3, kLight);
    });
    Make(base + 5, w, h, [&](QPainter& p) { Sheet(p, w, h); });
    // Binding: 30560 left, 30561 bottom, 30562 right, 30563 top (landscape + 22).
    EdgeMark(base, portrait, kLeft, 0);
    EdgeMark(base + 1, portrait, kBottom, 0);
    EdgeMark(base + 2, portrait, kRight, 0);
    EdgeMark(base + 3, portrait, kTop, 0);
    // Punch holes 30566 to 30573: two holes left, top, right, bottom, then four.
    const Edge kEdges[4] = {kLeft, kTop, kRight, kBottom};
    for (int i = 0; i < 4; ++i) {
      EdgeMark(base + 6 + i, portrait, kEdges[i], 2, 2);
      EdgeMark(base + 10 + i, portrait, kEdges[i], 2, 4);
    }
    // Staples 30574 to 30581: two along left, top, right, bottom, then the four corners.
    for (int i = 0; i < 4; ++i) EdgeMark(base + 14 + i, portrait, kEdges[i], 1);
    CornerStaple(base + 18, portrait, false, false);
    CornerStaple(base + 19, portrait, true, false);
    CornerStaple(base + 20, portrait, false, true);
    CornerStaple(base + 21, portrait, true, true);
  }
}

// The device: finisher x 8 to 35, body x 36 to 109, duplex unit x 111 to 124; the scanner on top,
// the output and 2-bin tray at y 36, the standard cassette to y 80, optional rows 15 high from 81.
constexpr int kDeviceWidth = 140, kDeviceHeight = 145;
struct DeviceShape {
  int cassettes;  // optional cassette rows
  bool cabinet, duplex, bin, finisher, unknown;
};

void Device(int id, const DeviceShape& d) {
  Make(id, kDeviceWidth, kDeviceHeight, [&](QPainter& p) {
    Box(p, 36, 20, 74, 12, kLight);    // scanner
    Box(p, 36, 31, 74, 50, kWhite);    // body
    p.fillRect(44, 42, 58, 3, kGrey);  // output slot
    Box(p, 38, 66, 70, 14, kLight);    // standard cassette
    int y = 81;
    for (int i = 0; i < d.cassettes; ++i, y += 15) Box(p, 36, y, 74, 15, kLight);
    if (d.cabinet) {
      Box(p, 36, y, 74, 30, kGrey);
      y += 30;
    }
    p.fillRect(40, y, 6, 3, kDark);
    p.fillRect(100, y, 6, 3, kDark);
    if (d.bin) {
      Box(p, 37, 36, 72, 6, kBlue);
      Box(p, 37, 44, 72, 6, kBlue);
    }
    if (d.duplex) Box(p, 111, 34, 14, 47, kLight);
    if (d.finisher) {
      Box(p, 8, 31, 28, 70, kLight);
      p.fillRect(2, 40, 6, 3, kDark);
      p.fillRect(2, 60, 6, 3, kDark);
    }
    if (d.unknown) {
      p.fillRect(66, 50, 14, 4, kRed);
      p.fillRect(76, 54, 4, 6, kRed);
      p.fillRect(70, 58, 8, 4, kRed);
      p.fillRect(70, 66, 4, 4, kRed);
    }
  });
}

void Devices() {
  struct Base {
    int id, cassettes;
    bool cabinet;
  };
  static constexpr Base kBases[] = {{30400, 0, false}, {30406, 1, false}, {30412, 2, false},
                                    {30418, 3, false}, {30425, 1, true},  {30442, 4, false}};
  // Variants 0 to 5: none, 2-bin tray, duplex and 2-bin tray, duplex, finisher, duplex and finisher.
  static constexpr bool kDuplex[] = {false, false, true, true, false, true};
  static constexpr bool kBin[] = {false, true, true, false, false, false};
  static constexpr bool kFinisher[] = {false, false, false, false, true, true};
  for (const Base& b : kBases)
    for (int v = 0; v < 6; ++v) Device(b.id + v, {b.cassettes, b.cabinet, kDuplex[v], kBin[v], kFinisher[v], false});
  Device(30424, {0, false, false, false, false, true});
  // Highlights: outlines of what an option adds or is.
  const auto outline = [](int id, int w, int h) {
    Make(id, w, h, [w, h](QPainter& p) {
      p.fillRect(0, 0, w, h, kYellow);
      p.fillRect(2, 2, w - 4, h - 4, kKey);
    });
  };
  outline(30431, 76, 16);                                                        // 2-bin tray
  for (const int id : {30432, 30433, 30434, 30435, 30436}) outline(id, 74, 15);  // one cassette
  outline(30437, 14, 47);                                                        // duplex unit
  outline(30438, 74, 30);                                                        // large capacity cabinet
  outline(30439, 28, 70);                                                        // finisher, punch unit
  outline(30440, 74, 30);                                                        // two cassettes
  outline(30441, 74, 45);                                                        // three cassettes
}

void Icons() {
  for (int id = 30251; id <= 30287; ++id) {
    if (id == 30267) continue;
    const int n = id - 30251;
    Make(id, 20, 20, [n](QPainter& p) {
      Box(p, 3, 1, 14, 18, kWhite);
      const QColor colours[] = {kBlue, kRed, kGrey, kDark};
      p.fillRect(5, 4 + (n % 4) * 3, 10, 2, colours[(n / 4) % 4]);
      if (n % 3 == 0) p.fillRect(5, 14, 4, 3, kBlue);
    });
  }
  // A Setting Information row: lines follow each other at its height less one, so it is as tall
  // as the pages' text (14 pixels) below its 3-pixel top and above its bottom line.
  Make(30267, 170, 18, [](QPainter& p) {
    p.fillRect(0, 0, 170, 18, kRow);
    p.fillRect(0, 17, 170, 1, kGrey);
    p.fillRect(84, 2, 1, 14, kGrey);
  });
}

// The driver's icon of the About page and dialog: the device with its scanner, output slot and
// cassette.
void AboutIcon() {
  Make(30250, 32, 32, [](QPainter& p) {
    Box(p, 3, 5, 26, 7, kLight);      // scanner
    Box(p, 3, 11, 26, 12, kWhite);    // body
    p.fillRect(7, 14, 18, 2, kGrey);  // output slot
    Box(p, 9, 8, 14, 7, kWhite);      // a printed sheet
    p.fillRect(11, 10, 10, 1, kBlue);
    p.fillRect(11, 12, 7, 1, kBlue);
    Box(p, 4, 22, 24, 6, kLight);     // cassette
    p.fillRect(12, 24, 8, 2, kGrey);  // its handle
    p.fillRect(5, 28, 3, 2, kDark);   // feet
    p.fillRect(24, 28, 3, 2, kDark);
  });
}

void BindingMargins() {
  // 30301 left, 30302 top, 30303 right, 30304 bottom; portrait then landscape.
  const Edge kEdges[4] = {kLeft, kTop, kRight, kBottom};
  for (int i = 0; i < 8; ++i) {
    const bool portrait = i < 4;
    const int w = portrait ? 36 : 48, h = portrait ? 48 : 36;
    Make(30301 + i, w, h, [&](QPainter& p) {
      Sheet(p, w, h);
      const Edge edge = kEdges[i % 4];
      const QRect band = edge == kLeft    ? QRect(1, 1, 8, h - 2)
                         : edge == kRight ? QRect(w - 9, 1, 8, h - 2)
                         : edge == kTop   ? QRect(1, 1, w - 2, 8)
                                          : QRect(1, h - 9, w - 2, 8);
      p.fillRect(band, kBlue);
    });
  }
}

void PageOrders() {
  // 30351 to 30353 2-up; 30354 to 30357 4-up portrait, 30358 to 30361 landscape; 30362 to 30365
  // 8-up portrait, 30366 to 30369 landscape: the cells numbered in the button's page order.
  struct Order {
    int id, columns, rows, order;
  };
  std::vector<Order> orders;
  for (int i = 0; i < 3; ++i) orders.push_back({30351 + i, 2, 1, i});
  for (int i = 0; i < 4; ++i) orders.push_back({30354 + i, 2, 2, i});
  for (int i = 0; i < 4; ++i) orders.push_back({30358 + i, 2, 2, i});
  for (int i = 0; i < 4; ++i) orders.push_back({30362 + i, 4, 2, i});
  for (int i = 0; i < 4; ++i) orders.push_back({30366 + i, 2, 4, i});
  for (const Order& o : orders) {
    Make(o.id, 48, 40, [&o](QPainter& p) {
      Box(p, 0, 0, 48, 40, kWhite);
      const int count = o.columns * o.rows;
      const int cw = 48 / o.columns, ch = 40 / o.rows;
      for (int slot = 0; slot < count; ++slot) {
        // Order 0 across then down, 1 down then across, 2 and 3 the same from the right.
        int column = o.order % 2 == 0 ? slot % o.columns : slot / o.rows;
        const int row = o.order % 2 == 0 ? slot / o.columns : slot % o.rows;
        if (o.order >= 2) column = o.columns - 1 - column;
        Number(p, slot + 1, column * cw + cw / 2 - 3, row * ch + ch / 2 - 5, slot + 1 >= 10 ? 1 : 2, kDark);
      }
    });
  }
}

void Unused() {
  // Pictures the pages never draw, kept with their ids.
  for (int id = 30311; id <= 30322; ++id) Make(id, 16, 16, [](QPainter& p) { Box(p, 2, 1, 12, 14, kWhite); });
  for (int id = 30331; id <= 30346; ++id) Make(id, 16, 16, [](QPainter& p) { Box(p, 2, 1, 12, 14, kLight); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_artwork FOLDER\n");
    return 2;
  }
  g_folder = QString::fromLocal8Bit(argv[1]);
  Icons();
  AboutIcon();
  BindingMargins();
  PageOrders();
  Devices();
  Sheets();
  SheetMarks();
  PageNumbers();
  Booklets();
  CoverView();
  Unused();
  return 0;
}
