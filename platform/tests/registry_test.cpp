/*
 * Tests a registry kept in files below a platform root, through the Win32 registry calls and by
 * looking at the files themselves. Small wrappers over those calls create, open, write and read
 * keys; another group of helpers builds files of the older format byte by byte, so that conversion
 * and damage can be tested without the code under test. Work that needs a second process runs in
 * forked children, which report through their exit status or a pipe. The tests assume that each
 * starts with an empty registry folder, and several depend on the order in which the hive is
 * opened, replaced and read again.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// An open key, closed at the end of the scope.
class Key {
 public:
  Key() = default;
  // A copy would close the same handle a second time, so a key cannot be copied.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (handle_) RegCloseKey(handle_);
  }
  // Gives the slot itself for a call to fill and does not close what is already in it. Use a Key
  // that is still empty for each call that may succeed.
  HKEY* out() { return &handle_; }
  operator HKEY() const { return handle_; }

 private:
  HKEY handle_ = nullptr;
};

// Passes the registry's own error through unchanged, so that tests can compare it. The access
// defaults to everything; tests of rights pass their own.
LONG Create(HKEY parent, const char16_t* path, Key& key, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.out(), disposition);
}

LONG Open(HKEY parent, const char16_t* path, Key& key, REGSAM access = KEY_ALL_ACCESS) {
  return RegOpenKeyExW(parent, path, 0, access, key.out());
}

// The bytes of the text as they lie in memory, two for each unit and no NUL added. Data without a
// terminator are built with this, terminated data with Sz.
std::string Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// UTF-16 text with its NUL, as REG_SZ data is usually written.
std::string Sz(std::u16string_view text) { return Bytes(text) + std::string(2, '\0'); }

// Takes the data as a byte string so that odd sizes, embedded NULs and missing terminators can be
// written exactly. The size given is the string's size, without anything added.
LONG Set(HKEY key, const char16_t* name, DWORD type, const std::string& data) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

// The value's type and bytes, or the error.
struct Read {
  LONG error = ERROR_SUCCESS;
  DWORD type = 0;
  std::string data;
  // Compares error, type and bytes together, so one EXPECT_EQ checks a whole answer.
  bool operator==(const Read&) const = default;
};

// Asks twice: first without a buffer for the size, then for the data. When the first call fails
// its error is returned with the data empty; tests that expect an error therefore look at the
// error field alone.
Read Query(HKEY key, const char16_t* name) {
  Read read;
  DWORD size = 0;
  read.error = RegQueryValueExW(key, name, nullptr, &read.type, nullptr, &size);
  if (read.error != ERROR_SUCCESS) return read;
  read.data.resize(size);
  read.error = RegQueryValueExW(key, name, nullptr, &read.type, reinterpret_cast<BYTE*>(read.data.data()), &size);
  // The second call sets the size again, so the string is cut to what that call reported.
  read.data.resize(size);
  return read;
}

// Walks the indexes from 0 until the call fails. An end other than ERROR_NO_MORE_ITEMS fails the
// test, but the names found so far are still returned.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    // Room for the longest key name, 255 characters, and its NUL.
    WCHAR name[256];
    // Must be set again on each round, because the call replaces the room it was given with the
    // length of the name.
    DWORD length = 256;
    const LONG error = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (error != ERROR_SUCCESS) {
      EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, length);
  }
}

std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    // Value names may be far longer than this buffer, up to 16383 characters. A name above 255
    // would end the walk with a failed expectation, so use this on keys whose value names are
    // short.
    WCHAR name[256];
    DWORD length = 256;
    const LONG error = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (error != ERROR_SUCCESS) {
      EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
      return names;
    }
    names.emplace_back(name, length);
  }
}

fs::path RegistryFolder() { return platform_testing::CurrentRoot() / "registry"; }
// The last part is the effective user id, so a test expects a different hive file for each account
// it runs under.
std::string CurrentSid() { return "S-1-5-21-0-0-0-" + std::to_string(::geteuid()); }
fs::path UserHiveFile() { return RegistryFolder() / (CurrentSid() + ".hive"); }
fs::path MachineHiveFile() { return RegistryFolder() / "machine.hive"; }

std::string FileBytes(const fs::path& file) {
  std::string bytes;
  // The result converts to true on failure, hence the inverted check.
  EXPECT_FALSE(ReadWholeFile(file, bytes));
  return bytes;
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps the permission, set-id and sticky bits and drops the file type, so the result compares
  // directly with values such as 0600.
  return st.st_mode & 07777;
}

// Makes the registry read the file again, as it does when another program changed it.
void TouchFile(const fs::path& file) { fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1)); }

// Runs `body` in a child process; true when it exited with 0.
bool InChild(const std::function<bool()>& body) {
  // The child has its own copy of the test's state, so a failed EXPECT in it does not fail the
  // parent. Only the value that the body returns counts.
  const pid_t pid = ::fork();
  // Leaves with _exit so that the child runs no exit handlers or static destructors of the test
  // program and does not go on with the parent's tests.
  if (pid == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal, such as a crash or an alarm, counts as a failure as well.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- A hive file built by hand from the documented format.

struct ValueRecord {
  std::u16string name;
  DWORD type;
  std::string data;
};

struct KeyRecord {
  // The fields stand in the order in which HiveBytes writes them. A parent is named by its id, and
  // the loader expects it to come earlier in the list than its children.
  std::uint64_t id, parent;
  std::int64_t lastWrite;
  std::u16string name;
  std::vector<ValueRecord> values;
};

template <typename T>
void Put(std::string& out, T value) {
  // Copies the value in the machine's own byte order, so the width of the argument decides how
  // many bytes are written. Callers choose it by a cast or a sized type.
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutName(std::string& out, std::u16string_view name) {
  // The length before the name counts UTF-16 units, not bytes: "A" gives the length 1 and then two
  // bytes.
  Put(out, static_cast<std::uint16_t>(name.size()));
  out += Bytes(name);
}

// The common CRC-32, worked out bit by bit instead of with a table. It starts with all bits set
// and inverts the result at the end.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // The bracket 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so
    // the polynomial is mixed in only for a 1 bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The checksum covers what follows the 32-byte header and is stored at offset 24. Changes to the
// header itself therefore leave it valid. The file must have at least 32 bytes, or substr throws.
void FixCrc(std::string& file) {
  const std::uint32_t crc = Crc32(std::string_view(file).substr(32));
  std::memcpy(file.data() + 24, &crc, sizeof crc);
}

template <typename T>
void Poke(std::string& file, std::size_t offset, T value) {
  // Overwrites in place and does not grow the file; the offset plus the size of T must lie inside
  // it.
  std::memcpy(file.data() + offset, &value, sizeof value);
}

// Builds a whole file of the old format. The header is 32 bytes: magic at 0, version at 8, record
// count at 12, next id at 16, checksum at 24 and a reserved field at 28. No rule of the format is
// checked here, so that broken files can be made too; a count can be given to make the header
// disagree with the records.
std::string HiveBytes(const std::vector<KeyRecord>& keys, std::uint64_t nextId,
                      std::optional<std::uint32_t> count = std::nullopt) {
  std::string file = "SUITEREG";
  Put(file, std::uint32_t{1});
  Put(file, count.value_or(static_cast<std::uint32_t>(keys.size())));
  Put(file, nextId);
  // Holds the place of the checksum, which can be worked out only when all records are written;
  // FixCrc fills it at the end.
  Put(file, std::uint32_t{0});
  Put(file, std::uint32_t{0});
  for (const KeyRecord& key : keys) {
    Put(file, key.id);
    Put(file, key.parent);
    Put(file, key.lastWrite);
    PutName(file, key.name);
    Put(file, static_cast<std::uint32_t>(key.values.size()));
    for (const ValueRecord& value : key.values) {
      PutName(file, value.name);
      Put(file, value.type);
      Put(file, static_cast<std::uint32_t>(value.data.size()));
      file += value.data;
    }
  }
  FixCrc(file);
  return file;
}

// The root has id 0, names itself as its parent and has no name. A valid file starts with it.
const KeyRecord kRoot{0, 0, 100, u"", {}};

// Root, key "A" (id 5) with two values, and "A\B" (id 7).
std::vector<KeyRecord> SmallHive() {
  // The ids leave gaps on purpose of the tests' checks: 5 and 7 are used and callers pass 10 as
  // the next id, so an id seen later shows where it came from.
  return {kRoot,
          {5, 0, 200, u"A", {{u"Text", REG_SZ, Sz(u"x")}, {u"", REG_DWORD, std::string("\x2A\0\0\0", 4)}}},
          {7, 5, 300, u"B", {}}};
}

// Puts `bytes` in place of the file as a new file (a fresh inode, as every writer of hives makes).
void WriteHive(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  const fs::path next = file.string() + ".next";
  // The stream is a temporary, closed at the end of this statement. The bytes are therefore
  // written out before the rename puts the file in place.
  std::ofstream(next, std::ios::binary) << bytes;
  fs::rename(next, file);
}

// ---- Keys

TEST(RegistryKeys, CreateMakesMissingParentsAndOpenFindsThemInAnyCase) {
  Key created, again, opened;
  DWORD disposition = 0;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Vendor\\Printers", created, KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The same path in another case and with one trailing backslash must open the key made above,
  // not create a second one.
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"SOFTWARE\\vendor\\printers\\", again, KEY_ALL_ACCESS, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  ASSERT_EQ(Set(created, u"Name", REG_SZ, Sz(u"one")), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\VENDOR", opened, KEY_READ), ERROR_SUCCESS);
  // Names keep the case they were created with.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{u"Software"});
  EXPECT_EQ(SubkeyNames(opened), std::vector<std::u16string>{u"Printers"});
  // The value was written through one handle and is read through another, with its name in another
  // case.
  EXPECT_EQ(Query(again, u"NAME"), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"one")}));

  Key missing;
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Nobody", missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(static_cast<HKEY>(missing), nullptr);
  // An empty path opens the key itself; a predefined key gives itself back.
  Key self, predefined;
  ASSERT_EQ(Open(created, u"", self), ERROR_SUCCESS);
  // Opening an empty path on an ordinary key gives a new handle to the same key, which is closed
  // on its own.
  EXPECT_NE(static_cast<HKEY>(self), static_cast<HKEY>(created));
  EXPECT_EQ(Query(self, u"Name").data, Sz(u"one"));
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, nullptr, predefined), ERROR_SUCCESS);
  EXPECT_EQ(static_cast<HKEY>(predefined), HKEY_LOCAL_MACHINE);
}

TEST(RegistryKeys, PathRules) {
  Key base;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Base", base), ERROR_SUCCESS);
  // Base is one level below the root; keys nest at most 512 levels deep.
  std::u16string deep = u"d", tooDeep;
  // The string starts with one level and the loop adds 510, which makes 511 names. Below Base,
  // itself level 1, the last one is level 512, the deepest allowed; tooDeep reaches 513.
  for (int level = 2; level < 512; ++level) deep += u"\\d";
  tooDeep = deep + u"\\d";
  // 255 characters is the limit of one key name and 256 is one more.
  const std::u16string longest(255, u'k'), tooLong(256, u'k');
  // Create and open can answer differently: for a path that is too deep, creating is an invalid
  // argument, while opening simply finds no such key.
  struct Case {
    std::u16string path;
    LONG create, open;
  } cases[] = {
      {u"\\Leading", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {u"\\", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {u"Two\\\\Separators", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {u"Trailing\\\\", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {u"Trailing\\", ERROR_SUCCESS, ERROR_SUCCESS},
      {longest, ERROR_SUCCESS, ERROR_SUCCESS},
      {tooLong, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      {deep, ERROR_SUCCESS, ERROR_SUCCESS},
      {tooDeep, ERROR_INVALID_PARAMETER, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Each case creates before it opens, so the paths that are valid exist when they are looked
    // up.
    Key created, opened;
    EXPECT_EQ(Create(base, c.path.c_str(), created), c.create) << WideToUtf8(c.path).substr(0, 40);
    EXPECT_EQ(Open(base, c.path.c_str(), opened), c.open) << WideToUtf8(c.path).substr(0, 40);
  }
  // The deepest key still loads from the file.
  TouchFile(MachineHiveFile());
  Key deepest;
  EXPECT_EQ(Open(base, deep.c_str(), deepest), ERROR_SUCCESS);
}

TEST(RegistryKeys, BadClosedAndUnkeptHandlesAnswerInvalidHandle) {
  Key kept;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Kept", kept), ERROR_SUCCESS);
  // A plain handle instead of a Key, because the test closes it itself and then uses the dead
  // value. A Key would close it once more at the end.
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_ALL_ACCESS, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);

  // A closed handle, null, a number that was not given out, and three predefined keys that this
  // registry does not keep. All must be refused in the same way by every call below.
  const HKEY bad[] = {closed,       nullptr, reinterpret_cast<HKEY>(0x1234), HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
                      HKEY_DYN_DATA};
  for (HKEY key : bad) {
    Key sub;
    DWORD size = 4, count = 0;
    WCHAR name[8];
    DWORD length = 8;
    EXPECT_EQ(Open(key, u"x", sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Create(key, u"x", sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(key, u"v", REG_DWORD, std::string(4, '\0')), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyW(key, u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_INVALID_HANDLE);
  }
  // Predefined keys close without effect.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // The calls on bad handles created nothing, and the predefined key still works after it was
  // closed.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{u"Kept"});
}

// A handle belongs to the key it was opened on and not to its path. Once that key is deleted the
// handle stays dead, even when a key with the same path is created again.
TEST(RegistryKeys, HandleOfADeletedKeyAnswersKeyDeleted) {
  Key parent, child;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Parent\\Child", child), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Parent", parent), ERROR_SUCCESS);
  ASSERT_EQ(Set(child, u"v", REG_SZ, Sz(u"x")), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Parent"), ERROR_SUCCESS);
  // A new key of the same name is another key.
  Key recreated;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Parent\\Child", recreated), ERROR_SUCCESS);

  // The parent was named in the delete and the child went with it; both handles must give the same
  // answer.
  for (HKEY key : {static_cast<HKEY>(parent), static_cast<HKEY>(child)}) {
    Key sub;
    WCHAR name[8];
    DWORD length = 8, count = 0;
    EXPECT_EQ(Query(key, u"v").error, ERROR_KEY_DELETED);
    EXPECT_EQ(Set(key, u"v", REG_SZ, Sz(u"y")), ERROR_KEY_DELETED);
    EXPECT_EQ(Create(key, u"Sub", sub), ERROR_KEY_DELETED);
    EXPECT_EQ(Open(key, u"", sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(key, u""), ERROR_KEY_DELETED);
  }
  // The new key starts without the old one's value, and the failed write through the old handle
  // did not reach it.
  EXPECT_EQ(Query(recreated, u"v").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{u"Parent"});
}

TEST(RegistryKeys, DeleteRules) {
  Key a, leaf;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"A\\B\\C", leaf), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"A", a), ERROR_SUCCESS);
  ASSERT_EQ(Set(a, u"v", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS);

  // A plain delete refuses a key that still has subkeys; B holds C here. Deleting a tree has no
  // such limit.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"A\\B"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"A\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);  // the hive's root stays
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
  // An empty path deletes the key that the handle stands for. With C gone B has no subkeys left,
  // so the next delete succeeds, in another case.
  EXPECT_EQ(RegDeleteKeyW(leaf, u""), ERROR_SUCCESS);  // the key itself
  EXPECT_EQ(RegDeleteKeyW(a, u"b"), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(a).empty());

  Key again;
  // Built again because the next step needs a subtree to remove; the value set on A earlier is
  // still there and must go with it.
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"A\\B\\C", again), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(a, nullptr), ERROR_SUCCESS);  // empties the key, which stays
  EXPECT_TRUE(SubkeyNames(a).empty());
  EXPECT_TRUE(ValueNames(a).empty());
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE), std::vector<std::u16string>{u"A"});
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"A"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(SubkeyNames(HKEY_LOCAL_MACHINE).empty());

  Key value;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"V", value), ERROR_SUCCESS);
  ASSERT_EQ(Set(value, u"Gone", REG_SZ, Sz(u"x")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(value, u"GONE"), ERROR_SUCCESS);
  // The first delete matched in another case, so the name is gone under its original spelling too.
  EXPECT_EQ(RegDeleteValueW(value, u"Gone"), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKeys, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  Key setup, existing;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"K\\Existing", existing), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"K", setup), ERROR_SUCCESS);
  ASSERT_EQ(Set(setup, u"v", REG_SZ, Sz(u"x")), ERROR_SUCCESS);
  enum Op { kQuery, kSet, kEnumKeys, kEnumValues, kCreateNew, kOpenExisting, kDeleteValue, kEmpty };
  // Runs one operation with the given handle and returns its error. The cases share one key, so an
  // operation that succeeds must leave it fit for the cases that follow.
  const auto run = [](HKEY key, Op op) -> LONG {
    Key sub;
    WCHAR name[32];
    DWORD length = 32;
    switch (op) {
      case kQuery:
        return Query(key, u"v").error;
      case kSet:
        return Set(key, u"w", REG_SZ, Sz(u"y"));
      case kEnumKeys:
        return RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
      case kEnumValues:
        return RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
      case kCreateNew: {
        const LONG error = Create(key, u"New", sub);
        // Removes the new key again. Left in place, it would turn the next kCreateNew into opening
        // an existing key, which needs fewer rights.
        if (error == ERROR_SUCCESS) RegDeleteKeyW(sub, u"");
        return error;
      }
      case kOpenExisting:
        return Create(key, u"Existing", sub);
      case kDeleteValue:
        // There is no such value, so an answer of access denied shows that the right is checked
        // before the value is looked for.
        return RegDeleteValueW(key, u"nothing");
      case kEmpty:
        // This would empty the shared key if it were allowed. The table runs it only with
        // KEY_READ, where it must be refused.
        return RegDeleteTreeW(key, nullptr);
    }
    return -1;
  };
  // Creating a key that exists already only opens it, so KEY_READ is enough for kOpenExisting but
  // not for kCreateNew. The right to set values does not include the right to create subkeys.
  struct Case {
    REGSAM access;
    Op op;
    LONG expected;
  } cases[] = {
      {KEY_READ, kQuery, ERROR_SUCCESS},
      {KEY_READ, kSet, ERROR_ACCESS_DENIED},
      {KEY_READ, kEnumKeys, ERROR_SUCCESS},
      {KEY_READ, kCreateNew, ERROR_ACCESS_DENIED},
      {KEY_READ, kOpenExisting, ERROR_SUCCESS},
      {KEY_READ, kDeleteValue, ERROR_ACCESS_DENIED},
      {KEY_READ, kEmpty, ERROR_ACCESS_DENIED},
      {KEY_WRITE, kQuery, ERROR_ACCESS_DENIED},
      {KEY_WRITE, kEnumKeys, ERROR_ACCESS_DENIED},
      {KEY_WRITE, kEnumValues, ERROR_ACCESS_DENIED},
      {KEY_WRITE, kSet, ERROR_SUCCESS},
      {KEY_WRITE, kCreateNew, ERROR_SUCCESS},
      {KEY_SET_VALUE, kCreateNew, ERROR_ACCESS_DENIED},
      {0x80000000 /* GENERIC_READ */, kQuery, ERROR_SUCCESS},
      {0x80000000, kSet, ERROR_ACCESS_DENIED},
      {0x02000000 /* MAXIMUM_ALLOWED */, kSet, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    Key key;
    // Each case opens its own handle, since the rights are fixed when a handle is opened.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"K", key, c.access), ERROR_SUCCESS);
    EXPECT_EQ(run(key, c.op), c.expected) << "access " << std::hex << c.access << " op " << c.op;
  }
}

