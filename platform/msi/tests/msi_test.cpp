// The msi module, loaded by name, on packages made with msibuild and products of the store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "platform/error.h"
#include "platform/installed_products.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/msi.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"

namespace {

namespace fs = std::filesystem;

// Calls the module only through pointers bound by name, so each test also depends on the exported
// names and on the signatures that platform/msi.h declares.
class MsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "msi.dll");
    // A fatal failure in SetUp keeps the test body from running, so no test calls a pointer that
    // was not bound.
    ASSERT_TRUE(module_);
    ASSERT_TRUE(module_.Bind("MsiOpenDatabaseW", open_));
    ASSERT_TRUE(module_.Bind("MsiDatabaseOpenViewW", view_));
    ASSERT_TRUE(module_.Bind("MsiViewExecute", execute_));
    ASSERT_TRUE(module_.Bind("MsiViewFetch", fetch_));
    ASSERT_TRUE(module_.Bind("MsiCloseHandle", close_));
    ASSERT_TRUE(module_.Bind("MsiRecordGetStringW", string_));
    ASSERT_TRUE(module_.Bind("MsiEnumProductsW", products_));
    ASSERT_TRUE(module_.Bind("MsiGetProductInfoW", info_));
    ASSERT_TRUE(module_.Bind("MsiEnumComponentsW", components_));
    ASSERT_TRUE(module_.Bind("MsiGetProductCodeW", productOf_));
    ASSERT_TRUE(module_.Bind("MsiGetComponentPathW", path_));
    ASSERT_TRUE(module_.Bind("MsiGetFileVersionW", version_));
    ASSERT_TRUE(module_.Bind("MsiRecordReadStream", stream_));
  }
  // The result is a temporary: its c_str() holds until the end of the full call it is written in,
  // and must not be stored.
  std::u16string Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

  // The pointers below lead into this module, so it is a member and stays loaded as long as they
  // are used.
  platform::Library module_;
  PFN_MsiOpenDatabaseW open_ = nullptr;
  PFN_MsiDatabaseOpenViewW view_ = nullptr;
  PFN_MsiViewExecute execute_ = nullptr;
  PFN_MsiViewFetch fetch_ = nullptr;
  PFN_MsiCloseHandle close_ = nullptr;
  PFN_MsiRecordGetStringW string_ = nullptr;
  PFN_MsiEnumProductsW products_ = nullptr;
  PFN_MsiGetProductInfoW info_ = nullptr;
  PFN_MsiEnumComponentsW components_ = nullptr;
  PFN_MsiGetProductCodeW productOf_ = nullptr;
  PFN_MsiGetComponentPathW path_ = nullptr;
  PFN_MsiGetFileVersionW version_ = nullptr;
  PFN_MsiRecordReadStream stream_ = nullptr;
};

