// Fields (a caption and its placeholder) and pictures put on the page.
#include <FreeImage.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>

#include "leafwright/draw_view.h"
#include "leafwright/localized_strings.h"
#include "leafwright/picture_files.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kIdsAuto = 62522;
constexpr int kIdsBlack = 62523;
constexpr int kIdsPictureFilter = 62555;
constexpr std::int32_t kFieldFontHeight = -27;
constexpr std::int32_t kCommentWidth = 1100;

enum class Row { Fifth, Quarter, Middle };
enum class Width { Narrow, Wide, Box };

// One insert command: its id, the string ids of the caption and placeholder, the field kind given
// to the placeholder, and where and how wide the pair is placed. The kind also decides the group
// in CDrawDoc::BuildFieldLayout: 2 to 13 sender, 14 to 25 recipient, 26 to 29 message.
struct FieldCommand {
  int id, caption, placeholder, kind;
  Row row;
  Width width;
};

// Each kind from 2 to 29 appears once. The ids are not in ascending order, so OnInsertField
// searches the table linearly.
constexpr FieldCommand kFieldCommands[] = {
    {32780, 62461, 62462, 14, Row::Fifth, Width::Narrow},  {32781, 62463, 62464, 15, Row::Fifth, Width::Narrow},
    {32782, 62465, 62466, 16, Row::Fifth, Width::Narrow},  {32825, 62473, 62474, 17, Row::Fifth, Width::Narrow},
    {32826, 62475, 62476, 18, Row::Fifth, Width::Narrow},  {32827, 62477, 62478, 19, Row::Fifth, Width::Narrow},
    {32783, 62467, 62468, 20, Row::Fifth, Width::Narrow},  {32784, 62469, 62470, 21, Row::Fifth, Width::Narrow},
    {32828, 62479, 62480, 22, Row::Fifth, Width::Narrow},  {32829, 62481, 62482, 23, Row::Fifth, Width::Narrow},
    {32785, 62471, 62472, 24, Row::Fifth, Width::Narrow},  {32830, 62483, 62484, 25, Row::Fifth, Width::Narrow},
    {32786, 62485, 62486, 2, Row::Fifth, Width::Narrow},   {32787, 62487, 62488, 3, Row::Fifth, Width::Narrow},
    {32788, 62489, 62490, 4, Row::Fifth, Width::Narrow},   {32831, 62497, 62498, 5, Row::Fifth, Width::Narrow},
    {32832, 62499, 62500, 6, Row::Fifth, Width::Narrow},   {32833, 62501, 62502, 7, Row::Fifth, Width::Narrow},
    {32789, 62491, 62492, 8, Row::Fifth, Width::Narrow},   {32790, 62493, 62494, 9, Row::Fifth, Width::Narrow},
    {32834, 62503, 62504, 10, Row::Fifth, Width::Narrow},  {32835, 62505, 62506, 11, Row::Fifth, Width::Narrow},
    {32791, 62495, 62496, 12, Row::Fifth, Width::Narrow},  {32836, 62507, 62508, 13, Row::Fifth, Width::Narrow},
    {32793, 62511, 62512, 26, Row::Quarter, Width::Box},   {32794, 62513, 62514, 27, Row::Middle, Width::Wide},
    {32795, 62515, 62516, 28, Row::Middle, Width::Narrow}, {32792, 62509, 62510, 29, Row::Middle, Width::Narrow},
};

std::string EditorString(int id) { return CLrcText().GetString(static_cast<UINT>(id)); }

// The dialog's filter "name|patterns|..." as Qt's "name (patterns);;...".
QString QtFilter(const std::string& filter) {
  // For example "Pictures|*.bmp;*.jpg||" becomes "Pictures (*.bmp *.jpg)", as Qt separates
  // patterns with spaces.
  const QStringList parts = QString::fromStdU16String(platform::AnsiToWide(filter)).split('|');
  QStringList filters;
  // Names and patterns come in pairs. A last name without patterns is dropped, and an empty name,
  // as left by the closing double bar, ends the list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString patterns = parts[i + 1];
    filters << parts[i] + " (" + patterns.replace(';', ' ') + ")";
  }
  return filters.join(";;");
}

