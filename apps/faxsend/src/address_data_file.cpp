/*
 * Turns the send settings into an encrypted byte archive on disk and back. Writing runs from
 * WriteArchive through EncryptData to an atomic file write; reading takes the same steps in
 * reverse. EachValue fixes the order of the single values for both directions, and the destination
 * lists follow, each with its row count in front. The remaining functions check the passphrase,
 * build the file's path and create the folders for it.
 */
#include "telesend/address_data_file.h"

#include <openssl/sha.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/rc4.h"
#include "platform/text.h"
#include "telesend/address_entry.h"

namespace telesend {
namespace {

namespace fs = std::filesystem;

// Numbers are stored low byte first whatever the machine's byte order, and ArchiveReader has to
// accept everything written here.
class ArchiveWriter {
 public:
  void Write(std::int32_t value) { Raw(static_cast<std::uint32_t>(value), 4); }
  // FF, then FFFE, marks a UTF-16 string; the length in characters and the text follow. "AB"
  // becomes FF FE FF 02 41 00 42 00.
  void Write(std::u16string_view text) {
    Raw(0xFF, 1);
    Raw(0xFFFE, 2);
    const std::size_t n = text.size();
    // A length field's highest values announce a longer field: 254 still fits one byte, 255
    // becomes FF followed by FF 00, and from 65534 on the length takes four bytes after FF FF.
    if (n < 0xFF) {
      Raw(n, 1);
    } else if (n < 0xFFFE) {
      Raw(0xFF, 1);
      Raw(n, 2);
    } else {
      Raw(0xFF, 1);
      Raw(0xFFFF, 2);
      Raw(n, 4);
    }
    for (const char16_t c : text) Raw(c, 2);
  }
  // Moves the bytes out, so it belongs after the last Write.
  std::string Take() { return std::move(bytes_); }

 private:
  void Raw(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  std::string bytes_;
};

// Holds only a view, so the bytes must outlive the reader. Successful reads cut what they used
// from the front.
class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view bytes) : bytes_(bytes) {}

  bool Read(std::int32_t& value) {
    std::uint64_t raw = 0;
    if (!Raw(raw, 4)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    return true;
  }

  // The framework's length rule, both the UTF-16 and the 8-bit forms.
  bool Read(std::u16string& text) {
    bool wide = false;
    std::uint64_t length = 0;
    if (!Raw(length, 1)) return false;
    if (length == 0xFF) {
      if (!Raw(length, 2)) return false;
      // After the UTF-16 mark the length starts afresh with a one-byte field; without the mark
      // these two bytes are already the length of an 8-bit string.
      if (length == 0xFFFE) {
        wide = true;
        if (!Raw(length, 1)) return false;
        if (length == 0xFF && !Raw(length, 2)) return false;
      }
      if (length == 0xFFFF) {
        if (!Raw(length, 4)) return false;
        if (length == 0xFFFFFFFF && !Raw(length, 8)) return false;
      }
    }
    const std::uint64_t size = wide ? length * 2 : length;
    // The length is tested as well as the size because doubling can wrap: a length of 2^63 would
    // give a size of 0.
    if (length > bytes_.size() || size > bytes_.size()) return false;  // before anything is sized
    const std::string_view body = bytes_.substr(0, static_cast<std::size_t>(size));
    bytes_.remove_prefix(static_cast<std::size_t>(size));
    if (!wide) {
      text = platform::AnsiToWide(body);
      return true;
    }
    text.resize(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                      static_cast<unsigned char>(body[2 * i + 1]) << 8);
    return true;
  }

 private:
  bool Raw(std::uint64_t& value, std::size_t size) {
    // Input that is too short leaves both the value and the remaining bytes unchanged.
    if (bytes_.size() < size) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
    bytes_.remove_prefix(size);
    return true;
  }
  std::string_view bytes_;
};

bool PlainName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  // The explicit length 3 brings the NUL into the searched set; a plain literal would end before
  // it.
  return name.find_first_of(std::u16string_view(u"\\/\0", 3)) == std::u16string_view::npos;
}

}  // namespace

namespace {

// The 13 values in the archive's order, each through `item` (a string or a 32-bit int); false as
// soon as one gives false.
template <class Settings, class Item>
bool EachValue(Settings& s, Item&& item) {
  // && evaluates from left to right, which fixes the archive order. A value added, removed or
  // moved here changes writing and reading alike, and with them the layout of files already saved.
  return item(s.manualFax) && item(s.manualMail) && item(s.manualName) && item(s.manualCompany) &&
         item(s.addressBook) && item(s.filter) && item(s.searchText) && item(s.coverPage) &&
         item(s.coverPagePosition) && item(s.subject) && item(s.content) && item(s.fileFormat) && item(s.report);
}

}  // namespace

std::string WriteArchive(const SendSettings& s) {
  ArchiveWriter out;
  EachValue(s, [&](const auto& value) {
    out.Write(value);
    return true;
  });
  for (const auto& list : s.lists) {
    out.Write(static_cast<std::int32_t>(list.size()));
    for (const DestinationRow& row : list)
      for (const std::u16string& column : row) out.Write(column);
  }
  return out.Take();
}

