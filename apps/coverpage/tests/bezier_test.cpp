/*
 * Checks the curve arithmetic: turning an ellipse into Bezier points, walking a segment by length,
 * splitting it and rounding its points. The expected values are worked out by hand, so a change in
 * rounding or clamping shows up as a different number. The tests share only the constant straight
 * segment and can run in any order.
 */
#include "leafwright/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace leafwright {
namespace {

// With the control points at thirds, x is 100 * t, so lengths along this segment read directly as
// parameters: 40 units end at t = 0.4.
constexpr BezierSegment kStraight{{0, 0}, {100.0 / 3, 0}, {200.0 / 3, 0}, {100, 0}};

TEST(Bezier, EllipseInASquareOfOneHundred) {
  // Four curves share their end points, which makes 13 points, starting and ending at the middle
  // of the left side. Control points lie 0.27614 * 100 = 27.6 from the centre, cut to 27, hence 23
  // and 77.
  const std::array<DocPoint, 13> expected{{{0, 50},
                                           {0, 23},
                                           {23, 0},
                                           {50, 0},
                                           {77, 0},
                                           {100, 23},
                                           {100, 50},
                                           {100, 77},
                                           {77, 100},
                                           {50, 100},
                                           {23, 100},
                                           {0, 77},
                                           {0, 50}}};
  EXPECT_EQ(EllipseToBezier({0, 0, 100, 100}), expected);
}

TEST(Bezier, EllipseOfTheWholeCoordinateRangeDoesNotOverflow) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const auto points = EllipseToBezier({kMin, kMin, kMax, kMax});
  EXPECT_EQ(points[0], (DocPoint{kMin, 0}));
  EXPECT_EQ(points[6], (DocPoint{kMax, 0}));
  EXPECT_EQ(points[1].y, -1186022469);  // (2^32 - 1) x 0.2761423749154 above the centre
}

TEST(Bezier, AdvanceAlongAStraightSegment) {
  struct Case {
    int length;
    double t;       // expected parameter, within 0.01
    int remaining;  // expected length still to go
  };
  const Case cases[] = {
      {40, 0.4, 0},    // ends within half a unit of 40
      {100, 1.0, 0},   // exactly the segment
      {150, 1.0, 50},  // past its end: the rest is still to go
      {0, 0.0, 0},     // nothing to walk
      {1, 0.01, 0},    // a short length, measured from the rounded start
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.length);
    // Advance takes the length by reference and leaves in it what it could not walk, so each case
    // needs a fresh copy.
    int remaining = test.length;
    EXPECT_NEAR(kStraight.Advance(remaining), test.t, 0.01);
    EXPECT_EQ(remaining, test.remaining);
  }
}

TEST(Bezier, AdvanceAlongACurveWalksItsArcLength) {
  // A quarter circle of radius 100 is about 157 units long; 78 of them end near its middle.
  const BezierSegment quarter{{100, 0}, {100, 55.228}, {55.228, 100}, {0, 100}};
  int remaining = 78;
  const double t = quarter.Advance(remaining);
  EXPECT_EQ(remaining, 0);
  EXPECT_NEAR(t, 0.5, 0.02);
  // Longer than the whole curve: the parameter stops at exactly 1 and about 1000 - 157 = 843 units
  // are left over.
  remaining = 1000;
  EXPECT_EQ(quarter.Advance(remaining), 1.0);
  EXPECT_NEAR(remaining, 1000 - 157, 1);
}

// Comparisons with NaN are false, so a search that waits for its error to become small could run
// forever. Returning at all is half the test; the final check also fails if t itself is NaN.
TEST(Bezier, AdvanceOverASegmentOfNoNumbersEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BezierSegment broken{{0, 0}, {nan, 0}, {0, nan}, {1e308, -1e308}};
  int remaining = 40;
  const double t = broken.Advance(remaining);
  EXPECT_LE(t, 1.0);
}

TEST(Bezier, SplitAndHalve) {
  BezierSegment segment = kStraight;
  BezierSegment first;
  // Split hands the front part to its second argument and keeps the rest in the segment itself. At
  // 0 the front part shrinks to the start point and the segment stays unchanged.
  segment.Split(0, first);
  EXPECT_EQ(segment, kStraight);
  EXPECT_EQ(first.p0, kStraight.p0);
  EXPECT_EQ(first.p3, kStraight.p0);

  segment.Split(0.25, first);
  EXPECT_NEAR(first.p3.x, 25, 1e-9);
  EXPECT_NEAR(segment.p0.x, 25, 1e-9);
  EXPECT_EQ(segment.p3, kStraight.p3);

  // At one half the curve's y is (3 * 80 + 3 * 80) / 8 = 60. The values are exact in binary, so
  // plain equality will do.
  const BezierSegment arch{{0, 0}, {0, 80}, {100, 80}, {100, 0}};
  BezierSegment left, right;
  arch.Halve(left, right);
  EXPECT_EQ(left.p3, (BezierPoint{50, 60}));  // the curve's point at one half
  EXPECT_EQ(right.p0, left.p3);
  EXPECT_EQ(left.p1, (BezierPoint{0, 40}));
  EXPECT_EQ(right.p2, (BezierPoint{100, 40}));
}

TEST(Bezier, RoundPointsAddHalfAndTruncate) {
  // Truncation goes toward zero: -0.6 + 0.5 = -0.1 becomes 0, where rounding down would give -1.
  // Values beyond 32 bits stop at the limits.
  const BezierSegment segment{{0.4, 0.5}, {-0.4, -0.6}, {1e12, -1e12}, {2.49, 2.5}};
  const std::array<DocPoint, 4> expected{
      {{0, 1}, {0, 0}, {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}, {2, 3}}};
  EXPECT_EQ(segment.RoundPoints(), expected);
}

}  // namespace
}  // namespace leafwright