// ---- Values

TEST(RegistryValues, DataAreKeptExactlyAsWrittenThroughTheFile) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Types", key), ERROR_SUCCESS);
  // Strings with NUL bytes inside are given with their length, because a plain literal would end
  // at the first NUL. The table holds data that do not fit their type, such as a REG_DWORD of 2
  // bytes and a REG_SZ of 3, which must be kept as they are.
  const struct Case {
    const char16_t* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {u"sz", REG_SZ, Sz(u"text")},
      {u"sz without NUL", REG_SZ, Bytes(u"abc")},
      {u"sz odd size", REG_SZ, std::string("a\0b", 3)},
      {u"padded field", REG_SZ, Sz(u"user") + std::string(128, '\0')},
      {u"expand", REG_EXPAND_SZ, Sz(u"%TEMP%\\x")},
      {u"multi", REG_MULTI_SZ, Sz(u"one") + Sz(u"two") + std::string(2, '\0')},
      {u"dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {u"short dword", REG_DWORD, std::string("\1\2", 2)},
      {u"qword", REG_QWORD, std::string("\1\2\3\4\5\6\7\x80", 8)},
      {u"binary", REG_BINARY, std::string("\0\xFF\0\x10", 4)},
      {u"none", REG_NONE, ""},
      {u"other type", 0x12345, "bytes"},
      {u"", REG_SZ, Sz(u"default")},
  };
  for (const Case& c : cases) ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS);
  // Run twice: once right after the writes, and once after the file's time has changed, so that
  // the second round reads what the file holds.
  const auto expectAll = [&] {
    for (const Case& c : cases)
      EXPECT_EQ(Query(key, c.name), (Read{ERROR_SUCCESS, c.type, c.data})) << WideToUtf8(c.name);
    // A null name and an empty name both mean the default value.
    EXPECT_EQ(Query(key, nullptr).data, Sz(u"default"));
  };
  expectAll();
  TouchFile(UserHiveFile());
  expectAll();

  // Writing a value again keeps its name's case and its place.
  ASSERT_EQ(Set(key, u"SZ", REG_BINARY, "\x01"), ERROR_SUCCESS);
  // The type and data are replaced, but the value stays first in the list and is still called
  // "sz".
  EXPECT_EQ(ValueNames(key).front(), u"sz");
  EXPECT_EQ(Query(key, u"sz"), (Read{ERROR_SUCCESS, REG_BINARY, "\x01"}));
  // Bad arguments.
  EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // A value name may have 16383 characters. One more is refused, and the next line shows that the
  // limit itself is allowed.
  EXPECT_EQ(Set(key, std::u16string(16384, u'n').c_str(), REG_SZ, Sz(u"x")), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Set(key, std::u16string(16383, u'n').c_str(), REG_SZ, Sz(u"x")), ERROR_SUCCESS);
}

