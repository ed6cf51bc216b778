// The stored user of a queue: set after the device accepted it, read back, password, delete, the
// port rule, against the simulator and the registry stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform_testing/fresh_root.h"
#include "ugate_testing/ugate_testing.h"
#include "user_store.h"

using namespace ugate_testing;

namespace {

// Follows one queue's stored user through its life: login against the simulated device, storage in
// the registry, reading back, and deletion. Most tests go through the wide or ANSI call table and
// then look at the raw registry values with the fixture's helpers. Others call the ugate functions
// directly with the queue's registry key, which skips the device and reaches the storage and port
// rules alone. Both routes meet in the same values under that key, so what one writes the other
// reads.
class UserStoreTest : public UgateFixture {
 protected:
  void SetUp() override {
    UgateFixture::SetUp();
    AddSimulatorQueue();
  }
  // The structure starts zeroed and only the characters are copied, two bytes per UTF-16 unit, so
  // the zeros behind them end each text. Each text must be shorter than its field, as the copies
  // check no length. The zeroed rest also lets tests compare whole structures with memcmp.
  static AuthenticationUserInfoW User(const std::u16string& name, const std::u16string& display,
                                      const std::u16string& group) {
    AuthenticationUserInfoW user{};
    std::memcpy(user.UserName, name.c_str(), name.size() * 2);
    std::memcpy(user.DisplayName, display.c_str(), display.size() * 2);
    std::memcpy(user.UserGroup, group.c_str(), group.size() * 2);
    return user;
  }
};

TEST_F(UserStoreTest, StoredUserAndPasswordReadBackThroughExportsAndTable) {
  const AuthenticateApiTableW& w = ugate_->W();
  AuthenticationUserInfoW read{};
  EXPECT_FALSE(w.GetAuthenticationUserInfo(kQueue, &read));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);

  const AuthenticationUserInfoW user = User(u"bob", u"Bob B", u"Support");
  // The store goes through the function exported by name and the reads below through the table,
  // which shows that both work on the same stored user.
  ASSERT_TRUE(ugate_->Get<decltype(SetAuthenticationUserInfoW)>("SetAuthenticationUserInfoW")(kQueue, HttpPort(), 0,
                                                                                              &user, u"hunter22"))
      << std::hex << GetLastError();
  ASSERT_TRUE(w.GetAuthenticationUserInfo(kQueue, &read));
  // Comparing every byte also requires the unused tails of the fields to come back as zeros.
  EXPECT_EQ(std::memcmp(&read, &user, sizeof user), 0);

  // The password is kept only scrambled, and read back with the user name as key.
  EXPECT_EQ(TextValue(u"Password").size(), 64u);
  EXPECT_EQ(TextValue(u"Password").find(u"hunter22"), std::u16string::npos);
  DWORD needed = 0;
  // A null buffer of size 0 asks only for the size and succeeds. The wide form counts bytes: 8
  // characters give 16.
  ASSERT_TRUE(w.GetUserPassword(kQueue, u"bob", nullptr, 0, &needed));
  EXPECT_EQ(needed, 16u);
  WCHAR buffer[36];
  // The filler makes any write past the password visible. As no NUL is written, callers must take
  // the length from the returned size.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  ASSERT_TRUE(w.GetUserPassword(kQueue, u"bob", buffer, sizeof buffer, &needed));
  EXPECT_EQ(std::u16string(buffer, 8), u"hunter22");
  EXPECT_EQ(buffer[8], u'#');  // no NUL written

  // Zeroed beforehand so that the text can be compared as a C string. The count here is 8, where
  // the wide form reported 16.
  char ansi[16] = {};
  DWORD chars = 0;
  ASSERT_TRUE(ugate_->A().GetUserPassword("Office MFP", "bob", ansi, sizeof ansi, &chars));
  EXPECT_EQ(chars, 8u);
  EXPECT_STREQ(ansi, "hunter22");
  AuthenticationUserInfoA readA{};
  ASSERT_TRUE(ugate_->A().GetAuthenticationUserInfo("Office MFP", &readA));
  EXPECT_STREQ(readA.UserName, "bob");
  EXPECT_STREQ(readA.UserGroup, "Support");

  EXPECT_EQ(DwordValue(u"Recent Transfer"), (DWORD{HttpPort()} << 16) + 0);
  EXPECT_EQ(DwordValue(u"OptionFlags"), 0u);
  // The registry file with the scrambled password is readable by its user alone.
  for (const auto& entry : std::filesystem::directory_iterator(platform_testing::CurrentRoot() / "registry")) {
    // Only per-user hive files are checked; the machine hive is passed over.
    if (entry.path().extension() != ".hive" || entry.path().stem() == "machine") continue;
    struct stat info {};
    ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
  }
}

