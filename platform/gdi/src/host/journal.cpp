#include "host/journal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "font_realize.h"

namespace platform::gdi {

namespace {

enum class Kind : std::uint8_t { kBlit, kImage, kPath, kLine, kText };

// How an image's pixels are stored: 24-bit rows as they are or in runs of pixels, one-bit rows in
// runs of bytes.
constexpr std::uint8_t kRawRows = 0, kRunPixels = 1, kRunBytes = 2;

// The bytes of a one-bit row that hold its pixels (the rest is padding).
std::size_t OneBitRowBytes(LONG width) { return (std::size_t(width) + 7) / 8; }

// A one-bit image of the largest sides always fits in runs.
static_assert(std::size_t(kJournalMaxImageSide) / 8 * std::size_t(kJournalMaxImageSide) <= kJournalMaxRunImageBytes);

class Writer {
 public:
  explicit Writer(std::vector<BYTE>& out) : out_(out) {}
  template <class T>
  void Put(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const BYTE*>(&v);
    out_.insert(out_.end(), p, p + sizeof v);
  }
  void Rect(const RECTL& r) {
    Put<std::int32_t>(r.left), Put<std::int32_t>(r.top), Put<std::int32_t>(r.right), Put<std::int32_t>(r.bottom);
  }
  void Rects(const std::vector<RECTL>& rects) {
    Put<std::uint32_t>(std::uint32_t(rects.size()));
    for (const RECTL& r : rects) Rect(r);
  }
  void Bytes(const void* p, std::size_t n) {
    out_.insert(out_.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
  }
  // What `write` puts, after a 32-bit count of its bytes.
  template <class F>
  void Sized(F&& write) {
    const std::size_t lengthAt = out_.size();
    Put<std::uint32_t>(0);
    write();
    const auto length = std::uint32_t(out_.size() - lengthAt - 4);
    std::memcpy(out_.data() + lengthAt, &length, 4);
  }

  void Body(const BlitOp& op) {
    Rect(op.rect);
    Put<std::uint8_t>(op.rop3);
  }
  void Body(const ImageOp& op) {
    Rect(op.rect);
    Rect(op.source);
    Put<std::uint8_t>(op.rop3);
    Put<std::uint32_t>(op.stretchMode);
    Bits(op.image->Bits());
  }
  // A 24-bit image's pixels are coded in runs where the image is at most kJournalMaxRunImageBytes
  // (rows as they are above that); a one-bit image keeps its bits: its two colours, then its rows'
  // bytes in runs (its rows at the largest side take half that). In runs, a count with its top bit
  // set repeats the one unit (pixel or byte) that follows, any other count of units follows as they
  // are. A page's images are mostly runs of one colour.
  void Bits(const Image& image) {
    Put<std::int32_t>(image.width);
    Put<std::int32_t>(image.height);
    if (image.format == BMF_1BPP) {
      Put<std::uint8_t>(kRunBytes);
      Put<std::uint32_t>(image.colors[0]);
      Put<std::uint32_t>(image.colors[1]);
      RowsInRuns<1>(image, OneBitRowBytes(image.width));
      return;
    }
    const std::size_t stride = ImageStride(image);
    const bool runs = stride * std::size_t(image.height) <= kJournalMaxRunImageBytes;
    Put<std::uint8_t>(runs ? kRunPixels : kRawRows);
    if (runs) {
      RowsInRuns<3>(image, std::size_t(image.width));
      return;
    }
    for (LONG y = 0; y < image.height; ++y) Bytes(image.bgr.data() + std::size_t(y) * stride, stride);
  }

  // Each row's first `units` units of kUnit bytes, coded in runs.
  template <std::size_t kUnit>
  void RowsInRuns(const Image& image, std::size_t units) {
    Runs<kUnit> coder(*this);
    for (LONG y = 0; y < image.height; ++y) coder.AddRow(image.bgr.data() + std::size_t(y) * ImageStride(image), units);
    coder.End();
  }

  // The run coder of Bits over units of kUnit bytes (a pixel of three, or a byte of bits): runs of
  // kMinRun units or more are repeated, the rest gathered as they are (while a row lasts, as the
  // span of its bytes they take).
  template <std::size_t kUnit>
  class Runs {
   public:
    explicit Runs(Writer& w) : w_(w) {}
    // A row of `width` units, taken a run of one unit at a time (bytes: a stretch of short runs at once).
    void AddRow(const BYTE* row, std::size_t width) {
      for (std::size_t x = 0, n = 0; x < width; x += n) {
        if constexpr (kUnit == 1)
          if (x != 0) x = AddShortRuns(row, x, width);
        n = SameFrom(row + x * kUnit, width - x);
        Add(row + x * kUnit, std::uint32_t(n));
      }
      // The row's bytes go with it: a run still open goes on as its unit alone.
      KeepSpan();
      runStart_ = nullptr;
    }
    void End() {
      EndRun();
      EndLiterals();
    }

   private:
    static constexpr std::uint32_t kMaxCount = 0x7FFFFFFF;
    static constexpr std::size_t kMaxLiteralBytes = kUnit << 16;
    // A repeated unit takes a count, and the literals after it another: three pixels, or a run of
    // bytes as long as those two counts.
    static constexpr std::uint32_t kMinRun = kUnit == 1 ? 8 : 3;
    // How many of the `left` units from `p` on are the unit at `p`: those whose bytes repeat the
    // bytes a unit before, compared 32 and then eight at a time.
    static std::size_t SameFrom(const BYTE* p, std::size_t left) {
      const std::size_t bytes = (left - 1) * kUnit;
      const auto differ = [p](std::size_t i) {
        std::uint64_t a, b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + kUnit, 8);
        return a ^ b;
      };
      std::size_t i = 0;
      while (i + 32 <= bytes && (differ(i) | differ(i + 8) | differ(i + 16) | differ(i + 24)) == 0) i += 32;
      for (; i + 8 <= bytes; i += 8)
        if (const std::uint64_t d = differ(i); d != 0) return 1 + (i + std::size_t(std::countr_zero(d)) / 8) / kUnit;
      while (i < bytes && p[i] == p[i + kUnit]) ++i;
      return 1 + i / kUnit;
    }
    // From a run's start `x` after the row's first, the bytes up to the next run of kMinRun or to the
    // row's last run, taken as one span: what ending each short run there on its own would keep.
    // Returns where the runs go on.
    std::size_t AddShortRuns(const BYTE* row, std::size_t x, std::size_t width) {
      const std::size_t end = ShortRunsEnd(row, x, width);
      if (end == x) return x;
      EndRun();
      const std::size_t kept = literals_.size() + std::size_t(spanEnd_ - spanBegin_);
      if (kept + (end - x) >= kMaxLiteralBytes) {
        // The literals fill on the way: the runs one at a time, ending them where they do.
        for (std::size_t n = 0; x < end; x += n) {
          n = SameFrom(row + x, end - x);
          Add(row + x, std::uint32_t(n));
        }
        EndRun();
        return end;
      }
      if (spanBegin_ == spanEnd_) spanBegin_ = row + x;
      spanEnd_ = row + end;
      return end;
    }
    // The first run of kMinRun bytes or more from the run start `x` on, or the row's last run: the
    // bytes' equal neighbours counted eight at a time.
    static std::size_t ShortRunsEnd(const BYTE* row, std::size_t x, std::size_t width) {
      constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
      std::size_t i = x, equal = 0;  // `equal`: bytes before i that match the byte after them
      for (; i + 9 <= width; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, row + i, 8);
        std::memcpy(&b, row + i + 1, 8);
        const std::uint64_t d = a ^ b;
        // The top bit of each byte where the neighbours differ.
        const std::uint64_t differ = (((d & kLow7) + kLow7) | d) & kHigh;
        if (differ == 0) {
          equal += 8;
        } else {
          const std::size_t first = std::size_t(std::countr_zero(differ)) / 8;
          if (equal + first >= kMinRun - 1) return i - equal;
          equal = std::size_t(std::countl_zero(differ)) / 8;
        }
        if (equal >= kMinRun - 1) return i + 8 - equal;
      }
      for (; i + 1 < width; ++i) {
        equal = row[i] == row[i + 1] ? equal + 1 : 0;
        if (equal >= kMinRun - 1) return i + 1 - equal;
      }
      // No long run: up to the row's last run, which stays open for the next row.
      std::size_t last = width - 1;
      while (last > x && row[last - 1] == row[last]) --last;
      return last;
    }
    // `n` units like the one at `p`: the open run goes on while it is the same unit and not full.
    void Add(const BYTE* p, std::uint32_t n) {
      std::uint32_t unit = 0;
      for (std::size_t i = 0; i < kUnit; ++i) unit |= std::uint32_t(p[i]) << (8 * i);
      while (n != 0) {
        if (count_ == 0 || unit != unit_ || count_ == kMaxCount) {
          EndRun();
          unit_ = unit, count_ = 0, runStart_ = p;
        }
        const std::uint32_t taken = std::min(n, kMaxCount - count_);
        count_ += taken, n -= taken, p += std::size_t(taken) * kUnit;
      }
    }
    void EndRun() {
      if (count_ >= kMinRun) {
        EndLiterals();
        w_.Put<std::uint32_t>(0x80000000u | count_);
        PutUnit(w_.out_, unit_);
      } else if (count_ != 0) {
        // A short run of this row follows the span (the runs before it in the row were short, or
        // ended the literals); one begun in a row before is put as its units.
        if (runStart_ != nullptr) {
          if (spanBegin_ == spanEnd_) spanBegin_ = runStart_;
          spanEnd_ = runStart_ + std::size_t(count_) * kUnit;
        } else {
          for (std::uint32_t i = 0; i < count_; ++i) PutUnit(literals_, unit_);
        }
        if (literals_.size() + std::size_t(spanEnd_ - spanBegin_) >= kMaxLiteralBytes) EndLiterals();
      }
      count_ = 0;
    }
    void KeepSpan() {
      literals_.insert(literals_.end(), spanBegin_, spanEnd_);
      spanBegin_ = spanEnd_ = nullptr;
    }
    void EndLiterals() {
      const std::size_t bytes = literals_.size() + std::size_t(spanEnd_ - spanBegin_);
      if (bytes == 0) return;
      w_.Put<std::uint32_t>(std::uint32_t(bytes / kUnit));
      w_.Bytes(literals_.data(), literals_.size());
      w_.Bytes(spanBegin_, std::size_t(spanEnd_ - spanBegin_));
      literals_.clear();
      spanBegin_ = spanEnd_ = nullptr;
    }
    static void PutUnit(std::vector<BYTE>& out, std::uint32_t unit) {
      for (std::size_t i = 0; i < kUnit; ++i) out.push_back(BYTE(unit >> (8 * i)));
    }
    Writer& w_;
    std::vector<BYTE> literals_;                            // literals kept from rows before
    const BYTE *spanBegin_ = nullptr, *spanEnd_ = nullptr;  // literals in the row's own bytes, after those
    const BYTE* runStart_ = nullptr;  // where the open run began in the row; null: in a row before
    std::uint32_t unit_ = 0, count_ = 0;
  };