struct FreeImageUnload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

// The depth a bitmap is written with: the next of 1, 4, 8, 16, 24 or 32 bits.
int BitmapDepth(const QImage& image) {
  // A depth between two steps is rounded up, so 30 bits become 32. Deeper images also end at 32.
  const int depth = image.depth();
  for (const int step : {1, 4, 8, 16, 24, 32})
    if (depth <= step) return step;
  return 32;
}

// Writes the bitmap as a BMP file through the picture library; false when it cannot.
bool WriteBmp(const QImage& bitmap, const std::filesystem::path& path) {
  // The pixels are first brought into a Qt format whose memory layout the picture library can take
  // over row by row.
  const int depth = BitmapDepth(bitmap);
  QImage pixels;
  switch (depth) {
    case 1:
      pixels = bitmap.convertToFormat(QImage::Format_Mono);
      break;
    case 4:
    case 8:
      pixels = bitmap.convertToFormat(QImage::Format_Indexed8);
      break;
    case 16:
    case 24:
      // The library keeps 24-bit pixels in blue, green, red order on little-endian machines, so
      // red and blue are exchanged first.
      pixels = bitmap.convertToFormat(QImage::Format_RGB888).rgbSwapped();
      break;
    default:
      pixels = bitmap.convertToFormat(QImage::Format_RGB32);
      break;
  }
  if (pixels.isNull()) return false;
  // Has to match the format chosen above: Qt has no 4-bit format, so such images are written with
  // 8 bits, and 16-bit ones with 24.
  const int bits = depth == 4 ? 8 : depth == 16 ? 24 : depth;
  // The row length is passed on because Qt pads its rows. The final TRUE says the top row comes
  // first; without it the picture would be upside down.
  std::unique_ptr<FIBITMAP, FreeImageUnload> image(FreeImage_ConvertFromRawBits(
      const_cast<BYTE*>(pixels.constBits()), pixels.width(), pixels.height(), static_cast<int>(pixels.bytesPerLine()),
      static_cast<unsigned>(bits), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE));
  if (!image) return false;
  // The raw bits carry palette indexes but no colours, so the colour table is copied separately,
  // up to 2 entries for 1 bit and 256 for 8.
  if (bits <= 8) {
    RGBQUAD* palette = FreeImage_GetPalette(image.get());
    const QList<QRgb> table = pixels.colorTable();
    for (qsizetype i = 0; palette && i < table.size() && i < (1 << bits); ++i) {
      palette[i].rgbRed = static_cast<BYTE>(qRed(table[i]));
      palette[i].rgbGreen = static_cast<BYTE>(qGreen(table[i]));
      palette[i].rgbBlue = static_cast<BYTE>(qBlue(table[i]));
    }
  }
  return FreeImage_Save(FIF_BMP, image.get(), path.string().c_str(), 0) != 0;
}

// Marks the object as a plain picture. With text box flag and field kind both zero, the font bar
// and the field layout pass over it. A size beyond 32 bits signed is recorded as INT32_MAX.
void SetPictureDefaults(CDrawImage& picture, std::uintmax_t byteCount) {
  picture.pictureByteCount = static_cast<std::int32_t>(std::min<std::uintmax_t>(byteCount, INT32_MAX));
  picture.pictureFlag = 1;
  picture.editing = 0;
  picture.textBoxFlag = 0;
  picture.fieldKind = 0;
  picture.text.clear();
  picture.font = Editor().DefaultObjectFont;
}

