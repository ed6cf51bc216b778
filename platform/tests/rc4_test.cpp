// RC4 against the published key streams of RFC 6229 and as its own inverse across split calls.
#include "platform/rc4.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RC4, KeyStreamsOfRfc6229) {
  const struct {
    std::vector<BYTE> key;
    std::vector<BYTE> stream;  // the first 16 bytes
  } cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0x05},
       {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8}},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10},
       {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97}},
  };
  for (const auto& c : cases) {
    // RC4 XORs its key stream into the data, so zero bytes come out as the key stream itself.
    std::vector<BYTE> data(16, 0);
    platform::RC4(c.key.data(), c.key.size()).Apply(data.data(), data.size());
    EXPECT_EQ(data, c.stream) << c.key.size();
  }
}

TEST(RC4, SplitCallsContinueTheStreamAndUndoThemselves) {
  const BYTE key[] = {'k', 'e', 'y'};
  std::vector<BYTE> plain(1000);
  // The cast keeps the low eight bits: i = 37 gives 259, stored as 3.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<BYTE>(i * 7);
  std::vector<BYTE> whole = plain, split = plain;
  platform::RC4(key, sizeof key).Apply(whole.data(), whole.size());
  platform::RC4 cipher(key, sizeof key);
  cipher.Apply(split.data(), 333);
  // The second call must go on at stream byte 333; starting the stream again there would make
  // split differ from whole.
  cipher.Apply(split.data() + 333, split.size() - 333);
  EXPECT_EQ(split, whole);
  // Without this check, an Apply that changed nothing would pass both equality tests.
  EXPECT_NE(whole, plain);
  // Undoing needs a new object with the same key, since cipher already stands 1000 bytes into its
  // stream.
  platform::RC4(key, sizeof key).Apply(whole.data(), whole.size());
  EXPECT_EQ(whole, plain);
}

}  // namespace