  void Body(const PathOp& op) {
    Put<std::uint8_t>(std::uint8_t(op.fill | op.stroke << 1 | op.winding << 2));
    Put<std::uint32_t>(std::uint32_t(op.figures.size()));
    for (const DeviceFigure& figure : op.figures) {
      Put<std::uint8_t>(figure.closed);
      Put<std::uint32_t>(std::uint32_t(figure.points.size()));
      for (POINTFIX p : figure.points) Put<std::int32_t>(p.x), Put<std::int32_t>(p.y);
    }
  }
  void Body(const LineOp& op) {
    Put<std::int32_t>(op.from.x), Put<std::int32_t>(op.from.y), Put<std::int32_t>(op.to.x), Put<std::int32_t>(op.to.y);
  }
  void Body(const TextOp& op) {
    Font(op.device);
    Put<std::int32_t>(op.origin.x), Put<std::int32_t>(op.origin.y);
    Put<std::uint32_t>(std::uint32_t(op.text.size()));
    for (char16_t c : op.text) Put<std::uint16_t>(c);
    Put<std::uint32_t>(std::uint32_t(op.dx.size()));
    for (INT d : op.dx) Put<std::int32_t>(d);
    Put<std::uint8_t>(op.opaque.has_value());
    if (op.opaque) Rect(*op.opaque);
    Rects(op.bars);
    Put<std::uint32_t>(op.fore);
    Put<std::uint32_t>(op.back);
  }
  void Font(const LOGFONTW& lf) {
    Put<std::int32_t>(lf.lfHeight), Put<std::int32_t>(lf.lfWidth), Put<std::int32_t>(lf.lfEscapement);
    Put<std::int32_t>(lf.lfOrientation), Put<std::int32_t>(lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                   lf.lfQuality, lf.lfPitchAndFamily})
      Put<std::uint8_t>(b);
    for (WCHAR c : lf.lfFaceName) Put<std::uint16_t>(std::uint16_t(c));
  }

