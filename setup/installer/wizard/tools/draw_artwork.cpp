// Draws the wizard's artwork into a folder: the page background, the outlined buttons of every
// kind in their three states, the step boxes, the top menu's buttons, and the pictures of the
// connection page (30037 network, 30038 local), the installation type page (30042 custom,
// 30043 typical) and the top menu's opening frame (30058). Run by hand after a change of the
// drawings, and commit what it writes:
//   rollout_artwork setup/installer/wizard/resources
// Everything is drawn pixel by pixel or with straight lines, without antialiasing, so the colour
// key RGB 0,128,128 outside a button's outline stays exact and a rerun writes the same bytes.
// The buttons' sizes are those their layout strings give them.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const QColor kKey(0, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kLine(59, 98, 156);
const QColor kDark(30, 60, 110);
const QColor kPale(234, 240, 248);
const QColor kGreen(0, 160, 0);
const QColor kGrey(128, 128, 128);

QString g_folder;
int g_failures = 0;

void Save(const QImage& image, const char* name) {
  const QString path = g_folder + "/" + name;
  if (!image.convertToFormat(QImage::Format_RGB888).save(path, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++g_failures;
  }
}

// A rounded box: the key colour outside, `border` pixels of outline, then the fill, whose top
// rows may run lighter (`sheen` rows from `top` down to the fill colour).
struct Box {
  int width, height;
  QColor outline, fill;
  int border = 1;
  int sheen = 0;
  QColor top{};
};

// How many key pixels start the corner rows: the corner is a quarter circle whose outline stays
// joined, pixel to pixel.
const std::vector<int> kCorner = {3, 1, 1};
const std::vector<int> kWideCorner = {5, 2, 1, 1};

QImage DrawBox(const Box& box) {
  const std::vector<int>& corner = box.border > 1 ? kWideCorner : kCorner;
  const auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= box.width || y >= box.height) return false;
    const int row = std::min(y, box.height - 1 - y);
    const int column = std::min(x, box.width - 1 - x);
    return row >= static_cast<int>(corner.size()) || column >= corner[row];
  };
  // A pixel is outline when a pixel outside lies within the border's reach.
  const auto outline = [&](int x, int y) {
    for (int dy = -box.border; dy <= box.border; ++dy)
      for (int dx = -box.border; dx <= box.border; ++dx)
        if (std::abs(dx) + std::abs(dy) <= box.border && !inside(x + dx, y + dy)) return true;
    return false;
  };
  QImage image(box.width, box.height, QImage::Format_RGB32);
  for (int y = 0; y < box.height; ++y) {
    QColor fill = box.fill;
    const int row = y - box.border;
    if (row >= 0 && row < box.sheen) {
      const double t = static_cast<double>(row) / box.sheen;
      fill = QColor(qRound(box.top.red() + (box.fill.red() - box.top.red()) * t),
                    qRound(box.top.green() + (box.fill.green() - box.top.green()) * t),
                    qRound(box.top.blue() + (box.fill.blue() - box.top.blue()) * t));
    }
    for (int x = 0; x < box.width; ++x)
      image.setPixelColor(x, y, !inside(x, y) ? kKey : outline(x, y) ? box.outline : fill);
  }
  return image;
}

// The three states of a button kind: normal, pressed (selected) and focused.
struct States {
  const char* normal;
  const char* selected;
  const char* focus;
};

void GreyButton(int width, int height, const States& names) {
  Save(DrawBox({width, height, QColor(64, 64, 64), QColor(224, 224, 224)}), names.normal);
  Save(DrawBox({width, height, QColor(64, 64, 64), QColor(170, 170, 170)}), names.selected);
  Save(DrawBox({width, height, QColor(0, 70, 200), QColor(224, 224, 224)}), names.focus);
}

// A menu button: a 2-pixel border and a sheen over its first rows, a fifth lighter than the fill.
void MenuButton(QColor border, QColor fill, const std::string& name) {
  const QColor top(qMin(255, fill.red() * 6 / 5), qMin(255, fill.green() * 6 / 5), qMin(255, fill.blue() * 6 / 5));
  Save(DrawBox({200, 54, border, fill, 2, 12, top}), name.c_str());
}

// Normal, pressed and focused look of one menu button: the border and fill of each; the focused
// one has the yellow border of them all.
struct MenuLook {
  const char* kind;
  QColor normalBorder, normal, selectedBorder, selected, focus;
  int normalId, selectedId, focusId;
};

void MenuButtons(const MenuLook& look) {
  const auto name = [&](const char* state, int id) {
    return std::string("menu_") + look.kind + "_" + state + "_" + std::to_string(id) + ".png";
  };
  MenuButton(look.normalBorder, look.normal, name("normal", look.normalId));
  MenuButton(look.selectedBorder, look.selected, name("selected", look.selectedId));
  MenuButton(QColor(250, 220, 90), look.focus, name("focus", look.focusId));
}

