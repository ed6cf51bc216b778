/*
 * Writes and reads Windows shell link files, and keeps the data of one link in a ShellLink.
 * SerializeShellLink lays out the header, a LinkInfo block with the target path, the counted
 * strings and a terminator; ParseShellLink walks the same order through a Reader that checks
 * bounds. Flags in the header are the only sign of which parts follow, so both sides must agree on
 * flags and order. Structures are copied as they lie in memory, which gives the right bytes on a
 * little-endian host.
 */
#include "platform/shell_link.h"

#include <array>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace platform {
namespace {

// The fixed part of a link file, little-endian and packed (the times are not 8-byte aligned).
#pragma pack(push, 1)
struct LinkHeader {
  // The size of this structure, 0x4C; ParseShellLink refuses any other value.
  std::uint32_t headerSize;
  std::uint8_t linkClsid[16];
  std::uint32_t linkFlags;
  std::uint32_t fileAttributes;
  std::uint64_t creationTime;
  std::uint64_t accessTime;
  std::uint64_t writeTime;
  std::uint32_t fileSize;
  std::int32_t iconIndex;
  std::uint32_t showCommand;
  std::uint16_t hotKey;
  std::uint16_t reserved1;
  std::uint32_t reserved2;
  std::uint32_t reserved3;
};
#pragma pack(pop)
// The header is copied as raw bytes, so a field that moved would silently change the file format;
// this stops the build instead.
static_assert(sizeof(LinkHeader) == 0x4C && offsetof(LinkHeader, linkFlags) == 20 &&
              offsetof(LinkHeader, iconIndex) == 56 && offsetof(LinkHeader, hotKey) == 64);

// 00021401-0000-0000-C000-000000000046 in its stored byte order.
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlags : std::uint32_t {
  kHasLinkTargetIdList = 0x1,
  kHasLinkInfo = 0x2,
  kHasName = 0x4,
  kHasRelativePath = 0x8,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};

// The LinkInfo header with the Unicode offsets (header size 0x24).
struct LinkInfoHeader {
  // Counts the whole block, this field included.
  std::uint32_t linkInfoSize;
  // Below 0x24, the two Unicode offsets at the end are not present.
  std::uint32_t linkInfoHeaderSize;
  std::uint32_t linkInfoFlags;
  // This and the other offsets count from the start of the LinkInfo block, not of the file.
  std::uint32_t volumeIdOffset;
  std::uint32_t localBasePathOffset;
  std::uint32_t commonNetworkRelativeLinkOffset;
  std::uint32_t commonPathSuffixOffset;
  std::uint32_t localBasePathOffsetUnicode;
  std::uint32_t commonPathSuffixOffsetUnicode;
};
static_assert(sizeof(LinkInfoHeader) == 0x24);
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;

struct VolumeId {
  std::uint32_t volumeIdSize;
  std::uint32_t driveType;
  std::uint32_t driveSerialNumber;
  // Counts from the start of this structure.
  std::uint32_t volumeLabelOffset;
};
static_assert(sizeof(VolumeId) == 16);
constexpr std::uint32_t kDriveFixed = 3;

template <typename T>
void Append(std::string& out, const T& value) {
  // Copies the object representation, so T must be trivially copyable and free of padding.
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendWide(std::string& out, std::u16string_view text) {
  for (char16_t c : text) Append(out, static_cast<std::uint16_t>(c));
}

void AppendCounted(std::string& out, std::u16string_view text) {
  // The count is in UTF-16 units, not bytes, and no terminator follows: "ab" becomes 02 00 61 00
  // 62 00.
  Append(out, static_cast<std::uint16_t>(text.size()));
  AppendWide(out, text);
}

// Reads from the bytes without passing their end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  bool Read(T& value) {
    // pos_ never passes the size, so the subtraction cannot wrap. A failed read leaves the
    // position where it was.
    if (bytes_.size() - pos_ < sizeof value) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof value);
    pos_ += sizeof value;
    return true;
  }
  bool Skip(std::size_t count) {
    // Comparing with what is left, rather than adding count to pos_, keeps a huge count from
    // overflowing.
    if (bytes_.size() - pos_ < count) return false;
    pos_ += count;
    return true;
  }
  bool Counted(std::u16string& text) {
    std::uint16_t count = 0;
    // The whole text is checked before the resize, so the reads below cannot fail. A count of 3
    // needs 6 bytes; with 5 left, 5 / 2 = 2 is too few and the text is refused.
    if (!Read(count) || (bytes_.size() - pos_) / 2 < count) return false;
    text.resize(count);
    for (std::uint16_t i = 0; i < count; ++i) Read(text[i]);
    return true;
  }
  std::size_t Pos() const { return pos_; }
  std::string_view Rest() const { return bytes_.substr(pos_); }

 private:
  // A view only: the bytes must outlive the reader.
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// A NUL-terminated text at `offset` of the block; false when it does not end inside.
bool AnsiAt(std::string_view block, std::uint32_t offset, std::string& text) {
  if (offset >= block.size()) return false;
  const std::size_t end = block.find('\0', offset);
  if (end == std::string_view::npos) return false;
  text.assign(block.substr(offset, end - offset));
  return true;
}