TEST(RegistryValues, NamesAreFoundInAnyCase) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Names", key), ERROR_SUCCESS);
  // Long and short names sharing a start, beyond ASCII and beyond the basic plane, each asked for
  // in another case, one after the other.
  const struct Case {
    // The data of each value are its own name as written, so a lookup that found the wrong value
    // would show in the data.
    const char16_t* written;
    const char16_t* asked;
  } cases[] = {
      {u"PendingFileRenameOperations", u"pendingfilerenameoperations"},
      {u"Pending", u"PENDING"},
      {u"\u00C4rger \u0434\u043E\u043C", u"\u00E4RGER \u0414\u041E\u041C"},
      {u"\xD83D\xDE00 smile", u"\xD83D\xDE00 SMILE"},
  };
  // All values are written before the first one is asked for, so each lookup has to choose among
  // names that start alike.
  for (const Case& c : cases) ASSERT_EQ(Set(key, c.written, REG_SZ, Sz(c.written)), ERROR_SUCCESS);
  for (const Case& c : cases)
    EXPECT_EQ(Query(key, c.asked), (Read{ERROR_SUCCESS, REG_SZ, Sz(c.written)})) << WideToUtf8(c.asked);
  // A stored name without its last letter is another name. The same holds for the next line, where
  // the name falls one short of "Pending".
  EXPECT_EQ(Query(key, u"PendingFileRenameOperation").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(key, u"Pendin").error, ERROR_FILE_NOT_FOUND);
}

TEST(RegistryValues, QuerySizesAndTruncation) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Sizes", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"sz", REG_SZ, Sz(u"abc")), ERROR_SUCCESS);           // 8 bytes, ends in NUL
  ASSERT_EQ(Set(key, u"open", REG_SZ, Bytes(u"abc")), ERROR_SUCCESS);      // 6 bytes, no NUL
  ASSERT_EQ(Set(key, u"bin", REG_BINARY, "\x11\x22\x33"), ERROR_SUCCESS);  // 3 bytes
  // After a call the size is that of the stored data, also when the buffer was too small, so a
  // caller can allocate and ask again. For "sz" with room for 7 bytes the answer is
  // ERROR_MORE_DATA and 8, and the buffer is not touched.
  struct Case {
    const char16_t* name;
    DWORD bufferSize;
    LONG error;
    DWORD sizeAfter;
    std::string bufferAfter;  // of 10 bytes filled with '#'
  } cases[] = {
      {u"sz", 8, ERROR_SUCCESS, 8, Sz(u"abc") + "##"},
      {u"sz", 7, ERROR_MORE_DATA, 8, std::string(10, '#')},
      {u"sz", 0, ERROR_MORE_DATA, 8, std::string(10, '#')},
      {u"open", 8, ERROR_SUCCESS, 6, Sz(u"abc") + "##"},       // a NUL is added after it
      {u"open", 7, ERROR_SUCCESS, 6, Bytes(u"abc") + "####"},  // no room for the NUL
      {u"bin", 10, ERROR_SUCCESS, 3, "\x11\x22\x33#######"},   // binary gets no NUL
      {u"missing", 10, ERROR_FILE_NOT_FOUND, 10, std::string(10, '#')},
  };
  for (const Case& c : cases) {
    // The filler shows each byte that a call wrote. With "open" and room for 8, six bytes of data
    // and two of NUL are written, yet the size reported is 6.
    std::string buffer(10, '#');
    DWORD size = c.bufferSize, type = 99;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size), c.error)
        << WideToUtf8(c.name) << " " << c.bufferSize;
    EXPECT_EQ(size, c.sizeAfter) << WideToUtf8(c.name) << " " << c.bufferSize;
    EXPECT_EQ(buffer, c.bufferAfter) << WideToUtf8(c.name) << " " << c.bufferSize;
  }
  DWORD size = 0, type = 0, reserved = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"sz", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(RegQueryValueExW(key, u"sz", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);  // just "is it there"
  // A buffer without a size is refused, since the call could not know how much room there is.
  BYTE byte = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"sz", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
  // The reserved argument must be null.
  EXPECT_EQ(RegQueryValueExW(key, u"sz", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
}

// ---- Enumeration

TEST(RegistryEnum, OrderEndsAndShortBuffers) {
  // The names are created out of order, so that sorted subkeys and unsorted values can be told
  // apart.
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Enum", key), ERROR_SUCCESS);
  for (const char16_t* name : {u"b", u"_x", u"A", u"c"}) {
    Key sub;
    ASSERT_EQ(Create(key, name, sub), ERROR_SUCCESS);
  }
  for (const char16_t* name : {u"z", u"a", u"Middle"})
    ASSERT_EQ(Set(key, name, REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);
  // Writes "a" again with longer data: five characters and a NUL make 12 bytes. It keeps its
  // second place, and 12 is the largest data size expected further down.
  ASSERT_EQ(Set(key, u"a", REG_SZ, Sz(u"12345")), ERROR_SUCCESS);

  // Subkeys in name order without regard to case ('_' sorts after the letters, as upper case);
  // values in the order they were created.
  EXPECT_EQ(SubkeyNames(key), (std::vector<std::u16string>{u"A", u"b", u"c", u"_x"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"z", u"a", u"Middle"}));
  // Deleting and writing a value again is not the same as overwriting it: the new "z" goes to the
  // end of the order.
  ASSERT_EQ(RegDeleteValueW(key, u"z"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"z", REG_SZ, Sz(u"")), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"a", u"Middle", u"z"}));

  WCHAR name[8];
  // On the way in the length counts the NUL, on the way out it does not. "Middle" therefore fails
  // with room for 6 and succeeds with 7, and reports 6 then.
  DWORD length = 6;  // "Middle" needs 7 with its NUL
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, &type, nullptr, &size), ERROR_MORE_DATA);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(size, 4u);
  length = 7;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, length), u"Middle");
  BYTE data[4];
  size = sizeof data;
  length = 8;
  // Index 0 is now "a", whose 12 bytes do not fit into 4. The size needed is reported as in a
  // query.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 12u);
  // Three values have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(RegEnumValueW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  length = 1;  // "A" needs 2
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(length, 1u);
  length = 2;
  FILETIME written{};
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, length), u"A");
  // The high half is zero only for times within minutes of the start of the FILETIME epoch, so
  // this shows that a real time was filled in.
  EXPECT_NE(written.dwHighDateTime, 0u);
  length = 8;
  EXPECT_EQ(RegEnumKeyExW(key, 4, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyExW(key, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);

  // The class length starts at 5 so that the call must be seen to set it to 0.
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0, classLength = 5;
  FILETIME changed{};
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, &classLength, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                             &maxValue, nullptr, &changed),
            ERROR_SUCCESS);
  EXPECT_EQ(classLength, 0u);
  EXPECT_EQ(subKeys, 4u);
  // The longest names are counted in characters without the NUL: 2 for "_x" and 6 for "Middle".
  // The largest data are counted in bytes.
  EXPECT_EQ(maxSubKey, 2u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxValueName, 6u);
  EXPECT_EQ(maxValue, 12u);
  // The two halves are joined into one 64-bit number before comparing. The key was changed after
  // its subkey "A" was made, so its time cannot be the earlier one.
  EXPECT_GE((std::uint64_t{changed.dwHighDateTime} << 32 | changed.dwLowDateTime),
            (std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime));
}

