#pragma once

// The saved send settings, "AddressDataFile": per user and print queue, what the user last chose
// (the manual entry fields, the tabs' choices and texts, the four destination lists). The file is
// an archive of the values in the framework's binary form, encrypted whole with RC4 under the
// first 16 bytes of the SHA-1 digest of the passphrase's first (character count) UTF-16LE bytes.
//
// Strings are stored as 0xFF, 0xFFFE (UTF-16 text), then the length in characters (one byte below
// 255; else 0xFF and 16 bits below 0xFFFE; else 0xFF, 0xFFFF and 32 bits), then the characters
// in UTF-16LE; ints are 32-bit little-endian. A reader also takes strings stored as 8-bit text
// (ANSI code page).
//
// The file is never written or read unencrypted; it is written whole (a sibling renamed over the
// old file), mode 0600 in folders of mode 0700.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace telesend {

// One row of a destination list: ID, CompanyKana, NameKana, the other address (E-Mail in the FAX
// list, FAX in the others), Company, Name, the list's own address (FAX, or E-Mail).
using DestinationRow = std::array<std::u16string, 7>;

enum DestinationList { kFaxList = 0, kToList = 1, kCcList = 2, kBccList = 3 };

// The 13 values and the four lists, in the archive's order.
struct SendSettings {
  std::u16string manualFax;      // at most 40 characters
  std::u16string manualMail;     // at most 50
  std::u16string manualName;     // at most 30
  std::u16string manualCompany;  // at most 50
  std::int32_t addressBook = 0;  // 0 Personal, 1 Shared
  std::int32_t filter = 0;       // 0 Name, 1 Company Name
  std::u16string searchText;     // at most 50
  std::int32_t coverPage = 0;    // 0 "Do not attach", 1 "Attach"
  std::int32_t coverPagePosition = 0;
  std::u16string subject;                            // at most 80
  std::u16string content;                            // at most 1024
  std::int32_t fileFormat = 0;                       // 0 TIFF-S, 1 TIFF, 2 PDF
  std::int32_t report = 0;                           // 0 Off, 1 On
  std::array<std::vector<DestinationRow>, 4> lists;  // FAX, TO, CC, BCC

  bool operator==(const SendSettings&) const = default;
};

// The rows typed in by hand (ID "********") of a settings record: those of the FAX list, and
// those of the TO, CC and BCC lists together (the address book tab's two manual counters).
struct ManualCounters {
  int fax = 0;
  int mail = 0;
};
ManualCounters CountManualRows(const SendSettings& settings);

// The passphrase the delivered configuration holds.
inline constexpr char kDefaultPassphrase[] = "%K47ola85?bin61Qrs%";
// The most bytes a file may hold; a larger one is not read.
inline constexpr std::size_t kMaxAddressDataFile = 16u << 20;

// The archive body.
std::string WriteArchive(const SendSettings& settings);
// Reads `bytes` into `settings` up to the first inconsistency (truncated, damaged, another
// format): values read before it stay, the rest keeps what `settings` held. True when all of it
// was read. Reads only what the bytes hold: no count sizes memory before its items are there.
bool ReadArchive(std::string_view bytes, SendSettings& settings);

// RC4 under the passphrase's key, in place; decrypting runs the same stream again.
void EncryptData(std::string& bytes, std::u16string_view passphrase);
inline void DecryptData(std::string& bytes, std::u16string_view passphrase) { EncryptData(bytes, passphrase); }

// The passphrase setting: 19 printable ASCII characters; nullopt for anything else.
std::optional<std::u16string> CheckPassphrase(std::u16string_view passphrase);

// Writes `settings` encrypted to `path` (mode 0600); the old file stays on any failure.
std::error_code WriteAddressDataFile(const std::filesystem::path& path, const SendSettings& settings,
                                     std::u16string_view passphrase);
// Reads and decrypts `path` into `settings` as ReadArchive does; an error when it cannot be read
// (missing, too large, not a regular file), std::errc::illegal_byte_sequence when it is damaged.
std::error_code ReadAddressDataFile(const std::filesystem::path& path, SendSettings& settings,
                                    std::u16string_view passphrase);

// The file's path for a print queue (the part after its last backslash), a user and the queue's
// GUID: "<base>/Tervane/<queue>/Telesend/<user>/QXADB<GUID>.DAT". nullopt when the queue or the
// user is not a plain name (empty, "." or "..", or holding "\", "/" or NUL), or the GUID holds any
// of those characters.
std::optional<std::filesystem::path> AddressDataFilePath(const std::filesystem::path& base,
                                                         std::u16string_view driverName, std::u16string_view user,
                                                         std::u16string_view guid);

// Makes the missing folders of `folder` below `base`, each with mode 0700; false when one cannot
// be made.
bool MakePrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder);

}  // namespace telesend
