// The capability table. Values are kept in their storage form (16-bit types in 2 bytes, 32-bit in
// 4, FIX32 as a float, FRAME as four floats top, left, right, bottom, strings in 34 bytes) and
// converted when they cross the interface.
#include "twain_datasource/capabilities.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/global_memory.h"

namespace tavds {
namespace {

// These masks are what Dispatch tests before it serves a message, and MSG_QUERYSUPPORT returns
// them unchanged. kR permits the three queries; kW adds setting and resetting.
constexpr TW_UINT32 kR = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
constexpr TW_UINT32 kW = kR | TWQC_SET | TWQC_RESET;
// Base of the internal keys for bit depth, which has one record per pixel type instead of one
// under ICAP_BITDEPTH. TWPT_RGB is 2, so its record is found under 0x9002.
constexpr TW_UINT16 kBitDepthKey = 0x9000;
// Where the value starts in a one-value container. Item is declared as 32 bits, but a frame or
// string is written from the same offset and runs past the declared struct.
constexpr std::size_t kOneValueHeader = offsetof(TW_ONEVALUE, Item);

using Bytes = std::vector<unsigned char>;

// One capability with its values packed end to end in storage form. getContainer shapes the answer
// to MSG_GET, valueContainer those to MSG_GETCURRENT, MSG_GETDEFAULT and MSG_RESET. If
// getContainer is TWON_RANGE, `allowed` is not a list of choices but exactly minimum, maximum and
// step, in that order; Answer and Allowed both rely on this.
struct CapabilityRecord {
  TW_UINT16 capability;
  TW_UINT16 itemType;
  TW_UINT16 getContainer;
  TW_UINT16 valueContainer;
  TW_UINT32 messages;
  Bytes allowed;
  Bytes defaults;
  Bytes current;
};

// Every item offset and count in the table rests on this size. Interface items are equally wide (a
// TW_FIX32 takes 4 bytes like a float, a TW_FRAME 16 like four floats), so Answer and Set also use
// it to size containers. The default covers FIX32 and the 32-bit integers.
std::size_t StoredSize(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
      return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
      return 2;
    case TWTY_FRAME:
      return 16;
    case TWTY_STR32:
      return sizeof(TW_STR32);
    default:
      return 4;
  }
}

// Storage bytes of numbers given as doubles (FIX32 as floats, others as integers of their width).
Bytes Values(TW_UINT16 type, std::initializer_list<double> values) {
  Bytes bytes;
  for (double value : values) {
    unsigned char item[4] = {};
    if (type == TWTY_FIX32) {
      const float f = static_cast<float>(value);
      std::memcpy(item, &f, 4);
    } else {
      // Going through a signed 32-bit integer keeps negative values right when cut: -1 becomes FF
      // FF FF FF, and its low two bytes are still -1 as TWTY_INT16.
      const auto n = static_cast<TW_INT32>(value);
      std::memcpy(item, &n, StoredSize(type));  // little-endian: the low bytes
    }
    bytes.insert(bytes.end(), item, item + StoredSize(type));
  }
  return bytes;
}

Bytes Texts(std::initializer_list<std::string_view> texts) {
  Bytes bytes;
  for (auto text : texts) {
    // Zeroed first and filled to at most 33 bytes, so a terminator always remains. The padding
    // counts too, because Allowed and IndexOf compare all 34 bytes.
    TW_STR32 item = {};
    std::memcpy(item, text.data(), std::min(text.size(), sizeof item - 1));
    bytes.insert(bytes.end(), item, item + sizeof item);
  }
  return bytes;
}

CapabilityRecord Record(TW_UINT16 cap, TW_UINT16 type, TW_UINT16 get, TW_UINT16 value, TW_UINT32 msgs,
                        std::initializer_list<double> allowed, std::initializer_list<double> defaults) {
  // The current value starts as a copy of the default, and MSG_RESET later copies the default over
  // it again.
  const Bytes defaultBytes = Values(type, defaults);
  return {cap, type, get, value, msgs, Values(type, allowed), defaultBytes, defaultBytes};
}

// The answer to CAP_SUPPORTEDCAPS, in this order. It names ICAP_BITDEPTH, the public id, and not
// the internal keys from kBitDepthKey up.
constexpr TW_UINT16 kSupported[] = {
    CAP_SUPPORTEDCAPS,
    CAP_FEEDERENABLED,
    ICAP_XFERMECH,
    ICAP_PIXELFLAVOR,
    ICAP_PLANARCHUNKY,
    ICAP_COMPRESSION,
    ICAP_PHYSICALWIDTH,
    ICAP_PHYSICALHEIGHT,
    ICAP_MINIMUMHEIGHT,
    ICAP_MINIMUMWIDTH,
    ICAP_UNITS,
    CAP_DEVICEONLINE,
    CAP_AUTOSCAN,
    CAP_AUTOFEED,
    CAP_FEEDERLOADED,
    ICAP_AUTOBRIGHT,
    ICAP_BRIGHTNESS,
    ICAP_CONTRAST,
    ICAP_HIGHLIGHT,
    ICAP_ORIENTATION,
    ICAP_SHADOW,
    ICAP_XSCALING,
    ICAP_YSCALING,
    ICAP_PIXELTYPE,
    ICAP_BITDEPTH,
    ICAP_BITDEPTHREDUCTION,
    ICAP_BITORDER,
    ICAP_HALFTONES,
    ICAP_THRESHOLD,
    ICAP_FRAMES,
    ICAP_MAXFRAMES,
    ICAP_SUPPORTEDSIZES,
    ICAP_XNATIVERESOLUTION,
    ICAP_YNATIVERESOLUTION,
    ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,
    CAP_XFERCOUNT,
    ICAP_IMAGEFILEFORMAT,
    ICAP_UNDEFINEDIMAGESIZE,
    CAP_INDICATORS,
    CAP_UICONTROLLABLE,
    CAP_DUPLEX,
    CAP_DUPLEXENABLED,
};
static_assert(std::size(kSupported) == 43);

// Builds the records with their starting values. The arguments of Record run: id, item type,
// container for MSG_GET, container for single values, permitted messages, allowed values, default.
std::vector<CapabilityRecord> MakeTable() {
  constexpr TW_UINT16 E = TWON_ENUMERATION, O = TWON_ONEVALUE, G = TWON_RANGE, A = TWON_ARRAY;
  constexpr double T = 1, F = 0;
  std::vector<CapabilityRecord> table;
  table.reserve(46);
  {
    CapabilityRecord supported{CAP_SUPPORTEDCAPS, TWTY_UINT16, A, A, kR, {}, {}, {}};
    for (TW_UINT16 id : kSupported) {
      const auto more = Values(TWTY_UINT16, {static_cast<double>(id)});
      supported.allowed.insert(supported.allowed.end(), more.begin(), more.end());
    }
    // All three hold the full list, so whichever query is used, the array answer names every id in
    // kSupported.
    supported.defaults = supported.current = supported.allowed;
    table.push_back(std::move(supported));
  }
  // Only true is in the allowed list, so MSG_SET can switch the feeder on, while false comes back
  // through MSG_RESET or SetFeederEnabled.
  table.push_back(Record(CAP_FEEDERENABLED, TWTY_BOOL, O, O, kW, {T}, {F}));
  table.push_back(Record(ICAP_PIXELFLAVOR, TWTY_UINT16, E, O, kW, {0}, {0}));
  table.push_back(Record(ICAP_XFERMECH, TWTY_UINT16, E, O, kW, {TWSX_NATIVE, TWSX_MEMORY}, {TWSX_MEMORY}));
  table.push_back(Record(ICAP_PLANARCHUNKY, TWTY_UINT16, E, O, kR, {0, 1}, {0}));
  table.push_back(Record(ICAP_COMPRESSION, TWTY_UINT16, E, O, kW, {0}, {0}));
  table.push_back(Record(ICAP_MINIMUMWIDTH, TWTY_FIX32, O, O, kR, {1.0}, {1.0}));
  table.push_back(Record(ICAP_MINIMUMHEIGHT, TWTY_FIX32, O, O, kR, {1.0}, {1.0}));
  table.push_back(Record(ICAP_PHYSICALWIDTH, TWTY_FIX32, O, O, kR, {8.64}, {8.64}));
  table.push_back(Record(ICAP_PHYSICALHEIGHT, TWTY_FIX32, O, O, kR, {11.0}, {11.0}));
  table.push_back(Record(ICAP_UNITS, TWTY_UINT16, E, O, kW, {0, 1, 5}, {0}));
  table.push_back(Record(CAP_DEVICEONLINE, TWTY_BOOL, O, O, kR, {T, F}, {T}));
  table.push_back(Record(CAP_AUTOFEED, TWTY_BOOL, O, O, kR, {T, F}, {T}));
  table.push_back(Record(CAP_FEEDERLOADED, TWTY_BOOL, O, O, kR, {F, T}, {F}));
  table.push_back(Record(ICAP_AUTOBRIGHT, TWTY_BOOL, O, O, kW, {T, F}, {F}));
  // A range: minimum -1000, maximum 1000, step 1000. Only -1000, 0 and 1000 lie on a step, so
  // setting 500 is refused.
  table.push_back(Record(ICAP_BRIGHTNESS, TWTY_FIX32, G, O, kW, {-1000, 1000, 1000}, {0}));
  table.push_back(Record(ICAP_CONTRAST, TWTY_FIX32, G, O, kW, {-1000, 1000, 1000}, {0}));
  table.push_back(Record(ICAP_HIGHLIGHT, TWTY_FIX32, G, O, kW, {0, 255, 1}, {128}));
  table.push_back(Record(ICAP_ORIENTATION, TWTY_UINT16, E, O, kW, {0, 1, 2, 3}, {0}));
  table.push_back(Record(ICAP_SHADOW, TWTY_FIX32, G, O, kW, {0, 255, 1}, {128}));
  table.push_back(Record(ICAP_XSCALING, TWTY_FIX32, E, O, kW, {100}, {100}));
  table.push_back(Record(ICAP_YSCALING, TWTY_FIX32, E, O, kW, {100}, {100}));
  // Each pixel type permits a single depth. Dispatch chooses among these three by the current
  // pixel type, so changing the type changes what ICAP_BITDEPTH reports.
  table.push_back(Record(kBitDepthKey + TWPT_BW, TWTY_UINT16, E, O, kW, {1}, {1}));
  table.push_back(Record(kBitDepthKey + TWPT_GRAY, TWTY_UINT16, E, O, kW, {8}, {8}));
  table.push_back(Record(kBitDepthKey + TWPT_RGB, TWTY_UINT16, E, O, kW, {24}, {24}));
  table.push_back(Record(ICAP_PIXELTYPE, TWTY_UINT16, E, O, kW, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWPT_RGB}));
  table.push_back(Record(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, E, O, kW, {0, 1, 3}, {0}));
  table.push_back(Record(ICAP_BITORDER, TWTY_UINT16, E, O, kR, {1, 0}, {1}));
  table.push_back(Record(ICAP_THRESHOLD, TWTY_FIX32, G, O, kW, {0, 255, 1}, {128}));
  {
    const Bytes halftone = Texts({"FLOYD/STEINBURG"});
    table.push_back({ICAP_HALFTONES, TWTY_STR32, E, O, kW, Texts({"FLOYD/STEINBURG", "ORDERED"}), halftone, halftone});
  }
  {
    // Stored top, left, right, bottom.
    const Bytes frame = Values(TWTY_FIX32, {0, 0, 8.5, 11.0});
    table.push_back({ICAP_FRAMES, TWTY_FRAME, O, O, kW, frame, frame, frame});
  }
  table.push_back(Record(ICAP_MAXFRAMES, TWTY_UINT16, O, O, kR, {1}, {1}));
  table.push_back(Record(ICAP_SUPPORTEDSIZES, TWTY_UINT16, E, O, kW, {0, 1, 6, 11}, {1}));
  table.push_back(Record(ICAP_XNATIVERESOLUTION, TWTY_FIX32, O, O, kR, {600}, {600}));
  table.push_back(Record(ICAP_YNATIVERESOLUTION, TWTY_FIX32, O, O, kR, {600}, {600}));
  table.push_back(Record(ICAP_XRESOLUTION, TWTY_FIX32, E, O, kW, {200, 300, 400, 600}, {200}));
  table.push_back(Record(ICAP_YRESOLUTION, TWTY_FIX32, E, O, kW, {200, 300, 400, 600}, {200}));
  {
    // MSG_GET answers with the current value alone, so this list serves only to check MSG_SET: -1,
    // which in TWAIN means all images, and 1 to 25 pass, while 0 and 26 fail.
    std::initializer_list<double> counts = {-1, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    table.push_back(Record(CAP_XFERCOUNT, TWTY_INT16, O, O, kW, counts, {-1}));
  }
  table.push_back(Record(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, E, O, kW, {TWFF_TIFF, TWFF_BMP}, {TWFF_TIFF}));
  table.push_back(Record(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, O, O, kW, {F, T}, {T}));
  table.push_back(Record(CAP_INDICATORS, TWTY_BOOL, O, O, kW, {T, F}, {T}));
  table.push_back(Record(CAP_UICONTROLLABLE, TWTY_BOOL, O, O, kR, {F}, {F}));
  table.push_back(Record(CAP_DUPLEX, TWTY_UINT16, E, O, kW, {0}, {0}));
  table.push_back(Record(CAP_DUPLEXENABLED, TWTY_BOOL, O, O, kR, {F}, {F}));
  return table;
}

// Everything this module remembers between calls. Opening and closing the source only toggles
// `built`; the values in `records` outlive a session.
struct Capabilities {
  std::vector<CapabilityRecord> records = MakeTable();  // the values, kept while loaded
  bool built = false;                                   // between MSG_OPENDS and MSG_CLOSEDS
  // Set when MSG_SET of the resolution succeeds, not when SetCurrentResolution changes it. A
  // MSG_RESET of whichever capability clears both this flag and the one for y.
  bool xSetByApplication = false;
  bool ySetByApplication = false;
  // Asked when CAP_FEEDERLOADED is read with MSG_GET. While it is null, the feeder is reported as
  // empty.
  bool (*pagesRemain)() = nullptr;
};

Capabilities& State() {
  // Built on first use, so the table exists before any caller can reach it, whatever order other
  // statics are initialised in.
  static Capabilities state;
  return state;
}

// For the module's own accessors: it ignores `built`, so they also work before the source is
// opened. An id without a record is a programming error and throws, unlike in FindRecord.
CapabilityRecord& RecordOf(TW_UINT16 capability) {
  for (auto& record : State().records)
    if (record.capability == capability) return record;
  throw std::logic_error("capability without a record");
}

CapabilityRecord* FindRecord(TW_UINT16 capability) {
  // While the source is closed nothing is found, which Dispatch reports as TWCC_CAPUNSUPPORTED. A
  // returned pointer stays valid because the table is not resized once built.
  if (!State().built) return nullptr;
  for (auto& record : State().records)
    if (record.capability == capability) return &record;
  return nullptr;
}

std::size_t ItemCount(const CapabilityRecord& record, const Bytes& bytes) {
  // The four FIX32 resolutions take 16 bytes and count as 4 items, whereas the 16 bytes of a frame
  // count as 1.
  return bytes.size() / StoredSize(record.itemType);
}

// Storage to interface form and back (FIX32 and FRAME change; other items are copied).
void ToInterface(TW_UINT16 type, const unsigned char* stored, unsigned char* out) {
  if (type == TWTY_FIX32) {
    float f;
    // Copied instead of read through a cast pointer, since a byte buffer need not be aligned for a
    // float.
    std::memcpy(&f, stored, 4);
    const TW_FIX32 fixed = FloatToFix32(f);
    std::memcpy(out, &fixed, 4);
  } else if (type == TWTY_FRAME) {
    float tlrb[4];
    std::memcpy(tlrb, stored, 16);
    // TW_FRAME begins with Left and then Top, the reverse of storage, hence index 1 before index
    // 0. The default frame 0, 0, 8.5, 11.0 becomes Left 0, Top 0, Right 8.5, Bottom 11.0.
    const TW_FRAME frame{FloatToFix32(tlrb[1]), FloatToFix32(tlrb[0]), FloatToFix32(tlrb[2]), FloatToFix32(tlrb[3])};
    std::memcpy(out, &frame, 16);
  } else {
    std::memcpy(out, stored, StoredSize(type));
  }
}

// The inverse of ToInterface; a change to the stored order of a frame has to be made in both. `in`
// must hold at least StoredSize(type) bytes, which Set checks beforehand.
void FromInterface(TW_UINT16 type, const unsigned char* in, unsigned char* stored) {
  if (type == TWTY_FIX32) {
    TW_FIX32 fixed;
    std::memcpy(&fixed, in, 4);
    const float f = Fix32ToFloat(fixed);
    std::memcpy(stored, &f, 4);
  } else if (type == TWTY_FRAME) {
    TW_FRAME frame;
    std::memcpy(&frame, in, 16);
    const float tlrb[4] = {Fix32ToFloat(frame.Top), Fix32ToFloat(frame.Left), Fix32ToFloat(frame.Right),
                           Fix32ToFloat(frame.Bottom)};
    std::memcpy(stored, tlrb, 16);
  } else {
    std::memcpy(stored, in, StoredSize(type));
  }
}

// A TW_UINT32 slot of a range, holding one value in interface form.
TW_UINT32 Slot(TW_UINT16 type, const unsigned char* stored) {
  // Zeroed so that a type narrower than 32 bits leaves the upper bytes of the slot at 0.
  unsigned char out[4] = {};
  ToInterface(type, stored, out);
  TW_UINT32 slot;
  std::memcpy(&slot, out, 4);
  return slot;
}

// Position of a value among the allowed ones, for the index fields of an enumeration. With 200,
// 300, 400, 600 allowed, 300 gives 1. An unlisted value gives 0, the same as the first item; this
// can occur because SetCurrentResolution and SetCurrentPixelType store without checking.
std::size_t IndexOf(const CapabilityRecord& record, const Bytes& value) {
  const std::size_t size = StoredSize(record.itemType);
  for (std::size_t i = 0; i < ItemCount(record, record.allowed); ++i)
    if (value.size() >= size && std::memcmp(&record.allowed[i * size], value.data(), size) == 0) return i;
  return 0;
}

// Owns a locked global memory block while an answer is being written. Unless Release is called,
// the destructor frees the block, so an early return leaks nothing.
class Container {
 public:
  // GHND makes the block movable and zero-filled, so bytes not written later read as 0. The handle
  // must be locked before there is an address to write to.
  explicit Container(std::size_t bytes) : handle_(GlobalAlloc(GHND, bytes)) {
    if (handle_) bytes_ = static_cast<unsigned char*>(GlobalLock(handle_));
  }
  ~Container() {
    if (handle_) {
      GlobalUnlock(handle_);
      if (!released_) GlobalFree(handle_);
    }
  }
  // False both when the allocation failed and when the lock failed; test it before As or At.
  explicit operator bool() const { return bytes_ != nullptr; }
  template <class T>
  T* As() {
    return reinterpret_cast<T*>(bytes_);
  }
  unsigned char* At(std::size_t offset) { return bytes_ + offset; }
  // Hands the handle to the caller, who passes it on to the application. The block stays locked
  // until the destructor runs, so writing through As or At is still possible up to then.
  TW_HANDLE Release() {
    released_ = true;
    return handle_;
  }