TEST_F(UserStoreTest, RefusedOrUnstorablePasswordsLeaveNoPassword) {
  const AuthenticationUserInfoW user = User(u"alice", u"", u"");
  // The device turns this password down, and the user name must not be stored either.
  EXPECT_FALSE(ugate_->W().SetAuthenticationUserInfo(kQueue, HttpPort(), 0, &user, u"wrong"));
  EXPECT_EQ(GetLastError(), AUTHERR_REFUSED);
  EXPECT_FALSE(HasValue(u"UserName"));

  // One character over the limit: 32 characters can be stored, as the threaded test below does.
  // The error is about the parameter and not a refusal by the device.
  const std::u16string tooLong(33, u'x');
  EXPECT_FALSE(ugate_->W().SetAuthenticationUserInfo(kQueue, HttpPort(), 0, &user, tooLong.c_str()));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  EXPECT_FALSE(HasValue(u"Password"));
  EXPECT_FALSE(HasValue(u"OptionFlags"));
}

// A store the codec refuses changes nothing: the earlier user keeps its names, flags and password,
// which still reads back under its own name.
TEST_F(UserStoreTest, ARefusedStoreKeepsTheEarlierUserWhole) {
  const std::u16string key = std::u16string(u"Software\\Pellan\\Printers\\") + kGuid;
  const AuthenticationUserInfoW bob = User(u"bob", u"Bob B", u"Support");
  // Two reasons for a refusal: 33 characters is too long, and the second password has a character
  // outside ASCII.
  for (const std::u16string& unstorable : {std::u16string(33, u'x'), std::u16string(u"p\u00E4ssword")}) {
    // Storing bob again in each round gives both cases the same starting point. This function
    // returns 0 on success, unlike the exports, which return TRUE.
    ASSERT_EQ(ugate::StoreLoggedInUser(key, bob, u"hunter22", 0), 0u);
    // The names, password and flags all differ from bob's, so even a partly written store would
    // show in the checks below.
    EXPECT_EQ(ugate::StoreLoggedInUser(key, User(u"alice", u"Alice Archer", u"Sales"), unstorable, 1),
              static_cast<DWORD>(AUTHERR_PARAMETER));
    AuthenticationUserInfoW read{};
    ASSERT_TRUE(ugate_->W().GetAuthenticationUserInfo(kQueue, &read));
    EXPECT_EQ(std::memcmp(&read, &bob, sizeof read), 0);
    EXPECT_EQ(DwordValue(u"OptionFlags"), 0u);
    WCHAR password[32] = {};
    DWORD needed = 0;
    ASSERT_TRUE(ugate_->W().GetUserPassword(kQueue, u"bob", password, sizeof password, &needed));
    EXPECT_EQ(std::u16string(password, needed / 2), u"hunter22");
  }
}