 private:
  std::vector<BYTE>& out_;
};

[[noreturn]] void Damaged(const std::string& what) { throw JournalError("damaged journal: " + what); }

class Reader {
 public:
  explicit Reader(std::span<const BYTE> in) : in_(in) {}
  std::size_t Left() const { return in_.size() - at_; }
  template <class T>
  T Get() {
    if (Left() < sizeof(T)) Damaged("record cut short");
    T v;
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  // A count of items of `itemSize` bytes each: no more than the bytes left can hold, nor `limit`.
  std::uint32_t Count(std::size_t itemSize, std::uint32_t limit) {
    const auto n = Get<std::uint32_t>();
    if (n > limit || std::size_t(n) * itemSize > Left()) Damaged("count beyond its record");
    return n;
  }
  std::span<const BYTE> Take(std::size_t n) {
    if (Left() < n) Damaged("record cut short");
    std::span<const BYTE> part = in_.subspan(at_, n);
    at_ += n;
    return part;
  }
  RECTL Rect() {
    RECTL r;
    r.left = Get<std::int32_t>(), r.top = Get<std::int32_t>(), r.right = Get<std::int32_t>();
    r.bottom = Get<std::int32_t>();
    return r;
  }
  std::vector<RECTL> Rects() {
    std::vector<RECTL> rects(Count(16, kJournalMaxItems));
    for (RECTL& r : rects) r = Rect();
    return rects;
  }
  double Finite(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e9) Damaged("number out of range");
    return v;
  }