 private:
  HGLOBAL handle_;
  unsigned char* bytes_ = nullptr;
  bool released_ = false;
};

// Writes `items` (stored form) into a new container of `conType`; false without memory.
bool Answer(TW_CAPABILITY& capability, const CapabilityRecord& record, TW_UINT16 conType, const Bytes& items) {
  // The capability is touched only once a container is complete: on failure both hContainer and
  // ConType keep what the caller passed in.
  const std::size_t stored = StoredSize(record.itemType);
  const std::size_t count = ItemCount(record, items);
  switch (conType) {
    case TWON_ONEVALUE: {
      // At least 4 bytes follow the header, so a 2-byte TW_BOOL still gets the full Item field,
      // while a frame gets 16 and a string 34.
      Container c(kOneValueHeader + std::max<std::size_t>(4, stored));
      if (!c) return false;
      c.As<TW_ONEVALUE>()->ItemType = record.itemType;
      ToInterface(record.itemType, items.data(), c.At(kOneValueHeader));
      capability.hContainer = c.Release();
      break;
    }
    case TWON_ARRAY: {
      // Counted from the offset of ItemList because the struct already declares one element there;
      // its sizeof would add that element and padding.
      Container c(offsetof(TW_ARRAY, ItemList) + count * stored);
      if (!c) return false;
      c.As<TW_ARRAY>()->ItemType = record.itemType;
      c.As<TW_ARRAY>()->NumItems = static_cast<TW_UINT32>(count);
      for (std::size_t i = 0; i < count; ++i)
        ToInterface(record.itemType, &items[i * stored], c.At(offsetof(TW_ARRAY, ItemList) + i * stored));
      capability.hContainer = c.Release();
      break;
    }
    case TWON_ENUMERATION: {
      Container c(offsetof(TW_ENUMERATION, ItemList) + count * stored);
      if (!c) return false;
      auto* e = c.As<TW_ENUMERATION>();
      e->ItemType = record.itemType;
      e->NumItems = static_cast<TW_UINT32>(count);
      // Both indexes are positions in record.allowed, so they fit only when `items` is that list.
      // Set passes a different list and overwrites them afterwards.
      e->CurrentIndex = static_cast<TW_UINT32>(IndexOf(record, record.current));
      e->DefaultIndex = static_cast<TW_UINT32>(IndexOf(record, record.defaults));
      for (std::size_t i = 0; i < count; ++i)
        ToInterface(record.itemType, &items[i * stored], c.At(offsetof(TW_ENUMERATION, ItemList) + i * stored));
      capability.hContainer = c.Release();
      break;
    }
    case TWON_RANGE: {
      Container c(sizeof(TW_RANGE));
      if (!c) return false;
      auto* r = c.As<TW_RANGE>();
      r->ItemType = record.itemType;
      // A range ignores `items`: its five numbers come from the record, with `allowed` read as
      // minimum, maximum and step.
      r->MinValue = Slot(record.itemType, &record.allowed[0]);
      r->MaxValue = Slot(record.itemType, &record.allowed[stored]);
      r->StepSize = Slot(record.itemType, &record.allowed[2 * stored]);
      r->DefaultValue = Slot(record.itemType, record.defaults.data());
      r->CurrentValue = Slot(record.itemType, record.current.data());
      capability.hContainer = c.Release();
      break;
    }
    default:
      return false;
  }
  capability.ConType = conType;
  return true;
}

// `index` counts floats, not bytes, so it suits only FIX32 records and the caller must know that
// the item exists.
float FloatAt(const Bytes& bytes, std::size_t index = 0) {
  float f;
  std::memcpy(&f, &bytes[index * 4], 4);
  return f;
}

bool Allowed(const CapabilityRecord& record, const Bytes& value) {
  // Range values are read as floats, so a record answered as a range has to be of type FIX32, as
  // those in MakeTable are.
  if (record.getContainer == TWON_RANGE) {
    const float v = FloatAt(value), min = FloatAt(record.allowed, 0), max = FloatAt(record.allowed, 1),
                step = FloatAt(record.allowed, 2);
    if (v < min || v > max) return false;
    // The value must lie a whole number of steps above the minimum. For a threshold from 0 to 255
    // with step 1, 128 gives 128 steps and passes; 128.5 is not whole and fails.
    const float steps = (v - min) / step;
    return steps == static_cast<float>(static_cast<long>(steps));
  }
  const std::size_t size = StoredSize(record.itemType);
  // Compared byte by byte, so a float must match exactly: 200 is found among the resolutions,
  // 200.5 is not.
  for (std::size_t i = 0; i < ItemCount(record, record.allowed); ++i)
    if (std::memcmp(&record.allowed[i * size], value.data(), size) == 0) return true;
  return false;
}

// MSG_SET: the condition stays TWCC_SEQERROR until the value is taken.
TW_UINT16 Set(TW_CAPABILITY& capability, CapabilityRecord& record, TW_UINT16& condition) {
  condition = TWCC_SEQERROR;
  if (capability.ConType == TWON_ENUMERATION) {
    // Not applied: the answer is the current value as the only item.
    if (!Answer(capability, record, TWON_ENUMERATION, record.current)) {
      condition = TWCC_LOWMEMORY;
      return TWRC_FAILURE;
    }
    auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(capability.hContainer));
    // Answer took the indexes from the full allowed list; at 300 dpi that is 1, which is outside a
    // list of one item.
    e->CurrentIndex = e->DefaultIndex = 0;
    GlobalUnlock(capability.hContainer);
    condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  // Arrays and ranges are refused, with the condition still at TWCC_SEQERROR.
  if (capability.ConType != TWON_ONEVALUE) return TWRC_FAILURE;
  const std::size_t stored = StoredSize(record.itemType);
  // Read the item only from a container that holds it.
  if (GlobalSize(capability.hContainer) < kOneValueHeader + stored) return TWRC_FAILURE;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(capability.hContainer));
  if (!bytes) return TWRC_FAILURE;
  TW_UINT16 itemType;
  // ItemType is the first field of TW_ONEVALUE, two bytes wide.
  std::memcpy(&itemType, bytes, 2);
  Bytes value(stored);
  // Converted only if the types agree, because the size check above was made for the record's
  // type. `value` is a copy, so the block can be unlocked before the checks that may return.
  if (itemType == record.itemType) FromInterface(record.itemType, bytes + kOneValueHeader, value.data());
  GlobalUnlock(capability.hContainer);
  if (itemType != record.itemType || !Allowed(record, value)) return TWRC_FAILURE;
  // Marked only after the value has passed Allowed, so a refused request does not count as the
  // application's choice.
  if (record.capability == ICAP_XRESOLUTION) State().xSetByApplication = true;
  if (record.capability == ICAP_YRESOLUTION) State().ySetByApplication = true;
  record.current = value;
  condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& condition) {
  // Preset for the two early failures below, an unknown capability and an unknown message; later
  // steps replace it.
  condition = TWCC_CAPUNSUPPORTED;
  // For ICAP_BITDEPTH the current pixel type selects the record: with TWPT_GRAY, which is 1, the
  // key is 0x9001 and the depth 8.
  const TW_UINT16 key =
      capability.Cap == ICAP_BITDEPTH ? static_cast<TW_UINT16>(kBitDepthKey + CurrentPixelType()) : capability.Cap;
  CapabilityRecord* record = FindRecord(key);
  if (!record) return TWRC_FAILURE;
  const TW_UINT32 needed = msg == MSG_GET          ? TWQC_GET
                           : msg == MSG_GETCURRENT ? TWQC_GETCURRENT
                           : msg == MSG_GETDEFAULT ? TWQC_GETDEFAULT
                           : msg == MSG_SET        ? TWQC_SET
                           : msg == MSG_RESET      ? TWQC_RESET
                                                   : 0;
  // MSG_QUERYSUPPORT has no bit in `needed` and is let through for every record found; other
  // messages without a bit end here.
  if (needed == 0 && msg != MSG_QUERYSUPPORT) return TWRC_FAILURE;
  if (needed != 0 && !(record->messages & needed)) {
    condition = TWCC_CAPBADOPERATION;
    return TWRC_FAILURE;
  }
  bool answered = false;
  switch (msg) {
    case MSG_GET:
      // The feeder state is refreshed on MSG_GET alone; MSG_GETCURRENT answers with what the last
      // refresh stored.
      if (record->capability == CAP_FEEDERLOADED) {
        const bool loaded = State().pagesRemain && State().pagesRemain();
        record->current = Values(TWTY_BOOL, {loaded ? 1.0 : 0.0});
      }
      // A one-value container has room for one item, so it carries the current value. For
      // CAP_XFERCOUNT that is -1 at first, not the 26 allowed counts.
      answered = Answer(capability, *record, record->getContainer,
                        record->getContainer == TWON_ONEVALUE ? record->current : record->allowed);
      break;
    case MSG_GETCURRENT:
      answered = Answer(capability, *record, record->valueContainer, record->current);
      break;
    case MSG_GETDEFAULT:
      answered = Answer(capability, *record, record->valueContainer, record->defaults);
      break;
    case MSG_RESET:
      record->current = record->defaults;
      State().xSetByApplication = State().ySetByApplication = false;
      answered = Answer(capability, *record, record->valueContainer, record->defaults);
      break;
    case MSG_QUERYSUPPORT: {
      // Built here instead of through Answer because the reply is a TWTY_UINT32 mask whatever the
      // record's own item type is.
      Container c(sizeof(TW_ONEVALUE));
      if (c) {
        c.As<TW_ONEVALUE>()->ItemType = TWTY_UINT32;
        c.As<TW_ONEVALUE>()->Item = record->messages;
        capability.hContainer = c.Release();
        capability.ConType = TWON_ONEVALUE;
        answered = true;
      }
      break;
    }
    case MSG_SET:
      // Returns directly because Set chooses its own condition; below the switch, a missing answer
      // is reported as lack of memory.
      return Set(capability, *record, condition);
  }
  if (!answered) {
    condition = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
  }
  condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

}  // namespace