TEST_F(MsiTest, ReadsThePropertyTableWithTheBufferRules) {
  const fs::path package = platform_testing::CurrentRoot() / "p.msi";
  ASSERT_TRUE(platform_testing::BuildMsiPackage(package, {{"ProductCode", "{A1}"}, {"ProductVersion", "1.2.3"}}));
  MSIHANDLE database = 0, view = 0, record = 0;
  EXPECT_EQ(open_(Wide(platform_testing::CurrentRoot() / "none.msi").c_str(), MSIDBOPEN_READONLY, &database),
            ERROR_OPEN_FAILED);
  ASSERT_EQ(open_(Wide(package).c_str(), MSIDBOPEN_READONLY, &database), ERROR_SUCCESS);
  // A malformed query is already refused when the view is opened, before anything is executed.
  EXPECT_EQ(view_(database, u"SELECT * FROM", &view), ERROR_BAD_QUERY_SYNTAX);
  ASSERT_EQ(view_(database, u"SELECT * FROM Property", &view), ERROR_SUCCESS);
  ASSERT_EQ(execute_(view, 0), ERROR_SUCCESS);
  ASSERT_EQ(fetch_(view, &record), ERROR_SUCCESS);
  // Four characters hold three letters and the NUL, so "ProductCode" is cut to "Pro", while the
  // length comes back as the full 11, without the NUL.
  char16_t small[4] = u"";
  DWORD length = 4;
  EXPECT_EQ(string_(record, 1, small, &length), ERROR_MORE_DATA);
  EXPECT_EQ(length, 11u);  // "ProductCode"
  EXPECT_EQ(std::u16string(small), u"Pro");
  char16_t value[16] = u"";
  length = 16;
  // On success too the length leaves out the NUL: "{A1}" gives 4. The length was set back to the
  // buffer's size first, as the call before had overwritten it.
  EXPECT_EQ(string_(record, 2, value, &length), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(value), u"{A1}");
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(close_(record), ERROR_SUCCESS);
  // A closed handle is dead at once: closing it again is an error and not a silent success.
  EXPECT_EQ(close_(record), ERROR_INVALID_HANDLE);
  // The package was built with two properties, so the second fetch gives the last row and the
  // third ends the view.
  ASSERT_EQ(fetch_(view, &record), ERROR_SUCCESS);
  EXPECT_EQ(close_(record), ERROR_SUCCESS);
  EXPECT_EQ(fetch_(view, &record), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(string_(view, 1, value, &length), ERROR_INVALID_HANDLE);  // a view is no record
  EXPECT_EQ(close_(view), ERROR_SUCCESS);
  EXPECT_EQ(close_(database), ERROR_SUCCESS);
}

// A FIFO, a folder or a device named as the package is refused at once, and a link is followed to
// what it names: only a regular file is opened, so nothing waits for a writer that never comes.
TEST_F(MsiTest, OnlyARegularFileOpensAsAPackage) {
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path package = root / "p.msi", fifo = root / "fifo.msi";
  ASSERT_TRUE(platform_testing::BuildMsiPackage(package, {{"ProductCode", "{A1}"}}));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(root / "folder.msi");
  fs::create_symlink(fifo, root / "to-fifo.msi");
  fs::create_symlink(package, root / "to-package.msi");
  // Each path with the status that opening it must give. The link to the FIFO fails like the FIFO
  // itself, and the link to the package opens like the package.
  const struct {
    fs::path path;
    UINT expected;
  } cases[] = {
      {fifo, ERROR_OPEN_FAILED},
      {root / "to-fifo.msi", ERROR_OPEN_FAILED},
      {root / "folder.msi", ERROR_OPEN_FAILED},
      {"/dev/null", ERROR_OPEN_FAILED},
      {root / "to-package.msi", ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    // The open runs on a thread of its own, so one that blocks shows up as a timeout and does not
    // hang the test. Capturing the loop's case by reference is fine, because get() waits for the
    // thread before the next case begins.
    std::future<UINT> opened = std::async(std::launch::async, [&] {
      MSIHANDLE database = 0;
      const UINT status = open_(Wide(c.path).c_str(), MSIDBOPEN_READONLY, &database);
      if (database) close_(database);
      return status;
    });
    // This failure is not fatal, so the loop goes on to release the blocked thread. Without that,
    // get() below would wait for ever, and so would the future's destructor.
    if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << c.path << " blocks the open";
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // a writer that comes and goes ends the wait
    }
    EXPECT_EQ(opened.get(), c.expected) << c.path;
  }
}

TEST_F(MsiTest, ReadsAStreamOnInPieces) {
  const fs::path package = platform_testing::CurrentRoot() / "s.msi";
  const fs::path data = platform_testing::CurrentRoot() / "data.bin";
  std::string bytes;
  // 7 * i repeats its low byte every 256 bytes, and i / 256 shifts each such run by one: byte 0 is
  // 0 and byte 256 is 1. A piece read from an offset wrong by 256 therefore differs. 70000 bytes
  // is also more than a 16-bit count can hold.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 + i / 256);
  // The unnamed stream closes at the end of this statement, so the bytes are on file before
  // msibuild reads them.
  std::ofstream(data, std::ios::binary) << bytes;
  ASSERT_TRUE(platform_testing::BuildMsiPackage(package, {{"ProductCode", "{A1}"}}));
  // Adds the file to the finished package as a stream named blob.cab; the exit code is checked so
  // that a failed tool is not taken for a failed read.
  platform::Process msibuild = platform::StartProgram("msibuild", {package.string(), "-a", "blob.cab", data.string()});
  ASSERT_TRUE(msibuild && msibuild.Wait() && msibuild.ExitCode() == 0);

  MSIHANDLE database = 0, view = 0, record = 0;
  ASSERT_EQ(open_(Wide(package).c_str(), MSIDBOPEN_READONLY, &database), ERROR_SUCCESS);
  // Field 1 of the record is the stream's name and field 2 its bytes, which is why the reads below
  // ask for field 2.
  ASSERT_EQ(view_(database, u"SELECT `Name`, `Data` FROM `_Streams`", &view), ERROR_SUCCESS);
  ASSERT_EQ(execute_(view, 0), ERROR_SUCCESS);
  ASSERT_EQ(fetch_(view, &record), ERROR_SUCCESS);
  char16_t name[32];
  DWORD nameLength = 32;
  ASSERT_EQ(string_(record, 1, name, &nameLength), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"blob.cab");
  // Reads go on where the last ended, in pieces of any size, and end with zero bytes.
  std::string read;
  char chunk[4099];
  // The length goes in as the room in the chunk and comes out as the bytes read, so it is set back
  // before each call. If each call fills the chunk, 70000 bytes take 17 reads of 4099 and one of
  // 317, then the read of zero that ends the loop.
  for (DWORD length = sizeof chunk;; length = sizeof chunk) {
    ASSERT_EQ(stream_(record, 2, chunk, &length), ERROR_SUCCESS);
    if (length == 0) break;
    read.append(chunk, length);
    // Ends the test if the stream starts over or never reaches its end, where the loop would
    // otherwise run on and grow the string without limit.
    ASSERT_LE(read.size(), bytes.size());
  }
  EXPECT_EQ(read, bytes);
  DWORD length = sizeof chunk;
  // The query selected two columns, so field 3 does not exist. A null buffer and a handle of
  // another kind are refused as well, each with its own error.
  EXPECT_EQ(stream_(record, 3, chunk, &length), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(stream_(record, 2, nullptr, &length), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(stream_(view, 2, chunk, &length), ERROR_INVALID_HANDLE);
  for (MSIHANDLE handle : {record, view, database}) EXPECT_EQ(close_(handle), ERROR_SUCCESS);
}

TEST_F(MsiTest, ProductsAndComponentsOfTheStore) {
  const fs::path key = platform_testing::CurrentRoot() / "app" / "main.bin";
  fs::create_directories(key.parent_path());
  std::ofstream(key) << "x";
  // {C1} names the file just written and {C2} one that does not exist, so that one product shows
  // both INSTALLSTATE_LOCAL and INSTALLSTATE_ABSENT.
  platform::InstalledProduct product{
      u"{P1}", u"1.0.0",   u"1033",  u"/cache/p1.msi",
      u"Tool", u"Tervane", u"/app/", {{u"{C1}", platform::Utf8ToWide(key.string())}, {u"{C2}", u"/gone/file"}}};
  ASSERT_EQ(platform::RegisterInstalledProduct(product, true), 0u);
  // The second product shares {C1} under another key path, to show that components are listed once
  // but looked up per product.
  ASSERT_EQ(platform::RegisterInstalledProduct({u"{P2}", u"", u"1031", u"", u"", u"", u"", {{u"{C1}", u"/x"}}}, true),
            0u);

  char16_t code[39] = u"";
  EXPECT_EQ(products_(0, code), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(code), u"{P1}");
  EXPECT_EQ(products_(1, code), ERROR_SUCCESS);
  EXPECT_EQ(products_(2, code), ERROR_NO_MORE_ITEMS);

  char16_t text[8] = u"";
  DWORD length = 8;
  EXPECT_EQ(info_(u"{P1}", u"Language", text, &length), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"1033");
  // Two characters cannot hold "/cache/p1.msi", so the answer is its length, 13 without the NUL.
  length = 2;
  EXPECT_EQ(info_(u"{P1}", u"LocalPackage", text, &length), ERROR_MORE_DATA);
  EXPECT_EQ(length, 13u);
  EXPECT_EQ(info_(u"{P9}", u"Language", text, &length), ERROR_UNKNOWN_PRODUCT);
  EXPECT_EQ(info_(u"{P1}", u"Colour", text, &length), ERROR_UNKNOWN_PROPERTY);

  EXPECT_EQ(components_(0, code), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(code), u"{C1}");
  EXPECT_EQ(components_(1, code), ERROR_SUCCESS);
  EXPECT_EQ(components_(2, code), ERROR_NO_MORE_ITEMS);  // {C1} of both products counts once
  // The lookup goes from a component back to the product that lists it; {C2} belongs to {P1}
  // alone.
  EXPECT_EQ(productOf_(u"{C2}", code), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(code), u"{P1}");
  EXPECT_EQ(productOf_(u"{C9}", code), ERROR_UNKNOWN_COMPONENT);

  char16_t path[260] = u"";
  // With a null path and a length of 0 the call still gives the state and fills in the length,
  // which is how a caller sizes its buffer.
  length = 0;
  EXPECT_EQ(path_(u"{P1}", u"{C1}", nullptr, &length), INSTALLSTATE_LOCAL);
  EXPECT_EQ(length, key.string().size());
  length = 260;
  EXPECT_EQ(path_(u"{P1}", u"{C1}", path, &length), INSTALLSTATE_LOCAL);
  EXPECT_EQ(platform::WideToUtf8(path), key.string());
  // The length is set again because the call before replaced it with the path's own. The last call
  // needs no reset: {P2} does not list {C2}, so it returns before the buffer is used.
  length = 260;
  EXPECT_EQ(path_(u"{P1}", u"{C2}", path, &length), INSTALLSTATE_ABSENT);
  EXPECT_EQ(path_(u"{P2}", u"{C2}", path, &length), INSTALLSTATE_UNKNOWN);

  // Removal forgets the product and its Uninstall key.
  platform::RegistryKey uninstall;
  // Registering a product also writes this key, with the version as "DisplayVersion", so the store
  // and the registry must change together.
  const std::u16string keyPath = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{P1}";
  ASSERT_EQ(uninstall.Open(HKEY_LOCAL_MACHINE, keyPath), 0);
  std::u16string value;
  EXPECT_EQ(uninstall.ReadString(u"DisplayVersion", value), 0);
  EXPECT_EQ(value, u"1.0.0");
  uninstall.Close();
  ASSERT_EQ(platform::RegisterInstalledProduct(product, false), 0u);
  // The first removal succeeded, so the same product is now unknown to the store.
  EXPECT_EQ(platform::RegisterInstalledProduct(product, false), ERROR_UNKNOWN_PRODUCT);
  EXPECT_NE(uninstall.Open(HKEY_LOCAL_MACHINE, keyPath), 0);
  // {P2} is the only product left and has moved to index 0, so index 1 is past the end.
  EXPECT_EQ(products_(1, code), ERROR_NO_MORE_ITEMS);
}

TEST_F(MsiTest, StoreRefusesLineBreaksAndReadsOnlyWellFormedText) {
  platform::InstalledProduct broken;
  broken.productCode = u"{P}";
  // The store's text is made of lines, so this version would break off and its second line would
  // read as the header of a product [X]. It is refused when registered, before it can be written.
  broken.version = u"1\n[X]";
  EXPECT_EQ(platform::RegisterInstalledProduct(broken, true), ERROR_INVALID_PARAMETER);
  // A product without a code has nothing to stand in its header.
  EXPECT_EQ(platform::RegisterInstalledProduct({}, true), ERROR_INVALID_PARAMETER);
  std::vector<platform::InstalledProduct> products;
  // A component's code ends at the first bar and the rest is the path, so a path may itself
  // contain bars: "{C}|/a|b" gives "/a|b".
  EXPECT_TRUE(platform::ParseInstalledProducts("[{P}]\nVersion=1\nComponent={C}|/a|b\n", products));
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].components[0].keyPath, u"/a|b");
  // In turn: a value before any header, an unknown name, a component without a code, a header
  // without a code, and a header that is not closed. Each makes the whole text fail.
  for (const char* bad : {"Version=1\n", "[{P}]\nColour=red\n", "[{P}]\nComponent=|/a\n", "[]\n", "[{P}\n"}) {
    EXPECT_FALSE(platform::ParseInstalledProducts(bad, products)) << bad;
  }
}

TEST_F(MsiTest, FileVersionsAndTheEngineVersionSetting) {
  char16_t version[64] = u"", language[8] = u"";
  DWORD versionLength = 64, languageLength = 8;
  // With no version set in the registry, msi.dll answers this built-in version and the language
  // 1033.
  EXPECT_EQ(version_(u"/System/msi.dll", version, &versionLength, language, &languageLength), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(version), u"5.0.7601.17514");
  EXPECT_EQ(std::u16string(language), u"1033");

  platform::RegistryKey setting;
  // Once the value is written, the next query answers it, with no need to load the module again;
  // the bare name msi.dll is known as well as the full path.
  ASSERT_EQ(setting.Create(HKEY_LOCAL_MACHINE, kMsiEngineVersionKey), 0);
  ASSERT_EQ(setting.WriteString(kMsiEngineVersionValue, u"1.20.1827.0"), 0);
  versionLength = 64;
  EXPECT_EQ(version_(u"msi.dll", version, &versionLength, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(version), u"1.20.1827.0");
  // Three characters are too few for "1.20.1827.0", so its full length, 11, comes back. The
  // language is left out by passing null for both its buffer and its length.
  versionLength = 3;
  EXPECT_EQ(version_(u"msi.dll", version, &versionLength, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(versionLength, 11u);

  // Any delivered module carries its version record.
  versionLength = 64;
  const std::u16string setupapi = platform::Utf8ToWide((platform_testing::BinaryFolder() / "SETUPAPI.so").string());
  EXPECT_EQ(version_(setupapi.c_str(), version, &versionLength, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_NE(std::u16string(version), u"");
  // A file that exists but carries no version record is told apart from a path that names nothing:
  // ERROR_FILE_INVALID against ERROR_FILE_NOT_FOUND.
  const fs::path plain = platform_testing::CurrentRoot() / "plain.txt";
  std::ofstream(plain) << "x";
  EXPECT_EQ(version_(platform::Utf8ToWide(plain.string()).c_str(), version, &versionLength, nullptr, nullptr),
            ERROR_FILE_INVALID);
  EXPECT_EQ(version_(u"/none/x.so", version, &versionLength, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

}  // namespace