 private:
  std::span<const BYTE> in_;
  std::size_t at_ = 0;
};

LOGFONTW ReadFont(Reader& r) {
  LOGFONTW lf{};
  lf.lfHeight = r.Get<std::int32_t>(), lf.lfWidth = r.Get<std::int32_t>(), lf.lfEscapement = r.Get<std::int32_t>();
  lf.lfOrientation = r.Get<std::int32_t>(), lf.lfWeight = r.Get<std::int32_t>();
  for (BYTE* b : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet, &lf.lfOutPrecision,
                  &lf.lfClipPrecision, &lf.lfQuality, &lf.lfPitchAndFamily})
    *b = r.Get<std::uint8_t>();
  for (WCHAR& c : lf.lfFaceName) c = WCHAR(r.Get<std::uint16_t>());
  lf.lfFaceName[31] = 0;
  if (std::abs(lf.lfHeight) > 100000 || std::abs(lf.lfWidth) > 100000) Damaged("font size out of range");
  return lf;
}

// Rows of `width` units of kUnit bytes coded in runs (Writer::Runs), appended to `bits` as the
// runs fill them, each padded with zeros to `stride`.
template <std::size_t kUnit>
void ReadRuns(Reader& r, std::vector<BYTE>& bits, std::size_t width, LONG height, std::size_t stride) {
  bits.reserve(stride * std::size_t(height));
  const std::size_t padding = stride - width * kUnit;
  const std::uint64_t units = std::uint64_t(width) * std::uint64_t(height);
  std::size_t x = 0;
  const auto put = [&](const BYTE* from, std::uint32_t n, bool repeat) {
    while (n != 0) {
      const std::size_t k = std::min<std::size_t>(n, width - x);
      if (!repeat) {
        bits.insert(bits.end(), from, from + k * kUnit);
        from += k * kUnit;
      } else if (std::equal(from + 1, from + kUnit, from)) {
        bits.insert(bits.end(), k * kUnit, from[0]);
      } else {
        // The unit, then what is written so far copied after itself.
        const std::size_t at = bits.size(), length = k * kUnit;
        bits.resize(at + length);
        BYTE* run = bits.data() + at;
        std::memcpy(run, from, kUnit);
        for (std::size_t done = kUnit; done < length; done *= 2)
          std::memcpy(run + done, run, std::min(done, length - done));
      }
      x += k, n -= std::uint32_t(k);
      if (x == width) bits.insert(bits.end(), padding, 0), x = 0;
    }
  };
  for (std::uint64_t done = 0; done < units;) {
    const auto count = r.Get<std::uint32_t>();
    const std::uint32_t n = count & 0x7FFFFFFF;
    if (n == 0 || n > units - done) Damaged("image run beyond the image");
    if (count & 0x80000000u)
      put(r.Take(kUnit).data(), n, true);
    else
      put(r.Take(std::size_t(n) * kUnit).data(), n, false);
    done += n;
  }
}

