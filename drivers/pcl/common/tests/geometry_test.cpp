// The rectangle overlap and the rounded-up vector length.
#include "pclcommon/geometry.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of rectangles and vectors through the two geometry helpers, with Same comparing side
// by side because RECTL has no equality operator.
bool Same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Geometry, IntersectRectGivesTheOverlapOrFourZeros) {
  struct Case {
    RECTL a, b, expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, -5, 20, 7}, {5, 0, 10, 7}},
      {{-8, -8, -2, -2}, {-5, -9, 0, -3}, {-5, -8, -2, -3}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}},  // touching edges: empty across
      {{0, 0, 10, 10}, {2, 12, 8, 20}, {0, 0, 0, 0}},   // apart vertically only
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(pcl::IntersectRect(c.a, c.b), c.expected));
}

TEST(Geometry, CeilHypotRoundsTheLengthUp) {
  struct Case {
    LONG a, b;
    int64_t expected;
  } cases[] = {
      {0, -7, 7}, {-9, 0, 9}, {3, 4, 5}, {1, 1, 2}, {-5, 12, 13}, {10, 1, 11}, {2147483647, 2147483647, 3037000499},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcl::CeilHypot(c.a, c.b), c.expected) << c.a << "," << c.b;
    const int64_t r = pcl::CeilHypot(c.a, c.b);
    // Each factor is widened before multiplying, since 2147483647 squared does not fit in 32 bits.
    const uint64_t sum = uint64_t(int64_t(c.a) * c.a) + uint64_t(int64_t(c.b) * c.b);
    EXPECT_GE(uint64_t(r) * uint64_t(r), sum);
    // Together the two bounds pin r as the smallest whole number that is long enough: for (1, 1)
    // the sum is 2, 2*2 reaches it and 1*1 does not. A zero vector cannot join the table, because
    // r - 1 would wrap and its square come out as 1, which is not below 0.
    EXPECT_LT(uint64_t(r - 1) * uint64_t(r - 1), sum);
  }
}

}  // namespace