// ---- A forms

class RegistryAnsi : public ::testing::Test {
 protected:
  // The code page is a setting of the whole process. It is put back even when a test stops at a
  // failed ASSERT, so that later tests do not inherit it.
  void TearDown() override { SetAnsiCodePage(CP_UTF8); }
};

TEST_F(RegistryAnsi, StringsPassThroughTheAnsiCodePage) {
  // The same text in the code page and in UTF-16. In 932 each of the three characters takes two
  // bytes, so neither a byte count nor a character count can stand in for the other.
  struct Case {
    UINT codePage;
    std::string ansi;
    std::u16string wide;
  } cases[] = {
      {1252, "Caf\xE9 \x80", u"Café €"},
      {932, "\x83\x65\x83\x58\x83\x67", u"テスト"},
      {CP_UTF8, "Caf\xC3\xA9", u"Café"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(SetAnsiCodePage(c.codePage));
    // Clears what the round before left. The result is ignored because in the first round there is
    // nothing to delete.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Ansi");
    const std::string keyPath = "Ansi\\" + c.ansi;
    HKEY raw = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
        ERROR_SUCCESS);
    // Takes over the handle from the plain variable, so that it is closed at the end of the round.
    Key key;
    *key.out() = raw;
    const std::string sz = c.ansi + '\0';
    // A REG_MULTI_SZ is a row of strings, each with its NUL, closed by one more NUL. The
    // conversion has to go past the inner NULs instead of stopping at the first.
    const std::string multi = c.ansi + '\0' + "b" + '\0' + '\0';
    ASSERT_EQ(RegSetValueExA(key, c.ansi.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(sz.data()), sz.size()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()), multi.size()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "bin", 0, REG_BINARY, reinterpret_cast<const BYTE*>(c.ansi.data()), c.ansi.size()),
              ERROR_SUCCESS);

    // Stored as UTF-16, under the UTF-16 names.
    Key wide;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, (u"Ansi\\" + c.wide).c_str(), wide), ERROR_SUCCESS);
    EXPECT_EQ(Query(wide, c.wide.c_str()), (Read{ERROR_SUCCESS, REG_SZ, Sz(c.wide)}));
    EXPECT_EQ(Query(wide, u"multi").data, Sz(c.wide) + Sz(u"b") + std::string(2, '\0'));
    // Binary data are not text and must be stored byte for byte, even when the bytes look like
    // characters of the code page.
    EXPECT_EQ(Query(wide, u"bin").data, c.ansi);

    // Read back through the A forms: ANSI sizes.
    DWORD size = 0, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, c.ansi.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // The size must count ANSI bytes and not the stored ones. In code page 932 the text takes 6
    // bytes and a NUL, 7 in all, while the stored UTF-16 takes 8.
    EXPECT_EQ(size, sz.size());
    // One byte less than needed, so the call must fail and still report the full size.
    std::string buffer(sz.size() - 1, '#');
    size = buffer.size();
    EXPECT_EQ(RegQueryValueExA(key, c.ansi.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sz.size());
    buffer.assign(sz.size(), '#');
    EXPECT_EQ(RegQueryValueExA(key, c.ansi.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer, sz);
    buffer.assign(64, '#');
    size = buffer.size();
    ASSERT_EQ(RegQueryValueExA(key, "MULTI", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer.substr(0, size), multi);
    size = buffer.size();
    ASSERT_EQ(RegQueryValueExA(key, "bin", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer.substr(0, size), c.ansi);

    char name[64];
    DWORD length = sizeof name;
    size = buffer.size();
    // Index 0 is the value written first, the one named with the converted text, so this checks
    // the conversion of name and data in one call.
    ASSERT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, length), c.ansi);
    EXPECT_EQ(buffer.substr(0, size), sz);
    length = c.ansi.size();  // no room for the NUL
    EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    Key parent;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "ansi", 0, KEY_READ, parent.out()), ERROR_SUCCESS);
    length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, length), c.ansi);

    EXPECT_EQ(RegDeleteValueA(key, c.ansi.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(Query(wide, c.wide.c_str()).error, ERROR_FILE_NOT_FOUND);
    // The key goes while handles to it are still open; those are closed when the round ends.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()), ERROR_SUCCESS);
  }
}

// The W forms can store what the code page cannot express. Reading it through the A forms must
// still succeed, with a replacement for each character that has no equivalent.
TEST_F(RegistryAnsi, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  ASSERT_TRUE(SetAnsiCodePage(1252));
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Outside", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"v", REG_SZ, Sz(u"日本")), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"half", REG_SZ, std::string("a\0b", 3)),
            ERROR_SUCCESS);  // odd size: the last byte is no character
  char buffer[8] = {};
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  // Two characters become two question marks, and the NUL makes the third byte.
  EXPECT_EQ(std::string(buffer, size), std::string("??\0", 3));
  size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "half", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
  // Only the whole unit "a" is converted. The data hold no NUL, and the reported size of 1 counts
  // none.
  EXPECT_EQ(std::string(buffer, size), "a");
}

// ---- Users

TEST(RegistryUsers, CurrentUserIsItsHiveUnderHkeyUsers) {
  // Listed before anything was written.
  EXPECT_EQ(SubkeyNames(HKEY_USERS), std::vector<std::u16string>{Utf8ToWide(CurrentSid())});
  Key key, viaUsers;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Vendor", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Password", REG_SZ, Sz(u"scrambled")), ERROR_SUCCESS);
  // The same key by its long way: the user's id as the first part of a path below HKEY_USERS.
  ASSERT_EQ(Open(HKEY_USERS, (Utf8ToWide(CurrentSid()) + u"\\software\\vendor").c_str(), viaUsers), ERROR_SUCCESS);
  EXPECT_EQ(Query(viaUsers, u"Password").data, Sz(u"scrambled"));

  Key machine;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software", machine), ERROR_SUCCESS);
  // The folder and the user's hive are closed to others, while the machine's hive may be read by
  // everyone and written only by its owner.
  EXPECT_EQ(Mode(RegistryFolder()), 0700u);
  EXPECT_EQ(Mode(UserHiveFile()), 0600u);
  EXPECT_EQ(Mode(MachineHiveFile()), 0644u);

  // HKEY_USERS itself holds no values and takes no new hives.
  Key none;
  // Creating a key below HKEY_USERS must not bring a new user into being: the first part has to
  // name a hive that exists.
  EXPECT_EQ(Create(HKEY_USERS, u"S-1-5-21-0-0-0-99999\\Software", none), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open(HKEY_USERS, u"NoSuchUser", none), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Set(HKEY_USERS, u"v", REG_SZ, Sz(u"x")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Query(HKEY_USERS, u"v").error, ERROR_FILE_NOT_FOUND);
  // A user's hive as a whole cannot be deleted through its parent, neither alone nor as a tree.
  EXPECT_EQ(RegDeleteKeyW(HKEY_USERS, Utf8ToWide(CurrentSid()).c_str()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, Utf8ToWide(CurrentSid()).c_str()), ERROR_ACCESS_DENIED);
}

