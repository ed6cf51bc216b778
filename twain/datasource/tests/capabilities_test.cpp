// Capability negotiation through TWAIN_32: the documented edge cases as a table.
#include <cstring>
#include <vector>

#include "platform/global_memory.h"
#include "source_fixture.h"

namespace twain_testing {
namespace {

// Runs each test against a newly opened source. The helpers wrap values in TWAIN containers in
// global memory and unpack the answers, so that a test can compare plain 32-bit items.
class Capabilities : public SourceTest {
 protected:
  void SetUp() override {
    Open("tavdsnw", "[TWAIN]\nDriverName=Test Scanner\n");
    ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
  }
  // Set values outlive a closed source, so the capabilities listed here go back to their defaults
  // while the source is still open; otherwise they could leak into a later test.
  void TearDown() override {
    for (TW_UINT16 cap : {ICAP_XRESOLUTION, ICAP_PIXELTYPE, ICAP_THRESHOLD, CAP_FEEDERENABLED}) {
      TW_CAPABILITY reset{cap, TWON_ONEVALUE, nullptr};
      Source(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset);
      // MSG_RESET answers with a container of its own, which the caller has to free.
      GlobalFree(reset.hContainer);
    }
    SourceTest::TearDown();
  }
  // A one-value container of `type` holding `item` (bytes in interface form).
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    HGLOBAL container = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    one->ItemType = type;
    one->Item = item;
    GlobalUnlock(container);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const TW_UINT16 result = Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    GlobalFree(container);
    return result;
  }
  // The answer's container bytes; empty on failure.
  std::vector<unsigned char> Get(TW_UINT16 cap, TW_UINT16 msg, TW_UINT16* conType = nullptr) {
    TW_CAPABILITY capability{cap, 0, nullptr};
    if (Source(DG_CONTROL, DAT_CAPABILITY, msg, &capability) != TWRC_SUCCESS) return {};
    const auto* bytes = static_cast<unsigned char*>(GlobalLock(capability.hContainer));
    // The whole block is copied, not just the first item, so tests can check the exact size of an
    // answer.
    std::vector<unsigned char> copy(bytes, bytes + GlobalSize(capability.hContainer));
    GlobalUnlock(capability.hContainer);
    GlobalFree(capability.hContainer);
    if (conType) *conType = capability.ConType;
    return copy;
  }
  // Gives the bits of a TW_FIX32 as an item. The whole part comes first in memory, so on a
  // little-endian machine Fix(300) is simply 300.
  static TW_UINT32 Fix(float value) {
    const TW_FIX32 fixed = FloatToFix32(value);
    TW_UINT32 item;
    std::memcpy(&item, &fixed, 4);
    return item;
  }
  // The packed one-value container has a 2-byte type and then the item at offset 2. An empty or
  // short answer gives 0.
  static TW_UINT32 ItemOf(const std::vector<unsigned char>& oneValue) {
    TW_UINT32 item = 0;
    if (oneValue.size() >= 6) std::memcpy(&item, &oneValue[2], 4);
    return item;
  }
};

TEST_F(Capabilities, SetEdgeCases) {
  // The rows run in order on one open source. The UINT16 row carries the same bits as Fix(300), so
  // only its item type can get it refused. Threshold 200 passes while 256 is out of range, and the
  // feeder can be switched on but not off.
  const struct {
    TW_UINT16 cap;
    TW_UINT16 type;
    TW_UINT32 item;
    TW_UINT16 result;
    TW_UINT16 condition;
  } cases[] = {
      {ICAP_XRESOLUTION, TWTY_FIX32, Fix(300), TWRC_SUCCESS, TWCC_SUCCESS},
      {ICAP_XRESOLUTION, TWTY_FIX32, Fix(250), TWRC_FAILURE, TWCC_SEQERROR},
      {ICAP_XRESOLUTION, TWTY_UINT16, 300, TWRC_FAILURE, TWCC_SEQERROR},
      {ICAP_THRESHOLD, TWTY_FIX32, Fix(200), TWRC_SUCCESS, TWCC_SUCCESS},
      {ICAP_THRESHOLD, TWTY_FIX32, Fix(256), TWRC_FAILURE, TWCC_SEQERROR},
      {ICAP_BRIGHTNESS, TWTY_FIX32, Fix(0), TWRC_SUCCESS, TWCC_SUCCESS},
      {ICAP_BRIGHTNESS, TWTY_FIX32, Fix(-1000), TWRC_SUCCESS, TWCC_SUCCESS},
      {ICAP_BRIGHTNESS, TWTY_FIX32, Fix(500), TWRC_FAILURE, TWCC_SEQERROR},
      {CAP_FEEDERENABLED, TWTY_BOOL, 0, TWRC_FAILURE, TWCC_SEQERROR},
      {CAP_FEEDERENABLED, TWTY_BOOL, 1, TWRC_SUCCESS, TWCC_SUCCESS},
      {ICAP_PHYSICALWIDTH, TWTY_FIX32, Fix(8.64f), TWRC_FAILURE, TWCC_CAPBADOPERATION},
      {CAP_AUTOSCAN, TWTY_BOOL, 1, TWRC_FAILURE, TWCC_CAPUNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cap " << std::hex << c.cap << " item " << c.item);
    EXPECT_EQ(SetOne(c.cap, c.type, c.item), c.result);
    EXPECT_EQ(Condition(), c.condition);
  }
  EXPECT_TRUE(boxes_.empty());
  // The refused 250 must not have replaced the 300 that the first row set.
  EXPECT_EQ(ItemOf(Get(ICAP_XRESOLUTION, MSG_GETCURRENT)), Fix(300));
}

TEST_F(Capabilities, OldApplicationsHearBadCap) {
  // The source keeps the identity the application opened it with.
  ASSERT_EQ(Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  application_.ProtocolMinor = 5;
  ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
  // SetEdgeCases makes the same call and gets TWCC_CAPBADOPERATION; the lower protocol version
  // alone changes the answer to TWCC_BADCAP.
  EXPECT_EQ(SetOne(ICAP_PHYSICALWIDTH, TWTY_FIX32, Fix(8.64f)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADCAP);
}

TEST_F(Capabilities, GetAnswersInTheRecordsContainers) {
  // Gray has to be selected first, because the bit depth answered below follows the pixel type.
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
  TW_UINT16 conType = 0;
  const auto depth = Get(ICAP_BITDEPTH, MSG_GET, &conType);
  ASSERT_EQ(conType, TWON_ENUMERATION);
  // The packed header takes 2 + 3 * 4 = 14 bytes, so byte 2 starts the item count and byte 14 the
  // single 2-byte item.
  ASSERT_EQ(depth.size(), offsetof(TW_ENUMERATION, ItemList) + 2);
  EXPECT_EQ(depth[2], 1) << "one item";
  EXPECT_EQ(depth[14], 8) << "of 8 bits";

  const auto supported = Get(CAP_SUPPORTEDCAPS, MSG_GETCURRENT, &conType);
  EXPECT_EQ(conType, TWON_ARRAY);
  // Here the header is 6 bytes, a type and a count, followed by 43 two-byte capability numbers: 92
  // bytes in all.
  ASSERT_EQ(supported.size(), offsetof(TW_ARRAY, ItemList) + 43 * 2);
  EXPECT_EQ(supported[6] | supported[7] << 8, CAP_SUPPORTEDCAPS);

  const auto support = Get(CAP_UICONTROLLABLE, MSG_QUERYSUPPORT, &conType);
  EXPECT_EQ(conType, TWON_ONEVALUE);
  EXPECT_EQ(ItemOf(support), 0x0Du);

  const auto range = Get(ICAP_BRIGHTNESS, MSG_GET, &conType);
  ASSERT_EQ(conType, TWON_RANGE);
  TW_RANGE r;
  std::memcpy(&r, range.data(), sizeof r);
  // The braces copy each field, since EXPECT_EQ takes references and a field of a packed struct
  // may be misaligned.
  EXPECT_EQ(TW_UINT32{r.MinValue}, Fix(-1000));
  EXPECT_EQ(TW_UINT32{r.MaxValue}, Fix(1000));
  // A step of 1000 from -1000 to 1000 leaves just -1000, 0 and 1000, which is why SetEdgeCases
  // expects a brightness of 500 to be refused.
  EXPECT_EQ(TW_UINT32{r.StepSize}, Fix(1000));

  EXPECT_TRUE(Get(ICAP_XRESOLUTION, MSG_GETFIRST).empty());
  EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
}

TEST_F(Capabilities, SetWithEnumerationAnswersTheCurrentValue) {
  // GHND zeroes the block, so the enumeration offers no usable value; the set still succeeds and
  // changes nothing.
  HGLOBAL container = GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 4);
  TW_CAPABILITY capability{ICAP_XRESOLUTION, TWON_ENUMERATION, container};
  EXPECT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_SUCCESS);
  // The source puts a new container in the structure and leaves the old one alone, so both are
  // freed at the end.
  ASSERT_NE(TW_HANDLE{capability.hContainer}, container);
  TW_ENUMERATION answer;
  // Only the 14 header bytes are copied here; the FIX32 item behind them is read separately from
  // offset 14.
  std::memcpy(&answer, GlobalLock(capability.hContainer), offsetof(TW_ENUMERATION, ItemList));
  TW_UINT32 item;
  std::memcpy(&item, static_cast<unsigned char*>(GlobalLock(capability.hContainer)) + 14, 4);
  EXPECT_EQ(TW_UINT32{answer.NumItems}, 1u);
  EXPECT_EQ(item, Fix(200));
  GlobalFree(capability.hContainer);
  GlobalFree(container);
}

TEST_F(Capabilities, ShortContainerIsRefused) {
  // Two bytes hold a valid item type but no item, so the refusal must come from the block's size.
  HGLOBAL container = GlobalAlloc(GHND, 2);
  const TW_UINT16 type = TWTY_FIX32;
  std::memcpy(GlobalLock(container), &type, 2);
  TW_CAPABILITY capability{ICAP_XRESOLUTION, TWON_ONEVALUE, container};
  EXPECT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_SEQERROR);
  GlobalFree(container);
}

TEST_F(Capabilities, ValuesSurviveCloseAndOpenUntilReset) {
  ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(400)), TWRC_SUCCESS);
  ASSERT_EQ(Source(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  ASSERT_EQ(OpenSource(), TWRC_SUCCESS);
  EXPECT_EQ(ItemOf(Get(ICAP_XRESOLUTION, MSG_GETCURRENT)), Fix(400));
  // The reset itself answers with the default of 200, and the next query shows that the stored
  // value changed as well.
  EXPECT_EQ(ItemOf(Get(ICAP_XRESOLUTION, MSG_RESET)), Fix(200));
  EXPECT_EQ(ItemOf(Get(ICAP_XRESOLUTION, MSG_GETCURRENT)), Fix(200));
}

}  // namespace
}  // namespace twain_testing