// The ANSI form reads the stored password once: a store between a size read and a text read
// gave TRUE and a password of NUL characters.
TEST_F(UserStoreTest, TheAnsiPasswordIsReadWholeWhileAnotherLoginStoresOne) {
  const std::u16string key = std::u16string(u"Software\\Pellan\\Printers\\") + kGuid;
  const std::string shortPassword = "a";
  const std::string longPassword = "abcdefghijklmnopqrstuvwxyz012345";
  const AuthenticationUserInfoW bob = User(u"bob", u"Bob B", u"Support");
  // A first store before the thread starts gives the reader a password to find from its first
  // pass.
  ASSERT_EQ(ugate::StoreLoggedInUser(key, bob, u"a", 0), 0u);
  std::atomic<bool> reading{true};
  std::thread storing([&] {
    // The two passwords differ as much as possible in length, 1 against 32 characters, so a length
    // taken from one and text from the other cannot pass for either.
    for (bool shortOne = false; reading; shortOne = !shortOne)
      ugate::StoreLoggedInUser(key, bob, shortOne ? u"a" : u"abcdefghijklmnopqrstuvwxyz012345", 0);
  });
  int wrong = 0;
  for (int i = 0; i < 300 && wrong == 0; ++i) {
    char password[64];
    DWORD chars = 0;
    std::fill(std::begin(password), std::end(password), '#');
    // A failed read is skipped; the rule tested is that a read reporting success delivers one
    // complete password.
    if (!ugate_->A().GetUserPassword("Office MFP", "bob", password, sizeof password, &chars)) continue;
    // The reported count is capped at the buffer size, so a wrong count cannot make the test
    // itself read outside the buffer.
    const std::string read(password, std::min<DWORD>(chars, sizeof password));
    if (read != shortPassword && read != longPassword) ++wrong;
  }
  reading = false;
  // The thread uses locals of this test by reference and must be joined before they go. For the
  // same reason no ASSERT may return between its start and this line.
  storing.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(UserStoreTest, NoAnswerFromTheDeviceIsACommunicationError) {
  const AuthenticationUserInfoW user = User(u"alice", u"", u"");
  // The same user and password are accepted on the live port in the delete test, so the failure
  // comes from the port alone.
  EXPECT_FALSE(ugate_->W().SetAuthenticationUserInfo(kQueue, DeadPort(), 0, &user, u"secret1"));
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
}

TEST_F(UserStoreTest, PortRuleTakesArgumentThenRecentTransferThenDefault) {
  const std::u16string key = std::u16string(u"Software\\Pellan\\Printers\\") + kGuid;
  // With no port given and none stored, the SSL argument picks the default: 443 with it, 80
  // without.
  EXPECT_EQ(ugate::ApplyPortRule(0, 1, key).port, 443);
  EXPECT_EQ(ugate::ApplyPortRule(0, 0, key).port, 80);
  ASSERT_EQ(ugate::WriteRecentTransfer(key, {8080, 0}), 0);
  EXPECT_EQ(DwordValue(u"Recent Transfer"), 8080u << 16);
  // The stored entry supplies port and SSL flag together: SSL is asked for here, yet the result is
  // 8080 with SSL 0.
  const ugate::Connection recent = ugate::ApplyPortRule(0, 1, key);
  EXPECT_EQ(recent.port, 8080);
  EXPECT_EQ(recent.ssl, 0);
  EXPECT_EQ(ugate::ApplyPortRule(9000, 1, key).port, 9000);

  // A stored HTTPS port is used over HTTPS and written back.
  ASSERT_EQ(ugate::WriteRecentTransfer(key, {HttpsPort(), 1}), 0);
  const AuthenticationUserInfoW user = User(u"carol", u"Carol Chen", u"Sales");
  // Port 0 and SSL 0 leave the choice to the stored pair. Had the SSL argument counted, the value
  // below would end in 0 instead of 1.
  ASSERT_TRUE(ugate_->W().SetAuthenticationUserInfo(kQueue, 0, 0, &user, u"pw3")) << std::hex << GetLastError();
  EXPECT_EQ(DwordValue(u"Recent Transfer"), (DWORD{HttpsPort()} << 16) + 1);
}

TEST_F(UserStoreTest, DeleteRemovesTheSixValuesAndReportsWhatWasMissing) {
  const AuthenticationUserInfoW user = User(u"alice", u"Alice Archer", u"Sales");
  ASSERT_TRUE(ugate_->W().SetAuthenticationUserInfo(kQueue, HttpPort(), 0, &user, u"secret1"));
  DWORD flags = 99;
  ASSERT_TRUE(ugate_->W().GetAuthenticationUserOptionFlags(kQueue, &flags));
  EXPECT_EQ(flags, 0u);
  // The outcome of the delete is read from the last error, so an older error must be cleared
  // first.
  SetLastError(0);
  ugate_->W().DeleteAuthenticationUserInfo(kQueue);
  EXPECT_EQ(GetLastError(), 0u);
  for (const char16_t* name :
       {u"UserName", u"DisplayName", u"UserGroup", u"Password", u"Recent Transfer", u"OptionFlags"})
    EXPECT_FALSE(HasValue(name));
  // Deleting again finds nothing to remove and reports that, while the first delete left the error
  // at 0.
  ugate_->W().DeleteAuthenticationUserInfo(kQueue);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ugate_->W().GetAuthenticationUserOptionFlags(kQueue, &flags));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
}

TEST_F(UserStoreTest, QueueWithoutPrinterGuidFailsAtThePrinterData) {
  AddQueue(u"No Guid", u"IP_127.0.0.1", u"");
  AuthenticationUserInfoW read{};
  EXPECT_FALSE(ugate_->W().GetAuthenticationUserInfo(u"No Guid", &read));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(ugate_->W().GetAuthenticationUserInfo(u"No Such Queue", &read));
  // For an unknown queue only some error is required, not a particular number.
  EXPECT_NE(GetLastError(), 0u);
}

}  // namespace