std::shared_ptr<Image> ReadBits(Reader& r) {
  auto image = std::make_shared<Image>();
  image->width = r.Get<std::int32_t>();
  image->height = r.Get<std::int32_t>();
  if (image->width <= 0 || image->height <= 0 || image->width > kJournalMaxImageSide ||
      image->height > kJournalMaxImageSide)
    Damaged("image size");
  const auto coding = r.Get<std::uint8_t>();
  if (coding == kRunBytes) {
    image->format = BMF_1BPP;
    image->colors[0] = r.Get<std::uint32_t>();
    image->colors[1] = r.Get<std::uint32_t>();
  } else if (coding != kRawRows && coding != kRunPixels) {
    Damaged("image coding");
  }
  const std::size_t stride = ImageStride(*image), size = stride * std::size_t(image->height);
  if (coding == kRawRows) {
    std::span<const BYTE> bits = r.Take(size);
    image->bgr.assign(bits.begin(), bits.end());
    return image;
  }
  if (size > kJournalMaxRunImageBytes) Damaged("image coding");
  if (coding == kRunBytes)
    ReadRuns<1>(r, image->bgr, OneBitRowBytes(image->width), image->height, stride);
  else
    ReadRuns<3>(r, image->bgr, std::size_t(image->width), image->height, stride);
  return image;
}

std::shared_ptr<SharedImage> ReadImage(Reader& r, const RECTL& source) {
  auto image = ReadBits(r);
  if (source.left < 0 || source.top < 0 || source.right > image->width || source.bottom > image->height ||
      source.left >= source.right || source.top >= source.bottom)
    Damaged("image source outside the image");
  return std::make_shared<SharedImage>(std::move(image));
}

