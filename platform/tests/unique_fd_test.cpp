/*
 * Passes one descriptor through a move construction, a move assignment and a Reset, and asks the
 * kernel at which point it is closed.
 */
#include "unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesWhatItHoldsOnceWhereverItWasMoved) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    platform::UniqueFd first(raw);
    platform::UniqueFd second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), raw);
    platform::UniqueFd third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(raw));
    // Opened while raw is still open, so the two numbers differ and can be told apart.
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    third.Reset(other);
    EXPECT_FALSE(IsOpen(raw));
    EXPECT_TRUE(IsOpen(other));
    raw = other;
  }
  EXPECT_FALSE(IsOpen(raw));
}

}  // namespace
