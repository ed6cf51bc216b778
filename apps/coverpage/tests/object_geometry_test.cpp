/*
 * Checks the geometry of drawing objects without any window: hit testing, freehand points,
 * handles, clones and the shift given to pasted objects. Rectangles are written left, top, right,
 * bottom, with y growing upwards. An object added later lies in front of earlier ones, so the
 * order of the AddObject calls decides which one a hit test finds.
 */
#include <gtest/gtest.h>

#include "leafwright/draw_doc.h"

namespace leafwright {
namespace {

TEST(ObjectGeometry, ObjectAtFindsTheFrontMostObjectTouched) {
  CDrawDoc doc;
  CDrawObj& back = doc.AddObject(std::make_unique<CDrawRect>(DocRect{-100, 100, 100, -100}));
  CDrawObj& front = doc.AddObject(std::make_unique<CDrawRect>(DocRect{0, 50, 50, 0}));
  // A horizontal line: its rectangle is empty, its band of 7 units each side is not.
  CDrawObj& line = doc.AddObject(std::make_unique<CDrawRect>(DocRect{200, 300, 400, 300}, CDrawRect::kLine));
  CDrawObj& ellipse = doc.AddObject(std::make_unique<CDrawRect>(DocRect{-500, 100, -300, -100}, CDrawRect::kEllipse));
  // (10, 10) lies in both rectangles and finds the later one. The line at y 300 is hit 13 above
  // and 14 below, but not 15 above, nor past its end at x 400. (-495, 95) is inside the ellipse's
  // rectangle but outside its curve, while (-300, 0) lies on the curve and counts.
  const struct {
    DocPoint at;
    const CDrawObj* found;
  } cases[] = {
      {{10, 10}, &front},    {{-50, -50}, &back},   {{300, 300}, &line},     {{300, 313}, &line},
      {{300, 315}, nullptr}, {{300, 286}, &line},   {{450, 300}, nullptr},   {{-400, 0}, &ellipse},
      {{-495, 95}, nullptr}, {{-300, 0}, &ellipse}, {{1000, 1000}, nullptr},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(doc.ObjectAt(test.at), test.found) << test.at.x << "," << test.at.y;
  }
  // A vertical line too, whatever the order of its ends.
  CDrawObj& vertical = doc.AddObject(std::make_unique<CDrawRect>(DocRect{600, -200, 600, 200}, CDrawRect::kLine));
  EXPECT_EQ(doc.ObjectAt({610, 0}), &vertical);
  EXPECT_EQ(doc.ObjectAt({616, 0}), nullptr);
}

TEST(ObjectGeometry, FreehandPointsGrowByTenAndSkipRepeats) {
  CDrawRect curve(DocRect{}, CDrawRect::kFreehand);
  curve.objectType = 4;
  for (int i = 0; i < 10; ++i) {
    curve.AddPoint({i, -i});
    // The same point again is dropped, so twenty calls leave ten points.
    curve.AddPoint({i, -i});
  }
  EXPECT_EQ(curve.points.size(), 10u);
  EXPECT_EQ(curve.pointCapacity, 10);
  // The eleventh point no longer fits in ten places, so the capacity grows to 20.
  curve.AddPoint({100, 50});
  EXPECT_EQ(curve.pointCapacity, 20);
  // The position is the bounding box of the points: (9, -9) sets the bottom, (100, 50) the top and
  // right.
  EXPECT_EQ(curve.position, (DocRect{0, 50, 100, -9}));
  curve.OffsetPoints(5, -5);
  EXPECT_EQ(curve.points.back(), (DocPoint{105, 45}));
}

TEST(ObjectGeometry, HandlesClonesAndPastedObjects) {
  CDrawRect box(DocRect{-10, 20, 31, -21});
  EXPECT_EQ(box.HandleCount(), 8);
  // Handles count from 1. Midpoints are cut towards zero: (-10 + 31) / 2 gives 10, and (20 - 21) /
  // 2 gives 0, not -1.
  EXPECT_EQ(box.HandlePoint(2), (DocPoint{10, 20}));
  EXPECT_EQ(box.HandlePoint(4), (DocPoint{31, 0}));
  EXPECT_EQ(box.HandlePoint(7), (DocPoint{-10, -21}));
  CDrawRect line(DocRect{1, 2, 3, 4}, CDrawRect::kLine);
  EXPECT_EQ(line.HandleCount(), 2);
  EXPECT_EQ(line.HandlePoint(2), (DocPoint{3, 4}));

  CDrawDoc doc;
  // Text and field kind get values other than their defaults to show that a clone drops them,
  // while position and pen go along.
  box.text = "not copied";
  box.fieldKind = 14;
  box.pen.colour = 0xFFFFFF;
  CDrawObj& clone = box.Clone(doc);
  EXPECT_STREQ(clone.ClassName(), "CDrawRect");
  EXPECT_EQ(clone.position, box.position);
  EXPECT_EQ(clone.pen.colour, 0xFFFFFFu);
  EXPECT_TRUE(clone.text.empty());
  EXPECT_EQ(clone.fieldKind, 0);
  EXPECT_STREQ(CDrawImage(DocRect{}).Clone()->ClassName(), "CDrawImage");

  doc.AddObject(std::make_unique<CDrawRect>(DocRect{0, 10, 20, -10}));
  auto pasted = std::make_unique<CDrawRect>(DocRect{-10, 20, 31, -21});
  doc.OffsetPastedObject(*pasted);
  // The shift is 10 right and 10 down, with the size kept.
  EXPECT_EQ(pasted->position, (DocRect{0, 10, 41, -31}));
  // At the page's right edge it stays.
  CDrawObj& edge = doc.AddObject(std::make_unique<CDrawRect>(DocRect{800, 0, 860, -10}));
  auto atEdge = std::make_unique<CDrawRect>(edge.position);
  // 860 + 10 would pass the page's right edge at 864, so neither axis moves.
  doc.OffsetPastedObject(*atEdge);
  EXPECT_EQ(atEdge->position, edge.position);
}

}  // namespace
}  // namespace leafwright
