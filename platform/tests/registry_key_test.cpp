/*
 * Checks a registry key wrapper against bytes written and read with the plain registry calls, so
 * that an error in the wrapper cannot hide itself. The first test writes values of many types and
 * shapes raw and reads each through both typed readers. The second moves ownership of a handle,
 * writes through the wrapper and compares the stored bytes. Both use the same path and the second
 * expects it absent at first, so the tests rely on starting from an empty registry.
 */
#include "platform/registry_key.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

using platform::RegistryKey;
using namespace std::string_literals;

namespace {

constexpr const WCHAR* kPath = u"Software\\Probe";

void Put(HKEY key, LPCWSTR name, DWORD type, const std::string& bytes) {
  ASSERT_EQ(
      RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
      ERROR_SUCCESS);
}

// Adds no terminator: text that should end in NUL carries it in its literal, which needs the s
// suffix so that the NUL is counted.
std::string Utf16(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

}  // namespace

TEST(RegistryKey, TypedReadsTakeOnlyTheirType) {
  RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kPath), ERROR_SUCCESS);
  Put(key.Get(), u"Dword", REG_DWORD, "\x78\x56\x34\x12"s);
  Put(key.Get(), u"Binary", REG_BINARY, "\x01\x00\x00\x00"s);
  Put(key.Get(), u"Short", REG_DWORD, "\x01\x00"s);
  Put(key.Get(), u"Qword", REG_QWORD, "\x01\x00\x00\x00\x00\x00\x00\x00"s);
  Put(key.Get(), u"Text", REG_SZ, Utf16(u"abc\0"s));
  Put(key.Get(), u"Expand", REG_EXPAND_SZ, Utf16(u"%TEMP%\\x\0"s));
  Put(key.Get(), u"Unterminated", REG_SZ, Utf16(u"abc"));
  // Five bytes: two whole units and the single byte of 'c'. The reader is expected to complete the
  // half unit with a zero byte and give "abc".
  Put(key.Get(), u"Odd", REG_SZ, Utf16(u"ab") + "c");
  Put(key.Get(), u"Embedded", REG_SZ, Utf16(u"ab\0cd\0"s));
  Put(key.Get(), u"Empty", REG_SZ, "");
  Put(key.Get(), u"Multi", REG_MULTI_SZ, Utf16(u"a\0b\0\0"s));
  Put(key.Get(), nullptr, REG_SZ, Utf16(u"default\0"s));

  const struct {
    const WCHAR* name;
    LONG dwordStatus;
    DWORD dword;
    LONG stringStatus;
    std::u16string text;
  } cases[] = {
      {u"Dword", ERROR_SUCCESS, 0x12345678, ERROR_INVALID_DATA, u""},
      {u"Binary", ERROR_INVALID_DATA, 0, ERROR_INVALID_DATA, u""},
      {u"Short", ERROR_INVALID_DATA, 0, ERROR_INVALID_DATA, u""},
      {u"Qword", ERROR_INVALID_DATA, 0, ERROR_INVALID_DATA, u""},
      {u"Text", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"abc"},
      {u"Expand", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"%TEMP%\\x"},
      {u"Unterminated", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"abc"},
      {u"Odd", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"ab" + std::u16string(1, u'c')},
      {u"Embedded", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"ab"},
      {u"Empty", ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u""},
      {u"Multi", ERROR_INVALID_DATA, 0, ERROR_INVALID_DATA, u""},
      {nullptr, ERROR_INVALID_DATA, 0, ERROR_SUCCESS, u"default"},
      {u"Missing", ERROR_FILE_NOT_FOUND, 0, ERROR_FILE_NOT_FOUND, u""},
  };
  for (const auto& c : cases) {
    const std::string name = c.name ? platform::WideToUtf8(c.name) : "(default)";
    // 7 and "unchanged" are marks that no case expects to read, so a failed read that wrote to its
    // output would show.
    DWORD dword = 7;
    EXPECT_EQ(key.ReadDword(c.name, dword), c.dwordStatus) << name;
    EXPECT_EQ(dword, c.dwordStatus == ERROR_SUCCESS ? c.dword : 7u) << name;
    std::u16string text = u"unchanged";
    EXPECT_EQ(key.ReadString(c.name, text), c.stringStatus) << name;
    EXPECT_EQ(text, c.stringStatus == ERROR_SUCCESS ? c.text : u"unchanged") << name;
  }
}

TEST(RegistryKey, OwnsItsHandleAndWritesTheBytesGiven) {
  RegistryKey missing;
  EXPECT_EQ(missing.Open(HKEY_CURRENT_USER, kPath), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.Get(), nullptr);

  HKEY handle = nullptr;
  {
    RegistryKey created;
    ASSERT_EQ(created.Create(HKEY_CURRENT_USER, kPath), ERROR_SUCCESS);
    RegistryKey key = std::move(created);
    // Moving must empty the source; otherwise both destructors would close the same handle.
    EXPECT_EQ(created.Get(), nullptr);
    handle = key.Get();
    EXPECT_EQ(key.WriteDword(u"Port", 9100), ERROR_SUCCESS);
    EXPECT_EQ(key.WriteString(u"Name", u"Front desk"), ERROR_SUCCESS);
    const WCHAR field[4] = {u'a', 0, 0, 0};  // a fixed field, its padding included
    EXPECT_EQ(key.WriteValue(u"Field", REG_SZ, field, sizeof field), ERROR_SUCCESS);
    EXPECT_EQ(key.WriteDword(u"Gone", 1), ERROR_SUCCESS);
    EXPECT_EQ(key.DeleteValue(u"Gone"), ERROR_SUCCESS);
  }
  EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);  // closed with its owner

  RegistryKey reader;
  ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, kPath), ERROR_SUCCESS);
  const auto raw = [&reader](LPCWSTR name, DWORD& type) {
    BYTE data[64] = {};
    // On the way in this is the room in the buffer, on the way out the bytes stored, which sets
    // the length of the returned string.
    DWORD size = sizeof data;
    const LONG status = RegQueryValueExW(reader.Get(), name, nullptr, &type, data, &size);
    return status == ERROR_SUCCESS ? std::string(reinterpret_cast<const char*>(data), size) : std::string("missing");
  };
  DWORD type = 0;
  // 9100 is 0x238C, stored low byte first: 8C 23 00 00.
  EXPECT_EQ(raw(u"Port", type), "\x8C\x23\x00\x00"s);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(raw(u"Name", type), Utf16(u"Front desk\0"s));
  EXPECT_EQ(type, REG_SZ);
  // All 8 bytes of the four-unit field come back, so the write did not stop at the first NUL.
  EXPECT_EQ(raw(u"Field", type), Utf16(u"a\0\0\0"s));
  EXPECT_EQ(raw(u"Gone", type), "missing");
  // The access asked for is the access given.
  EXPECT_EQ(reader.WriteDword(u"Port", 1), ERROR_ACCESS_DENIED);
}