TEST(RegistryUsers, AToolRemovesAKeyFromEveryUsersHive) {
  // Starts with a backslash so that it can be put straight after a user's id. For
  // HKEY_CURRENT_USER the first character is cut off, because a path must not begin with one.
  const std::u16string printerKey = u"\\Software\\Vendor\\Printers\\{7C4A1E2B-0000-4000-8000-000000000001}";
  Key mine;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, printerKey.substr(1).c_str(), mine), ERROR_SUCCESS);
  ASSERT_EQ(Set(mine, u"UserName", REG_SZ, Sz(u"me")), ERROR_SUCCESS);
  // Another user's hive, and files that are no user hives.
  const std::string other = "S-1-5-21-0-0-0-4242";
  const fs::path otherFile = RegistryFolder() / (other + ".hive");
  // A hive is its file and the changes in its WAL not yet moved into it.
  fs::copy_file(UserHiveFile(), otherFile);
  // Without the WAL the copy could lack the key written just above, and the second user would have
  // nothing to delete.
  fs::copy_file(UserHiveFile().string() + "-wal", otherFile.string() + "-wal");
  fs::permissions(otherFile, fs::perms::owner_read | fs::perms::owner_write);
  const bool root = ::geteuid() == 0;
  // Only root may give a file to another user. Run under another account, the test skips this and
  // the ownership checks at the end.
  if (root) {
    ASSERT_EQ(::chown(otherFile.c_str(), 4242, 4242), 0);
  }
  // Names close to that of a user's hive, with contents that are no hive. They must neither be
  // listed nor make the listing fail.
  for (const char* stray : {"notes.hive", "S-1-5-21-0-0-0-01.hive", "S-1-5-21-0-0-0-5.hive.Xy12Ab", "S-1-5-18.hive"})
    WriteHive(RegistryFolder() / stray, "x");

  std::vector<std::u16string> users = SubkeyNames(HKEY_USERS);
  std::vector<std::u16string> expected{Utf8ToWide(CurrentSid()), Utf8ToWide(other)};
  // The listing is in name order, and which of the two ids comes first depends on the account
  // running the test.
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(users, expected);
  for (const std::u16string& user : users)
    EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, (user + printerKey).c_str()), ERROR_SUCCESS) << WideToUtf8(user);
  for (const std::u16string& user : users) {
    Key gone, printers;
    EXPECT_EQ(Open(HKEY_USERS, (user + printerKey).c_str(), gone), ERROR_FILE_NOT_FOUND);
    // Only the named key went; its parent is still there in each hive.
    EXPECT_EQ(Open(HKEY_USERS, (user + u"\\Software\\Vendor\\Printers").c_str(), printers), ERROR_SUCCESS);
  }
  // The key was deleted by way of HKEY_USERS, and the handle opened by way of HKEY_CURRENT_USER
  // notices it.
  EXPECT_EQ(Query(mine, u"UserName").error, ERROR_KEY_DELETED);
  if (root) {
    // Root writing a user's hive leaves it, and its lock, to that user.
    struct stat st {};
    ASSERT_EQ(::stat(otherFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(Mode(otherFile), 0600u);
    ASSERT_EQ(::stat((RegistryFolder() / (other + ".lock")).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
  }
}

TEST(RegistryUsers, ClassesRootIsTheMachinesSoftwareClasses) {
  // Reading an absent classes key neither fails nor writes anything.
  EXPECT_TRUE(SubkeyNames(HKEY_CLASSES_ROOT).empty());
  EXPECT_EQ(Query(HKEY_CLASSES_ROOT, u"v").error, ERROR_FILE_NOT_FOUND);
  // Must stand before the first create, since that one makes the file.
  EXPECT_FALSE(fs::exists(MachineHiveFile()));

  Key cls, viaMachine;
  ASSERT_EQ(Create(HKEY_CLASSES_ROOT, u".xyz", cls), ERROR_SUCCESS);
  ASSERT_EQ(Set(cls, nullptr, REG_SZ, Sz(u"XyzFile")), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.xyz", viaMachine), ERROR_SUCCESS);
  // Written through a null name and read through an empty one, both meaning the default value.
  EXPECT_EQ(Query(viaMachine, u"").data, Sz(u"XyzFile"));
  EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT), std::vector<std::u16string>{u".xyz"});
  // The classes key counts as a root when it is reached by its predefined handle, although it is
  // an ordinary key inside the machine's hive.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED);
}

// ---- The hive file

// The rows a query of the hive database gives, read with SQLite itself, each row's columns
// joined with "|" (NULL as "-").
std::vector<std::string> Rows(const fs::path& hive, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // Opened for reading only, so that looking at the hive cannot change it.
  EXPECT_EQ(sqlite3_open_v2(hive.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // A failed prepare leaves the statement null and is only an EXPECT, so the loop checks for it
  // and an empty list is returned.
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // The text is asked for before its byte count, so that the count is that of the text form.
      // With the count a NUL inside the column does not end the string.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row += (i ? "|" : "") + (text ? std::string(text, sqlite3_column_bytes(statement, i)) : std::string("-"));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST(RegistryHiveFile, ConvertsAHiveFileOfFormat1Once) {
  std::vector<KeyRecord> keys = SmallHive();
  // A name beyond ASCII, to see that the conversion also makes the folded name by which keys are
  // found in any case.
  keys.push_back({8, 0, 400, u"\u00C4rger", {}});
  const std::string old = HiveBytes(keys, 10);
  WriteHive(MachineHiveFile(), old);
  Key a, umlaut;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"A", a), ERROR_SUCCESS);
  EXPECT_EQ(Query(a, u"text"), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"x")}));
  EXPECT_EQ(Query(a, nullptr), (Read{ERROR_SUCCESS, REG_DWORD, std::string("\x2A\0\0\0", 4)}));
  FILETIME time{};
  ASSERT_EQ(RegQueryInfoKeyW(a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &time),
            ERROR_SUCCESS);
  // The time of the last write is taken over from the old record, where it is 200, and not set to
  // the time of the conversion.
  EXPECT_EQ(time.dwLowDateTime, 200u);
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"\u00E4RGER", umlaut), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE), (std::vector<std::u16string>{u"A", u"\u00C4rger"}));

  // The old file is kept as it was; the hive is a database, and new keys take ids from the old
  // file's next id on.
  const fs::path kept = RegistryFolder() / "machine.hive.v1";
  EXPECT_EQ(FileBytes(kept), old);
  EXPECT_TRUE(FileBytes(MachineHiveFile()).starts_with(std::string("SQLite format 3\0", 16)));
  // Removes the key with id 7 and counts as a write to A, whose time changes from 200. Creating C
  // below does the same to the root.
  ASSERT_EQ(RegDeleteKeyW(a, u"B"), ERROR_SUCCESS);
  Key c;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"C", c), ERROR_SUCCESS);
  const std::vector<std::string> rows = Rows(MachineHiveFile(), "SELECT id, parent, name, fold, written FROM keys");
  // The root, A, the third key and C; B was deleted.
  ASSERT_EQ(rows.size(), 4u);
  // The root and A were written again.
  EXPECT_TRUE(rows[0].starts_with("0|-|||") && rows[0] != "0|-|||100") << rows[0];
  EXPECT_TRUE(rows[1].starts_with("5|0|A|A|") && rows[1] != "5|0|A|A|200") << rows[1];
  EXPECT_EQ(rows[2], "8|0|\xC3\x84rger|\xC3\x84RGER|400");
  // The highest id in use was 8, but the new key takes 10, the next id given in the old header.
  EXPECT_TRUE(rows[3].starts_with("10|0|C|C|")) << rows[3];
  // The values keep their order in seq. "x" with its NUL is 78000000 in hex, and the unnamed
  // DWORD, type 4, keeps its four bytes.
  EXPECT_EQ(Rows(MachineHiveFile(), "SELECT key, seq, name, fold, type, hex(data) FROM vals ORDER BY key, seq"),
            (std::vector<std::string>{"5|1|Text|TEXT|1|78000000", "5|2|||4|2A000000"}));
  EXPECT_EQ(Rows(MachineHiveFile(), "PRAGMA application_id"), std::vector<std::string>{"1397900615"});
  EXPECT_EQ(Rows(MachineHiveFile(), "PRAGMA user_version"), std::vector<std::string>{"2"});
  EXPECT_EQ(Rows(MachineHiveFile(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(FileBytes(MachineHiveFile())[20], 8);  // bytes reserved at the end of each page

  // Another process finds the database and leaves the old file alone.
  const auto keptTime = fs::last_write_time(kept);
  EXPECT_TRUE(InChild([] {
    Key again;
    return Open(HKEY_LOCAL_MACHINE, u"C", again) == ERROR_SUCCESS &&
           Query(HKEY_LOCAL_MACHINE, u"v").error == ERROR_FILE_NOT_FOUND;
  }));
  // An unchanged time and unchanged bytes together show that the kept file was not written a
  // second time, not even with the same contents.
  EXPECT_EQ(fs::last_write_time(kept), keptTime);
  EXPECT_EQ(FileBytes(kept), old);
}

TEST(RegistryHiveFile, DamagedHiveIsReportedAndNeverOverwritten) {
  const auto valid = [] { return HiveBytes(SmallHive(), 10); };
  // Changes four bytes of a valid file. With fixCrc the checksum is made to match again, so that
  // the check meant by the case has to reject the file and not the checksum.
  const auto patched = [&](std::size_t offset, std::uint32_t value, bool fixCrc) {
    std::string file = valid();
    Poke(file, offset, value);
    if (fixCrc) FixCrc(file);
    return file;
  };
  std::vector<KeyRecord> deep{kRoot};
  // A chain in which each key is the child of the one before. With 513 keys the last is one level
  // too deep; deepEnough leaves it out and ends at 512, which must load.
  for (std::uint64_t id = 1; id <= 513; ++id) deep.push_back({id, id - 1, 1, u"d", {}});
  const std::vector<KeyRecord> deepEnough(deep.begin(), deep.end() - 1);
  // The header is 32 bytes and the root's record 30. Then come A's ids and time (24), its name (2
  // + 2), its value count (4), and the value's name (2 + 8) and type (4): offset 108 in all.
  const std::size_t kValueSizeOfText = 32 + 30 + 24 + 2 + 2 + 4 + 2 + 8 + 4;  // the size field of A's "Text"
  // Cases that change only the header need no new checksum, because it covers the bytes from 32
  // on. Those that cut or add bytes after the header repair it, except the one that tests the
  // checksum itself.
  const struct Damage {
    const char* what;
    std::string bytes;
  } damages[] = {
      {"no hive at all", "this is not a hive file, just some text"},
      {"empty file", ""},
      {"cut in the header", valid().substr(0, 20)},
      {"cut in a record",
       [&] {
         auto f = valid();
         f.resize(f.size() - 3);
         FixCrc(f);
         return f;
       }()},
      {"a byte after the end",
       [&] {
         auto f = valid() + '\0';
         FixCrc(f);
         return f;
       }()},
      {"another magic",
       [&] {
         auto f = valid();
         f[0] = 'X';
         return f;
       }()},
      {"format version 2", patched(8, 2, false)},
      {"reserved field set", patched(28, 1, false)},
      {"checksum wrong",
       [&] {
         auto f = valid();
         f.back() ^= 1;
         return f;
       }()},
      {"more records announced", HiveBytes(SmallHive(), 10, 4)},
      {"no records", HiveBytes({}, 10)},
      {"root with a name", HiveBytes({{0, 0, 1, u"R", {}}}, 10)},
      {"root not first", HiveBytes({{5, 0, 1, u"A", {}}, kRoot}, 10)},
      {"unknown parent", HiveBytes({kRoot, {5, 9, 1, u"A", {}}}, 10)},
      {"child before parent", HiveBytes({kRoot, {6, 5, 1, u"B", {}}, {5, 0, 1, u"A", {}}}, 10)},
      {"id twice", HiveBytes({kRoot, {5, 0, 1, u"A", {}}, {5, 0, 1, u"B", {}}}, 10)},
      {"id not below the next id", HiveBytes({kRoot, {10, 0, 1, u"A", {}}}, 10)},
      {"id 0 below the root", HiveBytes({kRoot, {0, 0, 1, u"A", {}}}, 10)},
      {"sibling names equal but for case", HiveBytes({kRoot, {5, 0, 1, u"Name", {}}, {6, 0, 1, u"NAME", {}}}, 10)},
      {"value names equal but for case",
       HiveBytes({kRoot, {5, 0, 1, u"A", {{u"v", REG_SZ, ""}, {u"V", REG_SZ, ""}}}}, 10)},
      {"backslash in a key name", HiveBytes({kRoot, {5, 0, 1, u"A\\B", {}}}, 10)},
      {"NUL in a key name", HiveBytes({kRoot, {5, 0, 1, std::u16string(u"A\0B", 3), {}}}, 10)},
      {"empty key name", HiveBytes({kRoot, {5, 0, 1, u"", {}}}, 10)},
      {"key name too long", HiveBytes({kRoot, {5, 0, 1, std::u16string(256, u'k'), {}}}, 10)},
      {"value data past the end", patched(kValueSizeOfText, 1000, true)},
      {"nested too deep", HiveBytes(deep, 1000)},
      {"larger than 8 MiB", std::string(8u * 1024 * 1024 + 1, 'x')},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    WriteHive(MachineHiveFile(), damage.bytes);
    Key key;
    // Reading, creating, writing, listing and deleting must all report the damage. None may treat
    // the hive as empty and start a new one over it.
    WCHAR name[8];
    DWORD length = 8;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"A", key), ERROR_BADDB);
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"New", key), ERROR_BADDB);
    EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, u"v", REG_SZ, Sz(u"x")), ERROR_BADDB);
    EXPECT_EQ(RegEnumKeyExW(HKEY_LOCAL_MACHINE, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_BADDB);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, nullptr), ERROR_BADDB);
    // Compared inside EXPECT_TRUE, so a failure does not print both contents, which can be larger
    // than 8 MiB.
    EXPECT_TRUE(FileBytes(MachineHiveFile()) == damage.bytes);
  }
  // The same shapes without the damage load; a repaired file is used again.
  for (const auto& sound : {valid(), HiveBytes(deepEnough, 1000)}) {
    WriteHive(MachineHiveFile(), sound);
    // Each of the two files has exactly one key directly below the root: "A", or the first "d" of
    // the chain.
    EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE).size(), 1u);
    EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, u"v", REG_SZ, Sz(u"x")), ERROR_SUCCESS);
  }
  // Another hive is not touched by the damage of this one.
  WriteHive(MachineHiveFile(), "damaged");
  Key user;
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Fine", user), ERROR_SUCCESS);
}

