// The address data file against a file made by hand from the format's table and encrypted with
// OpenSSL's SHA-1 and RC4; the path's rules; the write that keeps the old file.
#include "telesend/address_data_file.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using telesend::SendSettings;

// The archive's items, written out byte by byte.
std::string Int(std::uint32_t v) {
  // The low byte goes first and the shifts move the next ones down, so Int(0x7FFFFFFF) gives FF FF
  // FF 7F.
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Str(std::u16string_view text) {
  // These three bytes mark a string of 16-bit characters; NarrowStr leaves them out. Str(u"Ann")
  // is FF FE FF, then 03, then 41 00 6E 00 6E 00.
  std::string out = "\xFF\xFE\xFF";
  // A length byte of 0xFF announces a 16-bit length, so 255 characters already need the longer
  // form: FF, then FF 00. A 16-bit length of 0xFFFF in turn announces a 32-bit one, which this
  // helper doesn't write, so its texts must stay shorter than 65535.
  if (text.size() < 255) {
    out += static_cast<char>(text.size());
  } else {
    out += '\xFF';
    out += static_cast<char>(text.size() & 0xFF);
    out += static_cast<char>(text.size() >> 8);
  }
  for (const char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}
// One length byte and no marker, so "Bob" is 03 42 6F 62. The text must be shorter than 255
// characters, as 0xFF would be taken for the start of a longer length.
std::string NarrowStr(std::string_view text) { return static_cast<char>(text.size()) + std::string(text); }

// RC4 under the first 16 bytes of SHA-1 over the passphrase's first 19 UTF-16LE bytes, by OpenSSL.
std::string OpenSslCrypt(const std::string& bytes, std::u16string_view passphrase) {
  std::string utf16;
  for (const char16_t c : passphrase) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  unsigned char digest[SHA_DIGEST_LENGTH];
  unsigned int digestLength = 0;
  // The length passed is the count of 16-bit characters, while the buffer holds two bytes for
  // each. For 19 characters the hash covers 19 of 38 bytes: nine whole characters and the low byte
  // of the tenth.
  EVP_Digest(utf16.data(), passphrase.size(), digest, &digestLength, EVP_sha1(), nullptr);
  // RC4 is in OpenSSL 3's legacy provider, which has to be loaded by name. Loading one by hand
  // turns off the automatic loading of the default provider, so that one is loaded too. Both are
  // static and stay loaded for later calls.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
  EXPECT_NE(legacy, nullptr);
  EXPECT_NE(base, nullptr);
  EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  std::string out(bytes.size(), '\0');
  int length = 0;
  // RC4 takes no initialisation vector. The cipher's default key length is 16 bytes, so the last
  // four of the digest's 20 bytes go unused.
  EXPECT_EQ(EVP_EncryptInit_ex2(context, rc4, digest, nullptr, nullptr), 1);
  // A stream cipher gives as many bytes as it gets, so there is no padding and no final step.
  // Running it again under the same key gives the input back, which is why the tests also use this
  // function to decrypt.
  EXPECT_EQ(EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                              reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())),
            1);
  EVP_CIPHER_CTX_free(context);
  EVP_CIPHER_free(rc4);
  return out;
}

// The record that SampleArchive spells out in bytes. The two must change together, or the first
// test fails.
SendSettings Sample() {
  SendSettings s;
  s.manualFax = u"0123-456";
  s.manualMail = u"ann@example.com";
  s.manualName = u"Ann";
  s.manualCompany = u"Übersee";
  s.addressBook = 1;
  s.filter = 1;
  s.searchText = u"ann";
  s.coverPage = 1;
  s.coverPagePosition = 2;
  s.subject = u"Subject";
  // 255 is the shortest length that needs the 16-bit form.
  s.content = std::u16string(255, u'c');
  s.fileFormat = 2;
  s.report = 1;
  s.lists[telesend::kFaxList] = {{u"********", u"", u"", u"", u"Co", u"Bo", u"555"}};
  // The CC list has one row with a number and one with asterisks, and the first test expects just
  // one of the two to count as manual mail. The kana have a high byte other than zero, so a reader
  // that dropped it would be noticed.
  s.lists[telesend::kCcList] = {{u"00000012", u"ｶﾅ", u"ナ", u"777", u"C1", u"N1", u"x@y"},
                                {u"********", u"", u"", u"", u"", u"", u"z@y"}};
  return s;
}

std::string SampleArchive() {
  // The values stand in a fixed order with no names or tags, so a reader can only tell them apart
  // by position.
  std::string a = Str(u"0123-456") + Str(u"ann@example.com") + Str(u"Ann") + Str(u"Übersee") + Int(1) + Int(1) +
                  Str(u"ann") + Int(1) + Int(2) + Str(u"Subject") + Str(std::u16string(255, u'c')) + Int(2) + Int(1);
  a += Int(1) + Str(u"********") + Str(u"") + Str(u"") + Str(u"") + Str(u"Co") + Str(u"Bo") + Str(u"555");
  // Each list starts with its row count, and an empty one still writes its zero. Without these
  // four bytes the CC list's count would be read as this list's.
  a += Int(0);
  a += Int(2) + Str(u"00000012") + Str(u"ｶﾅ") + Str(u"ナ") + Str(u"777") + Str(u"C1") + Str(u"N1") + Str(u"x@y");
  a += Str(u"********") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"z@y");
  a += Int(0);
  return a;
}