bool WideAt(std::string_view block, std::uint32_t offset, std::u16string& text) {
  text.clear();
  // Both bytes of a unit must lie inside the block. An offset past the end skips the loop and
  // returns false.
  for (std::size_t pos = offset; pos + 1 < block.size(); pos += 2) {
    // Put together from single bytes, because the offset comes from the file and may be odd.
    const char16_t c =
        static_cast<char16_t>(static_cast<std::uint8_t>(block[pos]) | static_cast<std::uint8_t>(block[pos + 1]) << 8);
    if (c == 0) return true;
    text.push_back(c);
  }
  return false;
}

bool ParseLinkInfo(std::string_view block, std::u16string& target) {
  LinkInfoHeader header{};
  // The first 28 bytes are needed in any case. They are read on their own because
  // linkInfoHeaderSize, which says whether the last two offsets exist, is among them.
  const std::size_t fixed = offsetof(LinkInfoHeader, localBasePathOffsetUnicode);
  if (block.size() < fixed) return false;
  std::memcpy(&header, block.data(), fixed);
  if (header.linkInfoHeaderSize >= sizeof header) {
    if (block.size() < sizeof header) return false;
    std::memcpy(&header, block.data(), sizeof header);
  }
  if (!(header.linkInfoFlags & kVolumeIdAndLocalBasePath)) return true;  // a network target only
  if (header.linkInfoHeaderSize >= sizeof header) {
    std::u16string base, suffix;
    if (!WideAt(block, header.localBasePathOffsetUnicode, base)) return false;
    // A suffix offset of zero is taken as no suffix; the base path has no such exception.
    if (header.commonPathSuffixOffsetUnicode && !WideAt(block, header.commonPathSuffixOffsetUnicode, suffix))
      return false;
    // The target is stored in two pieces, and only together do they make the full path.
    target = base + suffix;
    return true;
  }
  std::string base, suffix;
  if (!AnsiAt(block, header.localBasePathOffset, base)) return false;
  if (header.commonPathSuffixOffset && !AnsiAt(block, header.commonPathSuffixOffset, suffix)) return false;
  target = AnsiToWide(base + suffix);
  return true;
}

}  // namespace

std::string SerializeShellLink(const ShellLinkData& link) {
  // LinkInfo is written even for an empty path; the strings below get a flag only when they have
  // text.
  std::uint32_t flags = kHasLinkInfo | kIsUnicode;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconFile.empty()) flags |= kHasIconLocation;
  // Zeroed, so the times, file size, attributes and hot key that are not set below are written as
  // 0.
  LinkHeader header{};
  header.headerSize = sizeof header;
  std::memcpy(header.linkClsid, kLinkClsid, sizeof kLinkClsid);
  header.linkFlags = flags;
  header.iconIndex = link.iconIndex;
  header.showCommand = static_cast<std::uint32_t>(link.showCommand);
  std::string out;
  Append(out, header);

  // LinkInfo: header, volume (a fixed drive without label), base path in ANSI, empty suffix, then
  // both again in UTF-16.
  const std::string ansiPath = WideToAnsi(link.path);
  LinkInfoHeader info{};
  info.linkInfoHeaderSize = sizeof info;
  info.linkInfoFlags = kVolumeIdAndLocalBasePath;
  info.volumeIdOffset = sizeof info;
  // For a path of 4 ANSI bytes and 4 UTF-16 units: the volume is at 36, the ANSI path at 36 + 16 +
  // 1 = 53, its suffix at 58, the Unicode path at 59 rounded up to 60, its suffix at 60 + 2 * 5 =
  // 70, and the block is 72 bytes long. The appends below must produce exactly this layout.
  info.localBasePathOffset = info.volumeIdOffset + sizeof(VolumeId) + 1;
  info.commonPathSuffixOffset = info.localBasePathOffset + static_cast<std::uint32_t>(ansiPath.size()) + 1;
  info.localBasePathOffsetUnicode = info.commonPathSuffixOffset + 1;
  // Keeps the UTF-16 text on an even offset within the block.
  if (info.localBasePathOffsetUnicode % 2) ++info.localBasePathOffsetUnicode;
  info.commonPathSuffixOffsetUnicode =
      info.localBasePathOffsetUnicode + 2 * static_cast<std::uint32_t>(link.path.size() + 1);
  info.linkInfoSize = info.commonPathSuffixOffsetUnicode + 2;
  std::string block;
  Append(block, info);
  // The size includes the one-byte empty label pushed next, and the label offset of 16 points at
  // it.
  Append(block, VolumeId{sizeof(VolumeId) + 1, kDriveFixed, 0, sizeof(VolumeId)});
  block.push_back('\0');
  block += ansiPath;
  // The first NUL ends the path, the second is the empty suffix.
  block.append(2, '\0');
  // Adds the padding byte when the Unicode offset was rounded up, and nothing otherwise.
  block.resize(info.localBasePathOffsetUnicode, '\0');
  AppendWide(block, link.path);
  // Two UTF-16 NULs: the end of the path and the empty suffix.
  block.append(4, '\0');
  out += block;

  // The strings carry no tag of their own, so their order must match the table in ParseShellLink.
  if (flags & kHasName) AppendCounted(out, link.description);
  if (flags & kHasWorkingDir) AppendCounted(out, link.workingDirectory);
  if (flags & kHasArguments) AppendCounted(out, link.arguments);
  if (flags & kHasIconLocation) AppendCounted(out, link.iconFile);
  Append(out, std::uint32_t{0});  // the terminal block of the extra data
  return out;
}