TEST(RegistryHiveFile, RandomDamageIsRejectedWithoutHarm) {
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"A\\B", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"v", REG_BINARY, "0123456789"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"w", REG_SZ, Sz(u"text")), ERROR_SUCCESS);
  const std::string sound = FileBytes(MachineHiveFile());
  // A fixed seed, so each run makes the same damage and a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = sound;
    // One to four edits in a round. An earlier edit may have cut the file, so the size is checked
    // again before each one.
    for (int edit = 0, edits = 1 + random() % 4; edit < edits && bytes.size() > 32; ++edit) {
      // Positions start at 32; the edits themselves leave the first 32 bytes alone.
      const std::size_t at = 32 + random() % (bytes.size() - 32);
      // One edit in four cuts the file at the position. The others mix in a number from 1 to 255,
      // which is never 0, so the byte is sure to change.
      if (random() % 4 == 0)
        bytes.resize(at);
      else
        bytes[at] = static_cast<char>(bytes[at] ^ (1 + random() % 255));
    }
    // With the checksum repaired the damage reaches the structure checks.
    const bool repaired = round % 2 == 0;
    if (repaired && bytes.size() >= 32) FixCrc(bytes);
    WriteHive(MachineHiveFile(), bytes);
    Key opened;
    const LONG open = Open(HKEY_LOCAL_MACHINE, u"A\\B", opened);
    if (!repaired) {
      EXPECT_EQ(open, ERROR_BADDB);
    }
    // A file that was accepted is read through. The names do not matter here, only that the walk
    // comes to a proper end.
    if (open != ERROR_BADDB) (void)SubkeyNames(HKEY_LOCAL_MACHINE);
    if (open == ERROR_SUCCESS) {
      (void)Query(opened, u"v");
      (void)ValueNames(opened);
    } else if (open == ERROR_BADDB) {
      // After a rejected load a write must be refused too, and the file must stay as it was, byte
      // for byte.
      EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, u"probe", REG_DWORD, std::string(4, '\0')), ERROR_BADDB);
      EXPECT_TRUE(FileBytes(MachineHiveFile()) == bytes);
    }
  }
}

