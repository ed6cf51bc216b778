// Clip objects on pixman regions: complexity, enumeration in y-x bands in four directions, and the
// clip as a path.
#include <algorithm>

#include "draw.h"

namespace platform::gdi {

Clip::Clip() { pixman_region32_init(&region); }
Clip::~Clip() { pixman_region32_fini(&region); }

namespace {

// The boxes belong to the region and go stale when it changes or is finished, so they are copied
// out.
std::vector<RECTL> RegionRects(pixman_region32_t* region) {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
  std::vector<RECTL> rects;
  rects.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return rects;
}

}  // namespace

// Answers the parts of bounds that the clip lets through, as rectangles that do not overlap; an
// empty result means there is nothing to draw.
std::vector<RECTL> ClipRects(CLIPOBJ* pco, const RECTL& bounds) {
  if (IsEmpty(bounds)) return {};
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) return {bounds};
  Clip* clip = ClipOf(pco);
  // Other clips, and a CLIPOBJ with no engine Clip behind it, are described by rclBounds alone.
  if (pco->iDComplexity != DC_COMPLEX || clip == nullptr) {
    const RECTL r = Intersect(bounds, pco->rclBounds);
    return IsEmpty(r) ? std::vector<RECTL>{} : std::vector<RECTL>{r};
  }
  pixman_region32_t part;
  pixman_region32_init(&part);
  // Works on a temporary region so that the clip stays unchanged. The unsigned casts rely on
  // bounds not being empty, which was checked on entry.
  pixman_region32_intersect_rect(&part, &clip->region, bounds.left, bounds.top, unsigned(bounds.right - bounds.left),
                                 unsigned(bounds.bottom - bounds.top));
  auto rects = RegionRects(&part);
  pixman_region32_fini(&part);
  return rects;
}