const std::u16string kPassphrase = u"%K47ola85?bin61Qrs%";

// A file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AddressDataFile, AHandMadeFileReadsToItsRecordAndWritesBackTheSameBytes) {
  const std::string archive = SampleArchive();
  // Makes sure the sample really contains the longer length form. The explicit size 6 is needed
  // because the literal ends in a zero byte, where a plain conversion to std::string would stop.
  ASSERT_NE(archive.find(std::string("\xFF\xFE\xFF\xFF\xFF\x00", 6)), std::string::npos);  // 255: 16-bit length
  const fs::path file = platform::Root() / "QXADB{G}.DAT";
  // The temporary stream is closed at the end of the statement, so the whole file is written
  // before it is read below.
  std::ofstream(file, std::ios::binary) << OpenSslCrypt(archive, kPassphrase);

  SendSettings read;
  // The file functions return something that tests true on failure, so EXPECT_FALSE means success
  // here. ReadArchive is the other way round: true means the archive was whole.
  EXPECT_FALSE(telesend::ReadAddressDataFile(file, read, kPassphrase));
  EXPECT_EQ(read, Sample());
  const telesend::ManualCounters manual = telesend::CountManualRows(read);
  EXPECT_EQ(manual.fax, 1);
  EXPECT_EQ(manual.mail, 1);  // one of the two CC rows

  const fs::path written = platform::Root() / "written.DAT";
  EXPECT_FALSE(telesend::WriteAddressDataFile(written, read, kPassphrase));
  // The same archive under the same key always encrypts to the same bytes, so the files can be
  // compared directly.
  EXPECT_EQ(FileBytes(written), FileBytes(file));
  struct stat info {};
  ASSERT_EQ(::stat(written.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(OpenSslCrypt(FileBytes(written), kPassphrase), archive);
}

TEST(AddressDataFile, DamageStopsTheReadingWithWhatCameBefore) {
  const std::string archive = SampleArchive();
  // The 20 bytes of the third case are exactly the fax number: 4 bytes of header and 8 characters
  // of 2 bytes. The mail address is then missing and the name is never reached. In the fourth,
  // Int(7) stands where the company's string belongs, with too few bytes behind it. The row count
  // case cuts the archive 4 bytes before the first row, which removes the fax list's own count and
  // puts the huge one in its place.
  const struct {
    std::string bytes;
    std::u16string manualName;  // read or kept
    std::size_t ccRows;
    bool whole;
  } cases[] = {
      {archive, u"Ann", 2, true},
      {archive.substr(0, archive.size() - 1), u"Ann", 2, false},  // the last list is cut
      {archive.substr(0, 20), u"kept", 0, false},
      {Str(u"a") + Str(u"b") + Str(u"c") + Int(7), u"c", 0, false},
      // A row count far beyond the bytes: nothing is sized by it.
      {archive.substr(0, archive.find(Str(u"********"), 0) - 4) + Int(0x7FFFFFFF), u"Ann", 0, false},
      // An 8-bit string as older writers stored it.
      {NarrowStr("0123") + NarrowStr("m") + NarrowStr("Bob") + NarrowStr(""), u"Bob", 0, false},
      // A 32-bit length beyond the bytes.
      {Str(u"a") + Str(u"b") + std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10), u"kept", 0, false},
  };
  for (const auto& c : cases) {
    SendSettings settings;
    // Set beforehand so that a field the reader never reached can be told from one it read or
    // cleared.
    settings.manualName = u"kept";
    EXPECT_EQ(telesend::ReadArchive(c.bytes, settings), c.whole) << c.bytes.size();
    EXPECT_EQ(settings.manualName, c.manualName) << c.bytes.size();
    EXPECT_EQ(settings.lists[telesend::kCcList].size(), c.ccRows) << c.bytes.size();
  }
}

TEST(AddressDataFile, AWrongPassphraseGivesNoneOfTheValues) {
  const fs::path file = platform::Root() / "a.DAT";
  ASSERT_FALSE(telesend::WriteAddressDataFile(file, Sample(), kPassphrase));
  SendSettings settings;
  // Another key by itself gives different bytes, not an error, so the test looks at the values and
  // leaves the result alone.
  telesend::ReadAddressDataFile(file, settings, u"!K47ola85?bin61Qrs%");
  EXPECT_NE(settings.manualFax, Sample().manualFax);
  EXPECT_NE(settings.lists, Sample().lists);
  EXPECT_EQ(FileBytes(file).find("Ann"), std::string::npos);  // never in the clear
  // The key comes from the passphrase's first 19 UTF-16LE bytes only: its first ten characters.
  SendSettings same;
  // This passphrase must also have 19 characters, because its length decides how many bytes are
  // hashed. Only the last nine differ, and they lie beyond the hashed bytes.
  EXPECT_FALSE(telesend::ReadAddressDataFile(file, same, u"%K47ola85?XXXXXXXXX"));
  EXPECT_EQ(same, Sample());
}