TEST(RegistryHiveFile, FailedWriteKeepsTheOldHive) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Settings", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"kept", REG_SZ, Sz(u"old")), ERROR_SUCCESS);
  const fs::path wal = UserHiveFile().string() + "-wal";

  // A file size limit makes the write stop half way, as a full disk would: a change is written
  // at the end of the hive's WAL.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the registry can handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Leaves 64 bytes of room after the present end of the WAL, too little for a value of 4096
  // bytes. Only the soft limit is lowered, so it can be raised again.
  small.rlim_cur = fs::file_size(wal) + 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The result is checked only after the limit and the signal are restored, since the limit holds
  // for each file this process writes.
  const LONG big = Set(key, u"big", REG_BINARY, std::string(4096, 'b'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(big, ERROR_CANTWRITE);
  // The failed change must not be visible in the running process either, and the value written
  // earlier must still be readable.
  EXPECT_EQ(Query(key, u"big").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(key, u"kept").data, Sz(u"old"));
  // With room again the hive takes changes.
  Key created;
  EXPECT_EQ(Create(key, u"Sub", created), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"Sub"});
  // No temporary file may be left by the failed write: only the hive, its lock and the two files
  // SQLite keeps beside a database in WAL mode.
  for (const auto& entry : fs::directory_iterator(RegistryFolder())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".hive") || name.ends_with(".lock") || name.ends_with(".hive-wal") ||
                name.ends_with(".hive-shm"))
        << entry.path();
  }

  // A change that would outgrow the size cap of a hive fails the same way.
  EXPECT_EQ(Set(key, u"huge", REG_BINARY, std::string(8u << 20, 'h')), ERROR_OUTOFMEMORY);
  // The data alone are 8 MiB, so the hive could not hold them; the value must be absent and the
  // older one untouched.
  EXPECT_EQ(Query(key, u"huge").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(key, u"kept").data, Sz(u"old"));
}

TEST(RegistryHiveFile, CrashLeftoversAreIgnored) {
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Settings", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"kept", REG_SZ, Sz(u"old")), ERROR_SUCCESS);
  // A writer that died before its rename leaves a half-written temporary sibling.
  const std::string sound = FileBytes(UserHiveFile());
  // Half of a hive under a name that extends the real one, to see that it is neither loaded in
  // place of the hive nor listed as a user.
  WriteHive(fs::path(UserHiveFile().string() + ".Qx3kPz"), sound.substr(0, sound.size() / 2));

  TouchFile(UserHiveFile());
  EXPECT_EQ(Query(key, u"kept").data, Sz(u"old"));
  EXPECT_EQ(Set(key, u"after", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS);
  // Makes the next query read the file again, so that it shows the write was stored beside the
  // leftover.
  TouchFile(UserHiveFile());
  EXPECT_EQ(Query(key, u"after").data, std::string(4, '\1'));
  EXPECT_EQ(SubkeyNames(HKEY_USERS), std::vector<std::u16string>{Utf8ToWide(CurrentSid())});
}

TEST(RegistryHiveFile, UserHiveFilesAreTheUsersAloneWhateverTheyWere) {
  // A hive file of format 1 that others may read: the database made from it and the old file
  // kept beside it are the user's alone.
  WriteHive(UserHiveFile(), HiveBytes(SmallHive(), 10));
  ASSERT_EQ(::chmod(UserHiveFile().c_str(), 0666), 0);
  // The children are the only ones to open the hive in this test. The parent works on the files
  // alone, so each child has to open them for itself.
  ASSERT_TRUE(InChild([] {
    Key a;
    return Open(HKEY_CURRENT_USER, u"A", a) == ERROR_SUCCESS && Set(a, u"v", REG_SZ, Sz(u"x")) == ERROR_SUCCESS;
  }));
  const fs::path files[] = {UserHiveFile(), UserHiveFile().string() + "-wal", UserHiveFile().string() + "-shm"};
  // All three files must exist at this point, because Mode also fails for a file that is missing.
  for (const fs::path& file : files) EXPECT_EQ(Mode(file), 0600u) << file;
  EXPECT_EQ(Mode(UserHiveFile().string() + ".v1"), 0600u);

  // The database and the -wal and -shm files its last writer left, opened up: the next process
  // that opens the hive closes them again.
  for (const fs::path& file : files) ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
  // One query for a missing value is enough: the modes are put right when the hive is opened, not
  // only when it is written.
  ASSERT_TRUE(InChild([] { return Query(HKEY_CURRENT_USER, u"nothing").error == ERROR_FILE_NOT_FOUND; }));
  for (const fs::path& file : files) EXPECT_EQ(Mode(file), 0600u) << file;
}

TEST(RegistryHiveFile, OtherFilesInPlaceOfAHivesAreRefusedWithoutWaiting) {
  // A hive, and the -wal and -shm files its last writer left.
  ASSERT_TRUE(InChild([] {
    // Done in a child so that the parent holds no open hive that the children below could inherit.
    Key key;
    return Create(HKEY_CURRENT_USER, u"Kept", key) == ERROR_SUCCESS;
  }));
  enum Kind { kFifo, kFolder, kLink };
  // Each case replaces one file by something that is not a regular file. A link is refused even
  // though it leads to the real hive, which shows that links are not followed.
  const struct Case {
    const char* what;
    fs::path path;
    Kind kind;
    LONG expected;
  } cases[] = {
      {"FIFO as the hive", UserHiveFile(), kFifo, ERROR_BADDB},
      {"folder as the hive", UserHiveFile(), kFolder, ERROR_BADDB},
      {"link as the hive", UserHiveFile(), kLink, ERROR_ACCESS_DENIED},
      {"FIFO as the WAL", UserHiveFile().string() + "-wal", kFifo, ERROR_BADDB},
      {"FIFO as the shared memory", UserHiveFile().string() + "-shm", kFifo, ERROR_BADDB},
      {"FIFO as the lock", RegistryFolder() / (CurrentSid() + ".lock"), kFifo, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path aside = c.path.string() + ".aside";
    // The real file is only moved away, and comes back at the end of the round so that the next
    // case starts with a complete hive.
    fs::rename(c.path, aside);
    if (c.kind == kFifo) {
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
    } else if (c.kind == kFolder) {
      fs::create_directory(c.path);
    } else {
      fs::create_symlink(aside, c.path);
    }
    // A process that waited on the FIFO would be stopped by the alarm, and fail.
    const LONG expected = c.expected;
    EXPECT_TRUE(InChild([expected] {
      ::alarm(30);
      Key key;
      // Opening and writing must both give the expected error; the child reports one yes or no for
      // the two.
      return Open(HKEY_CURRENT_USER, u"Kept", key) == expected &&
             Set(HKEY_CURRENT_USER, u"v", REG_SZ, Sz(u"x")) == expected;
    }));
    fs::remove(c.path);
    fs::rename(aside, c.path);
  }
  // The hive put back after the last case still opens, so none of the refused attempts harmed it.
  EXPECT_TRUE(InChild([] {
    Key key;
    return Open(HKEY_CURRENT_USER, u"Kept", key) == ERROR_SUCCESS;
  }));
}

// Root working in a user's tree, whose owner moves the registry folder away after the first call
// and plants a link to another folder in its place: the hive held open is used as it is, and what
// looks the folder up by name again (a new process; a hive whose file went) is refused. Nothing
// reaches the link's target.
TEST(RegistryHiveFile, ALinkPlantedAfterTheFirstCallIsNeverFollowed) {
  const fs::path target = platform_testing::CurrentRoot() / "target";
  fs::create_directory(target);
  const fs::path aside = RegistryFolder().string() + ".aside";
  Key key;
  // Opens the hive before the folder is moved; the rest of the test depends on this process
  // holding it open.
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Kept", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"v", REG_SZ, Sz(u"before")), ERROR_SUCCESS);
  fs::rename(RegistryFolder(), aside);
  fs::create_directory_symlink(target, RegistryFolder());

  EXPECT_EQ(Query(key, u"v"), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"before")}));
  // The write goes to the hive in the moved folder, through what is already open. The check at the
  // end shows that it did not land in the link's target.
  EXPECT_EQ(Set(key, u"v", REG_SZ, Sz(u"after")), ERROR_SUCCESS);
  EXPECT_TRUE(InChild([] {
    Key key;
    return Open(HKEY_CURRENT_USER, u"Kept", key) == ERROR_ACCESS_DENIED;
  }));
  // The machine hive was never opened: it is looked up by name, through the link.
  Key machine;
  EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Planted", machine), ERROR_ACCESS_DENIED);
  // The user hive's file goes too: opening it again looks it up by name.
  fs::remove(aside / (CurrentSid() + ".hive"));
  EXPECT_EQ(Query(key, u"v").error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(Set(key, u"v", REG_SZ, Sz(u"through the link")), ERROR_ACCESS_DENIED);
  // Removing the folder's hive and writing again were the last chances to follow the link; the
  // target must still be empty.
  EXPECT_TRUE(fs::is_empty(target));
}