Operation ReadOperation(Reader& r, const RealizeJournalFont& realize) {
  Operation op;
  const auto kind = r.Get<std::uint8_t>();
  op.bounds = r.Rect();
  op.clip = r.Rects();
  const auto brushKind = r.Get<std::uint8_t>();
  if (brushKind > std::uint8_t(LogBrush::Kind::kPattern)) Damaged("brush kind");
  op.brush.kind = LogBrush::Kind(brushKind);
  op.brush.color = r.Get<std::uint32_t>();
  op.brush.hatch = r.Get<std::uint32_t>();
  if (op.brush.hatch >= HS_DDI_MAX) Damaged("hatch style");
  if (op.brush.kind == LogBrush::Kind::kPattern) op.brush.pattern = ReadBits(r);
  op.pen.style = r.Get<std::uint32_t>();
  op.pen.width = r.Finite(r.Get<double>());
  if (op.pen.width < 0) Damaged("pen width");
  op.pen.color = r.Get<std::uint32_t>();
  for (FLOATL* f : {&op.world.eM11, &op.world.eM12, &op.world.eM21, &op.world.eM22, &op.world.eDx, &op.world.eDy})
    *f = FLOATL(r.Finite(r.Get<float>()));
  op.rop2 = r.Get<std::uint32_t>();
  if (op.rop2 < R2_BLACK || op.rop2 > R2_WHITE) Damaged("mix");
  op.opaque = r.Get<std::uint8_t>() != 0;
  switch (Kind(kind)) {
    case Kind::kBlit: {
      BlitOp blit;
      blit.rect = r.Rect();
      blit.rop3 = r.Get<std::uint8_t>();
      op.what = blit;
      break;
    }
    case Kind::kImage: {
      ImageOp image;
      image.rect = r.Rect();
      image.source = r.Rect();
      image.rop3 = r.Get<std::uint8_t>();
      image.stretchMode = r.Get<std::uint32_t>();
      if (image.stretchMode < BLACKONWHITE || image.stretchMode > HALFTONE) Damaged("stretch mode");
      image.image = ReadImage(r, image.source);
      op.what = std::move(image);
      break;
    }
    case Kind::kPath: {
      PathOp path;
      const auto flags = r.Get<std::uint8_t>();
      path.fill = flags & 1, path.stroke = flags & 2, path.winding = flags & 4;
      path.figures.resize(r.Count(5, kJournalMaxItems));
      for (DeviceFigure& figure : path.figures) {
        figure.closed = r.Get<std::uint8_t>() != 0;
        figure.points.resize(r.Count(8, kJournalMaxItems));
        for (POINTFIX& p : figure.points) p.x = r.Get<std::int32_t>(), p.y = r.Get<std::int32_t>();
      }
      op.what = std::move(path);
      break;
    }
    case Kind::kLine: {
      LineOp line;
      line.from.x = r.Get<std::int32_t>(), line.from.y = r.Get<std::int32_t>();
      line.to.x = r.Get<std::int32_t>(), line.to.y = r.Get<std::int32_t>();
      op.what = line;
      break;
    }
    case Kind::kText: {
      TextOp text;
      text.device = ReadFont(r);
      text.origin.x = r.Get<std::int32_t>(), text.origin.y = r.Get<std::int32_t>();
      text.text.resize(r.Count(2, kJournalMaxItems));
      for (char16_t& c : text.text) c = char16_t(r.Get<std::uint16_t>());
      text.dx.resize(r.Count(4, kJournalMaxItems));
      if (!text.dx.empty() && text.dx.size() != text.text.size()) Damaged("advances do not match the text");
      for (INT& d : text.dx) d = r.Get<std::int32_t>();
      if (r.Get<std::uint8_t>() != 0) text.opaque = r.Rect();
      text.bars = r.Rects();
      text.fore = r.Get<std::uint32_t>();
      text.back = r.Get<std::uint32_t>();
      text.font = realize(text.device);
      if (!text.font) Damaged("font cannot be realized");
      op.what = std::move(text);
      break;
    }
    default:
      Damaged("operation kind");
  }
  return op;
}