// The page background: the title band, its colour running from left to right, over white.
void Background() {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(kWhite);
  for (int x = 0; x < 800; ++x) {
    const QColor band(40 + 60 * x / 800, 80, 150 + 60 * x / 800);
    for (int y = 0; y < 30; ++y) image.setPixelColor(x, y, band);
  }
  Save(image, "background_30018.png");
}

// ---- Pictures: flat drawings in the wizard's blue, on white.

using Drawing = std::function<void(QPainter&)>;

void Picture(int width, int height, const char* name, const Drawing& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  draw(painter);
  painter.end();
  Save(image, name);
}

// A filled rectangle with a `line`-pixel outline.
void Frame(QPainter& p, int x, int y, int w, int h, QColor fill = kPale, int line = 2, QColor colour = kLine) {
  p.fillRect(x, y, w, h, colour);
  p.fillRect(x + line, y + line, w - 2 * line, h - 2 * line, fill);
}

// The outline grows with the drawing.
int LineFor(int scale) { return std::max(2, scale / 3); }

void Computer(QPainter& p, int x, int y, int scale) {
  const int line = LineFor(scale);
  Frame(p, x, y, 24 * scale, 17 * scale, kPale, line);                          // screen
  p.fillRect(x + 3 * scale, y + 3 * scale, 18 * scale, 11 * scale, kWhite);     // glass
  Frame(p, x + 9 * scale, y + 17 * scale, 6 * scale, 2 * scale, kPale, line);   // stand
  Frame(p, x + 3 * scale, y + 19 * scale, 18 * scale, 3 * scale, kPale, line);  // keyboard
}

// A multifunction device: scanner lid, body with its panel, output slot and paper cassette.
void Device(QPainter& p, int x, int y, int scale) {
  const int line = LineFor(scale);
  Frame(p, x + 2 * scale, y, 20 * scale, 4 * scale, kPale, line);                // lid
  Frame(p, x, y + 4 * scale, 24 * scale, 11 * scale, kPale, line);               // body
  p.fillRect(x + 3 * scale, y + 7 * scale, 6 * scale, scale, kLine);             // panel
  p.fillRect(x + 15 * scale, y + 7 * scale, 6 * scale, 2 * scale, kDark);        // display
  Frame(p, x + 2 * scale, y + 15 * scale, 20 * scale, 5 * scale, kWhite, line);  // cassette
  p.fillRect(x + 9 * scale, y + 17 * scale, 6 * scale, scale, kLine);            // handle
}