TEST(AddressDataFile, AFailedWriteKeepsTheOldFile) {
  const fs::path file = platform::Root() / "a.DAT";
  ASSERT_FALSE(telesend::WriteAddressDataFile(file, Sample(), kPassphrase));
  const std::string before = FileBytes(file);
  // A writer whose sibling cannot be made: the folder is gone under it.
  const fs::path gone = platform::Root() / "gone" / "a.DAT";
  EXPECT_TRUE(telesend::WriteAddressDataFile(gone, Sample(), kPassphrase));
  // A file that is a folder cannot be replaced.
  fs::create_directories(platform::Root() / "dir.DAT" / "inside");
  // The folder has something in it, so a rename over it fails, and the next line shows that its
  // contents survive.
  EXPECT_TRUE(telesend::WriteAddressDataFile(platform::Root() / "dir.DAT", SendSettings{}, kPassphrase));
  EXPECT_TRUE(fs::exists(platform::Root() / "dir.DAT" / "inside"));
  EXPECT_EQ(FileBytes(file), before);
}

TEST(AddressDataFile, PathsArePlainNamesUnderTheBase) {
  const fs::path base = "/base";
  // A driver name counts from its last backslash on, so "\\srv\Fax" gives the same path as "Fax",
  // while "\\srv\" leaves an empty name and is refused. The user and the GUID may hold no
  // separator at all. An empty GUID is allowed and gives plain QXADB.DAT.
  const struct {
    const char16_t* driver;
    const char16_t* user;
    const char16_t* guid;
    const char* path;  // nullptr: no file
  } cases[] = {
      {u"Fax", u"ann", u"{1-2}", "/base/Tervane/Fax/Telesend/ann/QXADB{1-2}.DAT"},
      {u"\\\\srv\\Fax", u"ann", u"{1-2}", "/base/Tervane/Fax/Telesend/ann/QXADB{1-2}.DAT"},
      {u"Fax", u"ann", u"", "/base/Tervane/Fax/Telesend/ann/QXADB.DAT"},
      {u"\\\\srv\\..", u"ann", u"g", nullptr},
      {u"\\\\srv\\", u"ann", u"g", nullptr},
      {u"", u"ann", u"g", nullptr},
      {u"a/b", u"ann", u"g", nullptr},
      {u"Fax", u"..", u"g", nullptr},
      {u"Fax", u"", u"g", nullptr},
      {u"Fax", u"ann", u"../../x", nullptr},
      {u"Fax", u"ann", u"a\\b", nullptr},
  };
  for (const auto& c : cases) {
    const auto path = telesend::AddressDataFilePath(base, c.driver, c.user, c.guid);
    const std::string label =
        platform::WideToUtf8(c.driver) + "|" + platform::WideToUtf8(c.user) + "|" + platform::WideToUtf8(c.guid);
    if (c.path == nullptr) {
      EXPECT_FALSE(path.has_value()) << label;
    } else {
      ASSERT_TRUE(path.has_value()) << label;
      EXPECT_EQ(path->string(), c.path) << label;
    }
  }
  // Only the path is built and no file is made, so a file system's limit on the length of names
  // plays no part.
  const std::u16string longQueue(300, u'q');
  const auto longPath = telesend::AddressDataFilePath(base, longQueue, u"ann", u"g");
  ASSERT_TRUE(longPath);
  EXPECT_GT(longPath->string().size(), 300u);  // never cut at 260 characters
}

TEST(AddressDataFile, FoldersAreMadePrivate) {
  const fs::path base = platform::Root() / "base";
  fs::create_directory(base);
  const fs::path folder = base / "Tervane" / "Fax" / "Telesend" / "ann";
  ASSERT_TRUE(telesend::MakePrivateFolders(base, folder));
  // Walks up from the user's folder and checks all four new levels, not just the last. It stops at
  // the base, which existed before and whose mode is not looked at.
  for (fs::path at = folder; at != base; at = at.parent_path()) {
    struct stat info {};
    ASSERT_EQ(::stat(at.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << at;
  }
  // A folder that doesn't lie under the base is refused, and so, below, is one whose parent is a
  // plain file.
  EXPECT_FALSE(telesend::MakePrivateFolders(base, platform::Root() / "elsewhere"));
  std::ofstream(base / "file");
  EXPECT_FALSE(telesend::MakePrivateFolders(base, base / "file" / "x"));
}

TEST(AddressDataFile, ThePassphraseSettingIs19PrintableCharacters) {
  EXPECT_EQ(telesend::CheckPassphrase(kPassphrase), kPassphrase);
  // In turn: empty, 18 characters, 20 characters, a space, and a letter outside ASCII. The last
  // two have the right length, so only the character check can refuse them.
  for (const std::u16string bad :
       {u"", u"%K47ola85?bin61Qrs", u"%K47ola85?bin61Qrs%%", u"%K47ola85 bin61Qrs%", u"%K47ola85?bin61Qrsé"})
    EXPECT_FALSE(telesend::CheckPassphrase(bad)) << bad.size();
}

}  // namespace