LONG Scale(LONG v, double by) { return DeviceCoordinate(v * by); }
RECTL Scale(const RECTL& r, double sx, double sy) {
  return {Scale(r.left, sx), Scale(r.top, sy), Scale(r.right, sx), Scale(r.bottom, sy)};
}
POINTL Scale(POINTL p, double sx, double sy) { return {Scale(p.x, sx), Scale(p.y, sy)}; }

// The page's bytes appended to `out`.
void AppendPage(std::vector<BYTE>& out, const DisplayList& page) {
  Writer w(out);
  w.Put<std::uint32_t>(kJournalMagic);
  w.Put<std::uint32_t>(kJournalVersion);
  w.Put<std::uint32_t>(std::uint32_t(page.size()));
  for (const Operation& op : page)
    w.Sized([&] {
      w.Put<std::uint8_t>(std::uint8_t(op.what.index()));
      w.Rect(op.bounds);
      w.Rects(op.clip);
      w.Put<std::uint8_t>(std::uint8_t(op.brush.kind));
      w.Put<std::uint32_t>(op.brush.color);
      w.Put<std::uint32_t>(op.brush.hatch);
      if (op.brush.kind == LogBrush::Kind::kPattern)
        w.Bits(op.brush.pattern ? *op.brush.pattern : Image{1, 1, {0, 0, 0, 0}});
      w.Put<std::uint32_t>(op.pen.style);
      w.Put<double>(op.pen.width);
      w.Put<std::uint32_t>(op.pen.color);
      for (FLOATL f : {op.world.eM11, op.world.eM12, op.world.eM21, op.world.eM22, op.world.eDx, op.world.eDy})
        w.Put<float>(f);
      w.Put<std::uint32_t>(op.rop2);
      w.Put<std::uint8_t>(op.opaque);
      std::visit([&](const auto& what) { w.Body(what); }, op.what);
    });
}

// A frame's fields before the page's length: the recorded size and the DEVMODE.
void FrameHead(Writer& w, SIZEL recorded, std::span<const BYTE> devmode) {
  w.Put<std::uint32_t>(std::uint32_t(recorded.cx));
  w.Put<std::uint32_t>(std::uint32_t(recorded.cy));
  w.Put<std::uint32_t>(std::uint32_t(devmode.size()));
  w.Bytes(devmode.data(), devmode.size());
}

}  // namespace

std::vector<BYTE> WriteJournalPage(const DisplayList& page) {
  std::vector<BYTE> out;
  AppendPage(out, page);
  return out;
}

DisplayList ReadJournalPage(std::span<const BYTE> bytes, const RealizeJournalFont& realize) {
  Reader r(bytes);
  if (r.Get<std::uint32_t>() != kJournalMagic) Damaged("not a journal page");
  if (const auto version = r.Get<std::uint32_t>(); version != kJournalVersion)
    Damaged("version " + std::to_string(version) + " is not known");
  // An operation takes at least its length and fixed fields.
  const std::uint32_t count = r.Count(4 + 60, kJournalMaxOperations);
  DisplayList page;
  page.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto length = r.Get<std::uint32_t>();
    Reader record(r.Take(length));
    page.push_back(ReadOperation(record, realize));
    if (record.Left() != 0) Damaged("operation longer than its fields");
  }
  if (r.Left() != 0) Damaged("bytes after the last operation");
  return page;
}

void AppendJournalFrame(std::vector<BYTE>& out, SIZEL recorded, std::span<const BYTE> devmode,
                        const DisplayList& page) {
  Writer w(out);
  FrameHead(w, recorded, devmode);
  w.Sized([&] { AppendPage(out, page); });
}