void Cable(QPainter& p, const QPolygon& path, int width = 3) {
  p.setPen(QPen(kLine, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(path);
}

void LocalPicture(QPainter& p) {
  Computer(p, 8, 34, 2);
  Device(p, 100, 40, 2);
  Cable(p, QPolygon({QPoint(32, 78), QPoint(32, 100), QPoint(88, 100), QPoint(88, 64), QPoint(98, 64)}));
  p.fillRect(92, 60, 8, 8, kDark);  // the USB plug
}

void NetworkPicture(QPainter& p) {
  Computer(p, 8, 16, 2);
  Device(p, 100, 16, 2);
  Frame(p, 60, 92, 40, 14, kPale, 2, kDark);  // the hub
  for (int i = 0; i < 4; ++i) p.fillRect(66 + 8 * i, 98, 4, 4, kLine);
  Cable(p, QPolygon({QPoint(32, 60), QPoint(32, 84), QPoint(70, 84), QPoint(70, 92)}));
  Cable(p, QPolygon({QPoint(124, 56), QPoint(124, 84), QPoint(90, 84), QPoint(90, 92)}));
}

// A package: a box with its lid's seam.
void Package(QPainter& p, int x, int y, int w, int h) {
  Frame(p, x, y, w, h);
  p.fillRect(x, y + h / 3, w, 2, kLine);
  p.fillRect(x + w / 2 - 1, y, 2, h / 3, kLine);
}

void Tick(QPainter& p, int x, int y, int size) {
  p.setPen(QPen(kGreen, size / 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(QPolygon({QPoint(x, y + size / 2), QPoint(x + size / 3, y + size), QPoint(x + size, y)}));
}

void TypicalPicture(QPainter& p) {
  Package(p, 24, 58, 44, 40);
  Package(p, 72, 58, 44, 40);
  Package(p, 48, 16, 44, 40);
  Tick(p, 112, 14, 30);
}

// A list of choices, some ticked, with a pointer at one of them.
void CustomPicture(QPainter& p) {
  Frame(p, 20, 12, 112, 96, kWhite);
  for (int row = 0; row < 4; ++row) {
    const int y = 24 + row * 21;
    Frame(p, 30, y, 13, 13, kWhite, 2);
    if (row != 2) Tick(p, 32, y + 2, 9);
    p.fillRect(50, y + 5, row % 2 ? 48 : 66, 4, kLine);
  }
  p.setPen(QPen(kDark, 1));
  p.setBrush(kWhite);
  p.drawPolygon(QPolygon({QPoint(118, 70), QPoint(118, 100), QPoint(125, 93), QPoint(131, 106), QPoint(136, 103),
                          QPoint(130, 91), QPoint(140, 90)}));
}

// The top menu's opening frame: the device large with a sheet coming out, and the computer it
// serves on the desk beside it.
void OpeningPicture(QPainter& p) {
  Device(p, 75, 96, 9);
  Frame(p, 133, 40, 100, 70, kWhite, 3);  // a sheet on the output side
  for (int line = 0; line < 4; ++line) p.fillRect(148, 56 + 12 * line, line == 3 ? 40 : 70, 4, kLine);
  Computer(p, 30, 300, 4);
  Cable(p, QPolygon({QPoint(78, 300), QPoint(78, 284), QPoint(183, 284), QPoint(183, 276)}), 4);
  p.fillRect(20, 390, 326, 4, kLine);  // the desk
}

// The PDF viewer's button: a document with a folded corner and an arrow into it.
QImage PdfViewerButton() {
  QImage image = DrawBox({68, 27, QColor(120, 120, 120), QColor(245, 245, 245)});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(10, 4, 14, 19, kGrey);
  p.fillRect(11, 5, 12, 17, kWhite);
  p.fillRect(13, 9, 8, 2, QColor(200, 30, 30));
  p.fillRect(13, 13, 8, 1, kGrey);
  p.fillRect(13, 16, 8, 1, kGrey);
  p.setPen(Qt::NoPen);
  p.setBrush(kLine);
  p.fillRect(38, 5, 6, 9, kLine);
  p.drawPolygon(QPolygon({QPoint(33, 14), QPoint(48, 14), QPoint(41, 21)}));
  p.fillRect(32, 22, 18, 2, kLine);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  g_folder = QString::fromLocal8Bit(argv[1]);

  Background();
  GreyButton(140, 30, {"middle_normal_30019.png", "middle_selected_30020.png", "middle_focus_30003.png"});
  GreyButton(90, 30, {"short_normal_30021.png", "short_selected_30022.png", "short_focus_30006.png"});
  GreyButton(210, 30, {"large_normal_30044.png", "large_selected_30045.png", "large_focus_30009.png"});
  Save(DrawBox({140, 30, QColor(20, 50, 110), QColor(40, 90, 170)}), "blue_normal_30024.png");
  Save(DrawBox({140, 30, QColor(10, 30, 80), QColor(20, 60, 130)}), "blue_selected_30023.png");
  Save(DrawBox({140, 30, kWhite, QColor(40, 90, 170)}), "blue_focus_30014.png");
  Save(DrawBox({200, 50, QColor(40, 70, 120), kLine}), "manual_normal_30001.png");
  Save(DrawBox({200, 50, QColor(20, 40, 80), QColor(40, 70, 120)}), "manual_selected_30046.png");
  Save(DrawBox({200, 50, kWhite, QColor(79, 124, 186)}), "manual_focus_30002.png");
  Save(PdfViewerButton(), "manual_30049.png");
  Save(DrawBox({210, 38, kLine, QColor(250, 250, 250)}), "step_30034.png");
  Save(DrawBox({210, 38, kDark, kLine}), "step_current_30035.png");
  MenuButtons({"install", QColor(20, 70, 40), QColor(40, 110, 60), QColor(10, 50, 25), QColor(25, 80, 45),
               QColor(60, 140, 80), 30026, 30025, 30008});
  MenuButtons({"settings", QColor(20, 40, 90), QColor(40, 70, 140), QColor(10, 25, 60), QColor(25, 50, 105),
               QColor(60, 95, 170), 30030, 30029, 30007});
  MenuButtons({"manual", QColor(60, 30, 85), QColor(100, 60, 130), QColor(40, 20, 60), QColor(75, 40, 100),
               QColor(125, 85, 160), 30028, 30027, 30005});
  MenuButtons({"options", QColor(110, 60, 15), QColor(170, 95, 30), QColor(80, 40, 10), QColor(135, 70, 20),
               QColor(200, 125, 55), 30060, 30059, 30061});

  Picture(160, 120, "network_30037.png", NetworkPicture);
  Picture(160, 120, "local_30038.png", LocalPicture);
  Picture(160, 120, "custom_30042.png", CustomPicture);
  Picture(160, 120, "typical_30043.png", TypicalPicture);
  Picture(366, 410, "opening_30058.png", OpeningPicture);
  return g_failures == 0 ? 0 : 1;
}