// A picture object of the file at `path`, prepared and placed to fit the page.
std::unique_ptr<CDrawImage> FittedPicture(const std::filesystem::path& path, const CDrawDoc& document) {
  auto picture = std::make_unique<CDrawImage>();
  picture->picturePath = path;
  // Has to come before the fitting, which works from the pixel size of the prepared picture.
  picture->PreparePicture(path);
  picture->position = FitPictureRect(picture->Picture().width(), picture->Picture().height(), document.PageWidth(),
                                     document.PageHeight());
  return picture;
}

}  // namespace

// Adds a caption and, to its right, the placeholder as two objects that end up selected together.
// An unknown id returns before the tool, the undo snapshot or the document is touched.
void CDrawView::OnInsertField(int id) {
  const auto* command = std::find_if(std::begin(kFieldCommands), std::end(kFieldCommands),
                                     [id](const FieldCommand& entry) { return entry.id == id; });
  if (command == std::end(kFieldCommands)) return;
  OnMoveTool();
  TakeUndoSnapshot();
  const std::string caption = EditorString(command->caption);
  const std::string placeholder = EditorString(command->placeholder);
  const int dpi = Editor().ScreenDpi > 0 ? Editor().ScreenDpi : 96;
  // The unit is the default font's height in twips divided by 25, used as the width of one
  // character. A height of -16 at 96 dpi gives 240 twips and a unit of 9, so a line is 15 high and
  // an 8-byte caption 72 wide.
  const int unit = (1440 * std::abs(Editor().DefaultObjectFont.height) / dpi) / 25;
  const int height = static_cast<int>(unit * 1.7);
  const QRect client = viewport()->rect();
  // The far corner is built from the size because QRect's own bottom right corner lies one pixel
  // inside it.
  DocRect visible =
      ClientRectToLogical(client.topLeft(), QPoint(client.x() + client.width(), client.y() + client.height()));
  const std::int32_t w = document_.PageWidth();
  visible.left = std::min(visible.left, -(w / 2));
  visible.right = std::min(visible.right, w - w / 2);
  const int x = visible.left + (visible.right - visible.left) / 5;
  // Logical y grows upwards, so the span is negative and adding part of it moves down from the
  // top. With a top of 1000 and a bottom of -1000, a fifth of the way is y = 600.
  const int span = visible.bottom - visible.top;
  const int y = visible.top + (command->row == Row::Fifth     ? span / 5
                               : command->row == Row::Quarter ? span / 4
                                                              : span / 2);
  // These are byte counts, so a character stored in two bytes is given twice the width.
  const int captionLength = static_cast<int>(caption.size()), placeholderLength = static_cast<int>(placeholder.size());
  // The caption has to go first: this call empties the selection, and the placeholder's call then
  // adds to it.
  InsertFieldObject(caption, 1, x, y, unit * captionLength, height, false);
  switch (command->width) {
    case Width::Narrow:
      InsertFieldObject(placeholder, command->kind, x + unit * (captionLength + 1), y, unit * placeholderLength, height,
                        true);
      break;
    case Width::Wide:
      InsertFieldObject(placeholder, command->kind, x + unit * (captionLength + 1), y, 3 * unit * placeholderLength,
                        height, true);
      break;
    case Width::Box:
      InsertFieldObject(placeholder, command->kind, x + unit * captionLength, y, kCommentWidth, 10 * unit, true);
      break;
  }
  document_.SetModifiedFlag();
  Editor().UndoAvailable = 1;
  OnUpdate(kHintList);
}