std::vector<JournalFrame> SplitJournalJob(std::span<const BYTE> job) {
  Reader r(job);
  std::vector<JournalFrame> frames;
  while (r.Left() != 0) {
    JournalFrame frame;
    const auto cx = r.Get<std::uint32_t>(), cy = r.Get<std::uint32_t>();
    if (cx == 0 || cy == 0 || cx > kJournalMaxPageSide || cy > kJournalMaxPageSide) Damaged("page size");
    frame.recorded = {LONG(cx), LONG(cy)};
    const auto devmodeSize = r.Get<std::uint32_t>();
    if ((devmodeSize != 0 && devmodeSize < sizeof(DEVMODEW)) || devmodeSize > kJournalMaxDevmode)
      Damaged("DEVMODE size");
    frame.devmode = r.Take(devmodeSize);
    if (devmodeSize != 0) {
      DEVMODEW head;
      std::memcpy(&head, frame.devmode.data(), sizeof head);
      if (head.dmSize < offsetof(DEVMODEW, dmFields) || std::size_t(head.dmSize) + head.dmDriverExtra > devmodeSize)
        Damaged("DEVMODE size");
    }
    frame.page = r.Take(r.Get<std::uint32_t>());
    frames.push_back(frame);
  }
  return frames;
}

void ScaleJournalPage(DisplayList& page, SIZEL record, SIZEL render, const RealizeJournalFont& realize) {
  if (record.cx <= 0 || record.cy <= 0 || render.cx <= 0 || render.cy <= 0) Damaged("page size");
  if (record.cx == render.cx && record.cy == render.cy) return;
  const double sx = double(render.cx) / record.cx, sy = double(render.cy) / record.cy;
  for (Operation& op : page) {
    // What an operation may touch rounds outward, and keeps the pixel a cosmetic pen adds around it.
    op.bounds = {LONG(std::floor(op.bounds.left * sx)) - 1, LONG(std::floor(op.bounds.top * sy)) - 1,
                 LONG(std::ceil(op.bounds.right * sx)) + 1, LONG(std::ceil(op.bounds.bottom * sy)) + 1};
    for (RECTL& r : op.clip) r = Scale(r, sx, sy);
    op.pen.width *= std::sqrt(sx * sy);
    op.world = {FLOATL(op.world.eM11 * sx), FLOATL(op.world.eM12 * sy), FLOATL(op.world.eM21 * sx),
                FLOATL(op.world.eM22 * sy), FLOATL(op.world.eDx * sx),  FLOATL(op.world.eDy * sy)};
    struct {
      double sx, sy;
      const RealizeJournalFont& realize;
      void operator()(BlitOp& o) const { o.rect = Scale(o.rect, sx, sy); }
      void operator()(ImageOp& o) const { o.rect = Scale(o.rect, sx, sy); }
      void operator()(PathOp& o) const {
        for (DeviceFigure& f : o.figures)
          for (POINTFIX& p : f.points) p = {Scale(p.x, sx), Scale(p.y, sy)};
      }
      void operator()(LineOp& o) const { o.from = Scale(o.from, sx, sy), o.to = Scale(o.to, sx, sy); }
      void operator()(TextOp& o) const {
        o.device.lfHeight = Scale(o.device.lfHeight, sy);
        o.device.lfWidth = Scale(o.device.lfWidth, sx);
        o.origin = Scale(o.origin, sx, sy);
        for (INT& d : o.dx) d = Scale(d, sx);
        if (o.opaque) o.opaque = Scale(*o.opaque, sx, sy);
        for (RECTL& r : o.bars) r = Scale(r, sx, sy);
        o.font = realize(o.device);
        if (!o.font) Damaged("font cannot be realized");
      }
    } scale{sx, sy, realize};
    std::visit(scale, op.what);
  }
}

}  // namespace platform::gdi
