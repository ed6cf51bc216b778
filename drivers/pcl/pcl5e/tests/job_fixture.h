#pragma once

// What kodo5e's tests share: the default western job and the bytes a channel holds (the tests stay
// below one buffer, so nothing is sent to a printer).
#include <gtest/gtest.h>

#include <string>

#include "pclcommon/output.h"
#include "pclcommon/settings.h"

namespace kodo5e_testing {

inline pcl::PclDevmode Letter() {
  pcl::PclDevmode d;
  pcl::DefaultPclDevmode(d, true);
  return d;
}

inline std::string Buffered(const pcl::PclChannel& channel) {
  EXPECT_LT(channel.output.count, pcl::kPclOutputSize);
  return std::string(reinterpret_cast<const char*>(channel.output.bytes), std::size_t(channel.output.count));
}

}  // namespace kodo5e_testing