// `second` tells the placeholder from the caption. The caption clears the old selection and is a
// text box; the placeholder is known by its field kind, with the text box flag at zero.
void CDrawView::InsertFieldObject(const std::string& text, int kind, int left, int top, int width, int height,
                                  bool second) {
  EditorState& e = Editor();
  if (!second) {
    OnUpdate(kHintList);
    e.SelectionList.clear();
  }
  // The box extends downwards from `top`, hence the subtraction. The sums are made in 64 bits and
  // clamped, so a large text width cannot overflow.
  auto field = std::make_unique<CDrawRect>(
      DocRect{left, top, Clamp32(std::int64_t{left} + width), Clamp32(std::int64_t{top} - height)});
  field->fieldKind = kind;
  field->penFlag = 0;
  field->pen.style = kPenInsideFrame;
  field->pen.widthX = field->pen.widthY = 0;
  field->lineWeight = 0;
  field->lineColourName = EditorString(kIdsAuto);
  field->font = e.DefaultObjectFont;
  field->font.height = kFieldFontHeight;
  field->pictureFlag = 0;
  field->semitransparent = 1;
  field->textColour = 0;
  field->textBoxFlag = second ? 0 : 1;
  // 3 is right and 1 falls to left in AlignmentKeyword, so caption and placeholder text meet at
  // the gap between them.
  field->alignment = second ? 1 : 3;
  if (second) field->fontColourName = EditorString(kIdsBlack);
  field->text = text;
  // The document takes ownership, while the selection only holds a pointer to the object.
  CDrawObj& added = document_.AddObject(std::move(field));
  AddToSelection(&added, true);
  if (second) {
    e.DragState = 3;
    e.LastMousePos = {left, top};
  }
}

void CDrawView::OnInsertPicture() {
  OnMoveTool();
  const QString chosen =
      QFileDialog::getOpenFileName(this, QString(), QString(), QtFilter(EditorString(kIdsPictureFilter)));
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = chosen.toStdString();
  // The object keeps its own copy of the file.
  std::string bytes;
  // A true result means the read failed, and nothing has been changed at this point.
  if (platform::ReadWholeFile(path, bytes)) return;
  TakeUndoSnapshot();
  std::unique_ptr<CDrawImage> picture = FittedPicture(path, document_);
  try {
    // The picture was prepared from the chosen file. From here on its path names the temporary
    // copy, so the object no longer depends on the original. If storing fails, the document and
    // selection are left alone.
    picture->picturePath = StorePictureInTempFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } catch (const std::system_error&) {
    return;
  }
  SetPictureDefaults(*picture, bytes.size());
  Editor().SelectionList.clear();
  CDrawObj& added = document_.AddObject(std::move(picture));
  AddToSelection(&added, true);
  Editor().UndoAvailable = 1;
}

bool CDrawView::PasteBitmap(const QImage& bitmap) {
  if (bitmap.isNull()) return false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::filesystem::path path;
  try {
    // Called with no data just to obtain an unused file name. The empty file is removed and the
    // name reused with the .bmp extension.
    path = StorePictureInTempFile({});
  } catch (const std::system_error&) {
    QApplication::restoreOverrideCursor();
    return false;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  path.replace_extension(".bmp");
  const bool written = WriteBmp(bitmap, path);
  // The wait cursor is restored before the result is looked at, so a failed write cannot leave it
  // on.
  QApplication::restoreOverrideCursor();
  if (!written) return false;
  return InsertPictureFile(path);
}

// The object keeps `path` itself rather than a copy, unlike OnInsertPicture, so the file has to
// remain in place as long as the object uses it. The drawing tool is reset even when the insertion
// then fails.
bool CDrawView::InsertPictureFile(const std::filesystem::path& path) {
  EditorState& e = Editor();
  e.CurrentToolShape = 0;
  e.CurrentToolButton = 0;
  e.TextToolChosen = 0;
  TakeUndoSnapshot();
  std::unique_ptr<CDrawImage> picture = FittedPicture(path, document_);
  std::error_code error;
  // A file whose size cannot be read ends the insertion before the selection and the document
  // change.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  SetPictureDefaults(*picture, size);
  e.SelectionList.clear();
  CDrawObj& added = document_.AddObject(std::move(picture));
  AddToSelection(&added, true);
  e.UndoAvailable = 1;
  return true;
}

}  // namespace leafwright