bool ParseShellLink(std::string_view bytes, ShellLinkData& link) {
  if (bytes.size() > kMaxShellLinkSize) return false;
  Reader in(bytes);
  LinkHeader header{};
  if (!in.Read(header) || header.headerSize != sizeof header ||
      std::memcmp(header.linkClsid, kLinkClsid, sizeof kLinkClsid) != 0)
    return false;
  ShellLinkData read;
  read.iconIndex = header.iconIndex;
  read.showCommand = static_cast<int>(header.showCommand);
  if (header.linkFlags & kHasLinkTargetIdList) {
    std::uint16_t size = 0;
    // The target list is stepped over unread; the path comes from LinkInfo or the relative path.
    if (!in.Read(size) || !in.Skip(size)) return false;
  }
  if (header.linkFlags & kHasLinkInfo) {
    std::uint32_t size = 0;
    // Taken before the size is read, because the size counts its own four bytes and the block
    // offsets start there.
    const std::string_view rest = in.Rest();
    // The lower bound also keeps the subtraction in the Skip below from wrapping.
    if (!in.Read(size) || size < sizeof size || size > rest.size()) return false;
    if (!ParseLinkInfo(rest.substr(0, size), read.path)) return false;
    in.Skip(size - sizeof size);
  }
  // Strings are UTF-16 only when the link says so; the ANSI form is not written by anyone here.
  const bool unicode = header.linkFlags & kIsUnicode;
  std::u16string relativePath;
  const struct {
    std::uint32_t flag;
    std::u16string* text;
  } strings[] = {{kHasName, &read.description},
                 {kHasRelativePath, &relativePath},
                 {kHasWorkingDir, &read.workingDirectory},
                 {kHasArguments, &read.arguments},
                 {kHasIconLocation, &read.iconFile}};
  // A flagged string has to be consumed even if its text is not needed, since the next one starts
  // where it ends.
  for (const auto& s : strings)
    if (header.linkFlags & s.flag) {
      if (!unicode) return false;
      if (!in.Counted(*s.text)) return false;
    }
  // The fallback for a link without LinkInfo or with a network target only, where ParseLinkInfo
  // leaves the path empty.
  if (read.path.empty()) read.path = relativePath;
  // Assigned only after everything parsed, so a false return leaves the caller's link unchanged.
  link = std::move(read);
  return true;
}

// Like the other setters, this changes only the data in memory; Save puts it in a file.
HRESULT ShellLink::SetPath(std::u16string_view path) {
  data_.path = path;
  return S_OK;
}

HRESULT ShellLink::SetWorkingDirectory(std::u16string_view folder) {
  data_.workingDirectory = folder;
  return S_OK;
}

HRESULT ShellLink::SetIconLocation(std::u16string_view file, int index) {
  data_.iconFile = file;
  data_.iconIndex = index;
  return S_OK;
}

HRESULT ShellLink::SetShowCmd(int showCommand) {
  data_.showCommand = showCommand;
  return S_OK;
}

HRESULT ShellLink::SetDescription(std::u16string_view text) {
  data_.description = text;
  return S_OK;
}

HRESULT ShellLink::SetArguments(std::u16string_view text) {
  data_.arguments = text;
  return S_OK;
}

HRESULT ShellLink::Save(const std::filesystem::path& path) {
  const std::error_code error = WriteFileAtomically(path, SerializeShellLink(data_));
  if (!error) return S_OK;
  // A file being written is only missing through its folder.
  if (error == std::errc::no_such_file_or_directory) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  return HRESULT_FROM_WIN32(ErrorFromErrno(error.value()));
}

HRESULT ShellLink::Load(const std::filesystem::path& path) {
  std::string bytes;
  const std::error_code error = ReadWholeFile(path, bytes, kMaxShellLinkSize);
  if (error == std::errc::no_such_file_or_directory) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // Only a missing file gets its own code; other read errors and malformed content both give
  // E_FAIL.
  if (error) return E_FAIL;
  ShellLinkData read;
  if (!ParseShellLink(bytes, read)) return E_FAIL;
  data_ = std::move(read);
  return S_OK;
}

HRESULT ShellLink::Resolve() const {
  std::error_code ec;
  // The stored path is looked up as it stands, with no search for a moved target. A lookup that
  // fails with an error counts as not found.
  if (data_.path.empty() || !std::filesystem::exists(WideToUtf8(data_.path), ec))
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return S_OK;
}

}  // namespace platform