// On false, `s` may already hold the values and lists read before the stop. Bytes after the last
// list are ignored.
bool ReadArchive(std::string_view bytes, SendSettings& s) {
  ArchiveReader in(bytes);
  if (!EachValue(s, [&](auto& value) { return in.Read(value); })) return false;
  for (auto& list : s.lists) {
    std::int32_t count = 0;
    if (!in.Read(count) || count < 0) return false;
    // Rows are collected one by one and stand in the list only once the whole list was read.
    std::vector<DestinationRow> rows;
    // Nothing is reserved from the count, so a huge count in a short archive ends at the first
    // missing column.
    for (std::int32_t i = 0; i < count; ++i) {
      DestinationRow row;
      for (std::u16string& column : row)
        if (!in.Read(column)) return false;
      rows.push_back(std::move(row));
    }
    list = std::move(rows);
  }
  return true;
}

// The first column holds the ID. Two manual rows in the FAX list and one each in TO and CC give
// fax 2 and mail 2.
ManualCounters CountManualRows(const SendSettings& settings) {
  ManualCounters counters;
  for (std::size_t list = 0; list < settings.lists.size(); ++list)
    for (const DestinationRow& row : settings.lists[list])
      if (row[0] == kManualEntryId) ++(list == kFaxList ? counters.fax : counters.mail);
  return counters;
}

void EncryptData(std::string& bytes, std::u16string_view passphrase) {
  // The digest is taken over as many bytes of the UTF-16LE text as it has characters.
  std::string utf16le;
  for (const char16_t c : passphrase) {
    utf16le += static_cast<char>(c & 0xFF);
    utf16le += static_cast<char>(c >> 8);
  }
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(utf16le.data()), passphrase.size(), digest);
  // The key is the first 16 of the 20 digest bytes. RC4 works in place and keeps the length.
  platform::RC4(digest, 16).Apply(reinterpret_cast<BYTE*>(bytes.data()), bytes.size());
}

// Accepts exactly 19 characters from '!' to '~', so a space, a control character or anything
// beyond ASCII gives nullopt.
std::optional<std::u16string> CheckPassphrase(std::u16string_view passphrase) {
  if (passphrase.size() != 19) return std::nullopt;
  for (const char16_t c : passphrase)
    if (c < 0x21 || c > 0x7E) return std::nullopt;
  return std::u16string(passphrase);
}

std::error_code WriteAddressDataFile(const fs::path& path, const SendSettings& settings,
                                     std::u16string_view passphrase) {
  std::string bytes = WriteArchive(settings);
  EncryptData(bytes, passphrase);
  // Mode 0600 gives access to the file's owner only.
  return platform::WriteFileAtomically(path, bytes, platform::WriteOptions{0600});
}

// A read error is passed on as it came; an archive that does not parse gives
// illegal_byte_sequence, and `settings` may then be partly filled.
std::error_code ReadAddressDataFile(const fs::path& path, SendSettings& settings, std::u16string_view passphrase) {
  std::string bytes;
  if (const std::error_code error = platform::ReadWholeFile(path, bytes, kMaxAddressDataFile)) return error;
  DecryptData(bytes, passphrase);
  if (!ReadArchive(bytes, settings)) return std::make_error_code(std::errc::illegal_byte_sequence);
  return {};
}

// Only the part after the last backslash names the queue: "\\srv\Q1" with user "u1" and guid "G"
// ends in Q1/Telesend/u1/QXADBG.DAT.
std::optional<fs::path> AddressDataFilePath(const fs::path& base, std::u16string_view driverName,
                                            std::u16string_view user, std::u16string_view guid) {
  const std::size_t slash = driverName.rfind(u'\\');
  const std::u16string_view queue = slash == std::u16string_view::npos ? driverName : driverName.substr(slash + 1);
  if (!PlainName(queue) || !PlainName(user)) return std::nullopt;
  // The guid may be empty or consist of dots, since it stands inside a longer file name and cannot
  // form a path component by itself.
  if (guid.find_first_of(std::u16string_view(u"\\/\0", 3)) != std::u16string_view::npos) return std::nullopt;
  const auto part = [](std::u16string_view text) { return fs::path(platform::WideToUtf8(text)); };
  return base / "Tervane" / part(queue) / "Telesend" / part(user) / part(u"QXADB" + std::u16string(guid) + u".DAT");
}

// `base` must already exist and `folder` must lie below it; a relative path that starts with ".."
// is refused before anything is created.
bool MakePrivateFolders(const fs::path& base, const fs::path& folder) {
  const fs::path relative = folder.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return false;
  fs::path current = base;
  for (const fs::path& name : relative) {
    current /= name;
    if (::mkdir(current.c_str(), 0700) == 0) continue;
    struct stat info {};
    // errno is tested before lstat can overwrite it. A folder that already exists is accepted with
    // the mode it has, but lstat does not follow links, so a symbolic link to a folder is refused.
    if (errno != EEXIST || ::lstat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

}  // namespace telesend