// Rebuilds the region as the union of the rectangles, dropping empty ones. With none left, the
// bounds become empty under DC_RECT, so the clip lets nothing through, unlike a trivial clip.
void SetClipRectangles(CLIPOBJ* pco, const std::vector<RECTL>& rectangles) {
  Clip* clip = ClipOf(pco);
  if (clip == nullptr) return;
  std::vector<pixman_box32_t> boxes;
  for (const RECTL& r : rectangles)
    if (!IsEmpty(r)) boxes.push_back({r.left, r.top, r.right, r.bottom});
  pixman_region32_fini(&clip->region);
  pixman_region32_init(&clip->region);
  for (const auto& b : boxes)
    pixman_region32_union_rect(&clip->region, &clip->region, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
  const pixman_box32_t* extents = pixman_region32_extents(&clip->region);
  // Counted after the union, since pixman merges what touches: {0,0,10,10} and {10,0,20,10} become
  // one box, and the clip is DC_RECT rather than DC_COMPLEX.
  const int count = pixman_region32_n_rects(&clip->region);
  pco->rclBounds = {extents->x1, extents->y1, extents->x2, extents->y2};
  pco->iDComplexity = count > 1 ? DC_COMPLEX : DC_RECT;
  pco->iFComplexity = count <= 1 ? FC_RECT : count <= 4 ? FC_RECT4 : FC_COMPLEX;
  pco->iMode = TC_RECTANGLES;
  // A changed iUniq tells a driver that caches by it that its copy of the clip is out of date.
  ++pco->iUniq;
}

void SetClipTrivial(CLIPOBJ* pco, const RECTL& bounds) {
  Clip* clip = ClipOf(pco);
  if (clip == nullptr) return;
  pixman_region32_fini(&clip->region);
  // Clamped at zero because a negative width or height would turn into a huge unsigned one.
  pixman_region32_init_rect(&clip->region, bounds.left, bounds.top, unsigned(std::max(0, bounds.right - bounds.left)),
                            unsigned(std::max(0, bounds.bottom - bounds.top)));
  pco->rclBounds = bounds;
  pco->iDComplexity = DC_TRIVIAL;
  pco->iFComplexity = FC_RECT;
  ++pco->iUniq;
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The new clip is trivial, so ClipRects passes bounds through whole until rectangles are set.
SUITE_EXPORT CLIPOBJ* EngCreateClip() {
  auto clip = std::make_unique<Clip>();
  clip->obj.iDComplexity = DC_TRIVIAL;
  clip->obj.iFComplexity = FC_RECT;
  return Adopt(&EngineState::clips, std::move(clip));
}

SUITE_EXPORT void EngDeleteClip(CLIPOBJ* pco) { Destroy<Clip>(&EngineState::clips, pco); }

// Takes a snapshot of the rectangles in the wanted order and rewinds the cursor for CLIPOBJ_bEnum.
// Later changes to the clip do not reach an enumeration already started.
SUITE_EXPORT ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) {
  Clip* clip = ClipOf(pco);
  if (clip == nullptr || iType != CT_RECTANGLES) return 0xFFFFFFFF;
  std::vector<RECTL> rects;
  if (pco->iDComplexity == DC_COMPLEX) {
    rects = RegionRects(&clip->region);
  } else if (!IsEmpty(pco->rclBounds)) {
    rects = {pco->rclBounds};
  }
  // pixman keeps y-x bands top to bottom, left to right; the other directions reverse one or both.
  const bool leftwards = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
  const bool upwards = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
  if (upwards) {
    // Reverses the order of the bands; the stable sort keeps left to right within each band.
    std::stable_sort(rects.begin(), rects.end(), [](const RECTL& a, const RECTL& b) { return a.top > b.top; });
  }
  if (leftwards) {
    // Rectangles of one band share their top, so each run of equal tops is reversed on its own.
    for (std::size_t i = 0; i < rects.size();) {
      std::size_t j = i;
      while (j < rects.size() && rects[j].top == rects[i].top) ++j;
      std::reverse(rects.begin() + std::ptrdiff_t(i), rects.begin() + std::ptrdiff_t(j));
      i = j;
    }
  }
  clip->enumeration = std::move(rects);
  clip->next = 0;
  const auto count = static_cast<ULONG>(clip->enumeration.size());
  // Over the limit, the count is withheld but the enumeration stands: 5 rectangles with a limit of
  // 4 answer 0xFFFFFFFF, and CLIPOBJ_bEnum still delivers all 5.
  return cLimit != 0 && count > cLimit ? 0xFFFFFFFF : count;
}

SUITE_EXPORT BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  Clip* clip = ClipOf(pco);
  if (clip == nullptr || pul == nullptr || cj < sizeof(ULONG)) return FALSE;
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  // The count field comes first, then the rectangles: 36 bytes hold (36 - 4) / 16 = 2. The buffer
  // needs room for at least one, or the cursor does not advance.
  const std::size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  const std::size_t n = std::min(room, clip->enumeration.size() - clip->next);
  out->c = static_cast<ULONG>(n);
  for (std::size_t i = 0; i < n; ++i) out->arcl[i] = clip->enumeration[clip->next + i];
  clip->next += n;
  // TRUE means more remain. The last batch arrives together with FALSE, so callers must use the
  // batch before they test the result.
  return clip->next < clip->enumeration.size() ? TRUE : FALSE;
}

// Makes one closed figure for each clip rectangle. The caller owns the path and frees it with
// EngDeletePath.
SUITE_EXPORT PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  if (pco == nullptr) return nullptr;
  std::vector<RECTL> rects;
  if (Clip* clip = ClipOf(pco); clip != nullptr && pco->iDComplexity == DC_COMPLEX) {
    rects = RegionRects(&clip->region);
  } else {
    rects = {pco->rclBounds};
  }
  PATHOBJ* path = EngCreatePath();
  if (path == nullptr) return nullptr;
  for (const RECTL& r : rects) {
    // Path coordinates are 28.4 fixed point, so pixel 3 becomes 48. The figure starts at the top
    // left and runs through the top right, bottom right and bottom left.
    POINTFIX corners[3] = {{r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}};
    if (!PATHOBJ_bMoveTo(path, {r.left * 16, r.top * 16}) || !PATHOBJ_bPolyLineTo(path, corners, 3) ||
        !PATHOBJ_bCloseFigure(path)) {
      EngDeletePath(path);
      return nullptr;
    }
  }
  return path;
}