void BuildCapabilityTable() { State().built = true; }
void ClearCapabilityTable() { State().built = false; }

TW_UINT16 HandleCapabilityMessage(TW_UINT16 msg, TW_CAPABILITY* capability, const TW_IDENTITY& application,
                                  TW_UINT16& condition) {
  // Nothing can be answered without a capability structure, and this condition goes out as it is,
  // whatever protocol the application speaks.
  if (!capability) {
    condition = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  const TW_UINT16 result = Dispatch(msg, *capability, condition);
  // Applications with protocol 1.5 or lower get the general TWCC_BADCAP for condition codes above
  // TWCC_CAPUNSUPPORTED, such as TWCC_CAPBADOPERATION. The return code stays the same.
  if (application.ProtocolMajor < 2 && application.ProtocolMinor <= 5 && condition > TWCC_CAPUNSUPPORTED)
    condition = TWCC_BADCAP;
  return result;
}

// Dispatch calls this before it knows whether the source is open, so it reads through RecordOf,
// which does not depend on `built`.
TW_UINT16 CurrentPixelType() {
  TW_UINT16 value;
  std::memcpy(&value, RecordOf(ICAP_PIXELTYPE).current.data(), 2);
  return value;
}
// Stores without checking the allowed list, unlike MSG_SET; ICAP_BITDEPTH follows the new type
// from the next message on.
void SetCurrentPixelType(TW_UINT16 pixelType) {
  RecordOf(ICAP_PIXELTYPE).current = Values(TWTY_UINT16, {double(pixelType)});
}
float CurrentXResolution() { return FloatAt(RecordOf(ICAP_XRESOLUTION).current); }
float CurrentYResolution() { return FloatAt(RecordOf(ICAP_YRESOLUTION).current); }
// Leaves both set-by-application flags alone, so callers can still tell the application's
// resolution from one stored here. Values are not checked; IsAllowedXResolution and
// IsAllowedYResolution do that.
void SetCurrentResolution(float x, float y) {
  RecordOf(ICAP_XRESOLUTION).current = Values(TWTY_FIX32, {x});
  RecordOf(ICAP_YRESOLUTION).current = Values(TWTY_FIX32, {y});
}
// Applies the test that MSG_SET uses, so 300 passes and 250 does not.
bool IsAllowedXResolution(float dpi) { return Allowed(RecordOf(ICAP_XRESOLUTION), Values(TWTY_FIX32, {dpi})); }
bool IsAllowedYResolution(float dpi) { return Allowed(RecordOf(ICAP_YRESOLUTION), Values(TWTY_FIX32, {dpi})); }
float CurrentPhysicalWidth() { return FloatAt(RecordOf(ICAP_PHYSICALWIDTH).current); }
float CurrentPhysicalHeight() { return FloatAt(RecordOf(ICAP_PHYSICALHEIGHT).current); }
// The first byte is enough because true is stored as a little-endian 1.
bool FeederEnabled() { return RecordOf(CAP_FEEDERENABLED).current[0] != 0; }
void SetFeederEnabled(bool enabled) { RecordOf(CAP_FEEDERENABLED).current = Values(TWTY_BOOL, {enabled ? 1.0 : 0.0}); }
bool XResolutionSetByApplication() { return State().xSetByApplication; }
bool YResolutionSetByApplication() { return State().ySetByApplication; }
// Keeps the pointer for later calls, so the function must stay callable until it is replaced or
// set to null.
void SetPagesRemainQuery(bool (*pagesRemain)()) { State().pagesRemain = pagesRemain; }

}  // namespace tavds