// A process that points the platform root elsewhere gets the registry of that root; pointed back,
// it finds its first registry as it left it, and a root made again in the same place is a fresh one.
TEST(RegistryHiveFile, EachPlatformRootHasItsOwnRegistry) {
  const fs::path first = platform_testing::CurrentRoot();
  const fs::path second = first / "second";
  const fs::path refused = first / "open";
  fs::create_directory(refused);
  // A folder that everyone may write to is not accepted as a root: reading and writing in it must
  // both be refused.
  ASSERT_EQ(::chmod(refused.c_str(), 0777), 0);
  // Changes the variable while the process runs, so the registry has to look at it again on later
  // calls instead of keeping the first root.
  const auto useRoot = [](const fs::path& root) { ::setenv(kRootVariable, root.c_str(), 1); };
  // A missing key and a missing value both come back as an error in the same field, so the callers
  // need not tell at which step the lookup ended.
  const auto valueOfV = [] {
    Key key;
    const LONG error = Open(HKEY_CURRENT_USER, u"Software", key);
    return error == ERROR_SUCCESS ? Query(key, u"v") : Read{error, 0, {}};
  };
  const auto setV = [](std::u16string_view text) {
    Key key;
    const LONG error = Create(HKEY_CURRENT_USER, u"Software", key);
    return error == ERROR_SUCCESS ? Set(key, u"v", REG_SZ, Sz(text)) : error;
  };

  ASSERT_EQ(setV(u"first"), ERROR_SUCCESS);
  useRoot(second);
  // The second root must not show the key of the first.
  EXPECT_EQ(valueOfV().error, ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(setV(u"second"), ERROR_SUCCESS);
  useRoot(refused);
  EXPECT_EQ(valueOfV().error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(setV(u"refused"), ERROR_ACCESS_DENIED);
  useRoot(first);
  EXPECT_EQ(valueOfV(), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"first")}));
  useRoot(second);
  EXPECT_EQ(valueOfV(), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"second")}));
  fs::remove_all(second);
  // The files went while the process had used this hive. The old contents must not be served from
  // memory, and the write that follows makes a new registry.
  EXPECT_EQ(valueOfV().error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(setV(u"again"), ERROR_SUCCESS);
  EXPECT_EQ(valueOfV(), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"again")}));
  useRoot(first);
  EXPECT_EQ(valueOfV(), (Read{ERROR_SUCCESS, REG_SZ, Sz(u"first")}));
  // The refused root was not only reported as such: nothing was created in it.
  EXPECT_TRUE(fs::is_empty(refused));
}

// ---- Several processes

TEST(RegistrySharing, ChangesOfAnotherProcessAreSeen) {
  Key key, sub;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Shared\\Sub", sub), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Shared", key), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"v", REG_SZ, Sz(u"parent")), ERROR_SUCCESS);
  // The parent has read and written this hive before the child changes it, so what it knows is out
  // of date when the child ends.
  ASSERT_TRUE(InChild([] {
    Key shared;
    return Open(HKEY_CURRENT_USER, u"Shared", shared) == ERROR_SUCCESS && Query(shared, u"v").data == Sz(u"parent") &&
           Set(shared, u"v", REG_SZ, Sz(u"child")) == ERROR_SUCCESS && RegDeleteKeyW(shared, u"Sub") == ERROR_SUCCESS;
  }));
  // The same handles are used on purpose, without opening again: the new value, the deleted subkey
  // and the shorter list must all be noticed.
  EXPECT_EQ(Query(key, u"v").data, Sz(u"child"));
  EXPECT_EQ(Query(sub, u"v").error, ERROR_KEY_DELETED);
  EXPECT_TRUE(SubkeyNames(key).empty());
}

TEST(RegistrySharing, ConcurrentWritersLoseNoChange) {
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Counter", key), ERROR_SUCCESS);
  // Four writers with 25 values each must leave 100 values. A writer that saved an outdated copy
  // over another's change would make the count too small.
  constexpr int kWriters = 4, kValues = 25;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kValues; ++i) {
        Key mine;
        // Each writer creates one subkey of its own again and again; after the first round this
        // opens the existing key.
        const std::u16string path = u"Counter\\W" + Utf8ToWide(std::to_string(writer));
        ok = ok && Create(HKEY_LOCAL_MACHINE, path.c_str(), mine) == ERROR_SUCCESS;
        // Uses the handle that the parent opened before the fork. The names hold the writer's
        // number, so no two writers touch the same value.
        ok = ok && Set(key, Utf8ToWide(std::to_string(writer) + "-" + std::to_string(i)).c_str(), REG_DWORD,
                       std::string(4, static_cast<char>(i))) == ERROR_SUCCESS;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kWriters * kValues));
  EXPECT_EQ(SubkeyNames(key).size(), static_cast<std::size_t>(kWriters));
}

// Writes DWORD values named `prefix` and a number, 0 on, into HKLM\Shared, and tells each name
// on `acknowledged` (a pipe) once its call returned.
void WriteValues(const std::string& prefix, int count, int acknowledged) {
  // Does not return: each way out is an _exit, so it may be called only in a child process. The
  // exit status is 0 when all values were written.
  Key key;
  if (Create(HKEY_LOCAL_MACHINE, u"Shared", key) != ERROR_SUCCESS) ::_exit(1);
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    // The data are the bytes of the counter, so a reader can tell from the number in the name what
    // the value must be.
    if (Set(key, Utf8ToWide(name).c_str(), REG_DWORD, std::string(reinterpret_cast<const char*>(&i), 4)) !=
        ERROR_SUCCESS)
      ::_exit(1);
    const std::string line = name + "\n";
    // A negative descriptor means that nobody listens. The name is sent only after the write
    // succeeded, so a name read from the pipe stands for a value that must survive.
    if (acknowledged >= 0 && ::write(acknowledged, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      ::_exit(1);
  }
  ::_exit(0);
}

// The DWORD value `name` of HKLM\Shared.
std::optional<DWORD> SharedValue(const std::string& name) {
  // Gives nothing when the key or value is missing or is not a DWORD of 4 bytes, so that a
  // comparison with the expected number fails in each of these cases.
  Key key;
  if (Open(HKEY_LOCAL_MACHINE, u"Shared", key) != ERROR_SUCCESS) return std::nullopt;
  const Read read = Query(key, Utf8ToWide(name).c_str());
  if (read.error != ERROR_SUCCESS || read.type != REG_DWORD || read.data.size() != 4) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, read.data.data(), 4);
  return value;
}

TEST(RegistrySharing, FourProcessesWriting500ValuesEachLoseNone) {
  constexpr int kWriters = 4, kValues = 500;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    // The child ends inside the call, so only the parent goes on to collect the process ids.
    if (pid == 0) WriteValues("w" + std::to_string(writer) + "-", kValues, -1);
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Key key;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Shared", key), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kWriters * kValues));
  // The count alone would not notice wrong data, so each of the 2000 values is also compared with
  // the number in its name.
  for (int writer = 0; writer < kWriters; ++writer)
    for (int i = 0; i < kValues; ++i)
      ASSERT_EQ(SharedValue("w" + std::to_string(writer) + "-" + std::to_string(i)), static_cast<DWORD>(i))
          << writer << " " << i;
}

TEST(RegistrySharing, WritersKilledAtRandomMomentsLoseNoAcknowledgedValue) {
  std::mt19937 random(11);
  std::vector<std::string> acknowledged;
  for (int round = 0; round < 24; ++round) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(channel[0]);
      // A count that is not reached before the kill, so the writer is stopped in the midst of its
      // work.
      WriteValues("r" + std::to_string(round) + "-", 1 << 30, channel[1]);
    }
    ::close(channel[1]);
    // The first writers die within a few milliseconds, while the hive is being made or opened;
    // the others after their first value, while values are written.
    std::string told;
    char buffer[4096];
    if (round >= 4) {
      // Waits until the writer has reported at least one value, so the kill falls into the time
      // when values are being written.
      const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
      if (n > 0) told.append(buffer, static_cast<std::size_t>(n));
    }
    ::usleep(round < 4 ? random() % 5000 : random() % 20000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Names sent before the kill are still in the pipe. The loop reads until the end, which comes
    // only because the parent has closed its own writing end and the writer is dead.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      told.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    // Takes the lines that end in a newline; a piece without one at the end is left out.
    for (std::size_t start = 0, end; (end = told.find('\n', start)) != std::string::npos; start = end + 1)
      acknowledged.push_back(told.substr(start, end - start));
  }
  // Rounds 4 to 23 are 20 rounds that each wait for a first value, so there are at least 20 names.
  // This guards against a test that passes with nothing to check.
  ASSERT_GE(acknowledged.size(), 20u);
  // A process that opens the hive afresh finds every value whose call returned.
  EXPECT_TRUE(InChild([&] {
    return std::all_of(acknowledged.begin(), acknowledged.end(), [](const std::string& name) {
      // The name carries its expected value: "r7-12" must hold 12.
      const std::size_t dash = name.find('-');
      return SharedValue(name) == static_cast<DWORD>(std::stoul(name.substr(dash + 1)));
    });
  }));
  // Nothing is left beside the hive's own files.
  for (const auto& entry : fs::directory_iterator(RegistryFolder())) {
    // Writers died at many points, yet only the hive, its lock and SQLite's two files may be found
    // in the folder.
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "machine.hive" || name == "machine.lock" || name == "machine.hive-wal" ||
                name == "machine.hive-shm")
        << name;
  }
}

}  // namespace
