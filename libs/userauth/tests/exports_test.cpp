// The export frame: the function tables, the argument checks and their last errors.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"
#include "ugate_testing/ugate_testing.h"

using namespace ugate_testing;

namespace {

class ExportsTest : public UgateFixture {};

// Twelve cells of 8 bytes stand behind a table of eleven entries, 88 bytes. Filling them with 0xAB
// beforehand shows which cells a call wrote and which it left alone.
TEST_F(ExportsTest, TableFillsWholeSlotsWithinTheGivenSizeOnly) {
  auto getW = ugate_->Get<decltype(GetAuthenticateAPIW)>("GetAuthenticateAPIW");
  void* cells[12];
  auto* table = reinterpret_cast<AuthenticateApiTableW*>(cells);
  std::memset(cells, 0xAB, sizeof cells);
  ASSERT_TRUE(getW(table, 88));
  const char* names[] = {"GetAuthenticationUserInfoW",
                         "SetAuthenticationUserInfoW",
                         "GetUserInfoListFromPrinterNameW",
                         "GetUserInfoListFromIPAddressW",
                         "ReleaseUserInfoListW",
                         "OpenAuthenticationDialogW",
                         "GetUserPasswordW",
                         "IsSupportedPrinterW",
                         "GetPrinterAddressW",
                         "DeleteAuthenticationUserInfoW",
                         "GetAuthenticationUserOptionFlagsW"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(cells[i], ugate_->Export(names[i])) << names[i];
  void* marker;
  // The same byte pattern as a pointer value, to compare with a cell that was not written.
  std::memset(&marker, 0xAB, sizeof marker);
  EXPECT_EQ(cells[11], marker);

  std::memset(cells, 0xAB, sizeof cells);
  // 16 bytes hold two entries, so cell 1 is filled and cell 2 keeps the pattern.
  ASSERT_TRUE(getW(table, 16));
  EXPECT_EQ(cells[1], ugate_->Export("SetAuthenticationUserInfoW"));
  EXPECT_EQ(cells[2], marker);

  // 96 bytes are one slot more than there are entries: the eleven are filled and the extra slot is
  // set to null.
  ASSERT_TRUE(getW(table, 96));
  EXPECT_EQ(cells[10], ugate_->Export("GetAuthenticationUserOptionFlagsW"));
  EXPECT_EQ(cells[11], nullptr);

  std::memset(cells, 0xAB, sizeof cells);
  SetLastError(1234);
  // 12 is not a multiple of the 8-byte slot, 0 holds no slot and 4 is only half of one. A refusal
  // writes no cell and leaves the last error at 1234, unlike the argument checks of the other
  // exports.
  for (DWORD bad : {12u, 0u, 4u}) EXPECT_FALSE(getW(table, bad)) << bad;
  EXPECT_FALSE(getW(nullptr, 88));
  EXPECT_EQ(cells[0], marker);
  EXPECT_EQ(GetLastError(), 1234u);

  AuthenticateApiTableA tableA{};
  ASSERT_TRUE(ugate_->Get<decltype(GetAuthenticateAPIA)>("GetAuthenticateAPIA")(&tableA, sizeof tableA));
  EXPECT_EQ(reinterpret_cast<void*>(tableA.GetUserPassword), ugate_->Export("GetUserPasswordA"));
}

TEST_F(ExportsTest, MissingArgumentsFailWithTheParameterError) {
  const AuthenticateApiTableW& w = ugate_->W();
  const AuthenticateApiTableA& a = ugate_->A();
  // Both records are zeroed, so their user names are empty; the two \"empty user name\" cases rest
  // on that.
  AuthenticationUserInfoW user{};
  AuthenticationUserInfoA userA{};
  DWORD count = 0, needed = 0, flags = 0;
  WCHAR buffer[8];
  // Each case breaks one rule and is brought to a BOOL. The list calls return a pointer, so they
  // are compared with null, and false then means that no list was made.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
  } cases[] = {
      {"get user, no name", [&] { return w.GetAuthenticationUserInfo(nullptr, &user); }},
      {"get user, no record", [&] { return w.GetAuthenticationUserInfo(kQueue, nullptr); }},
      {"get user A, no record", [&] { return a.GetAuthenticationUserInfo("q", nullptr); }},
      {"set user, no password", [&] { return w.SetAuthenticationUserInfo(kQueue, 0, 0, &user, nullptr); }},
      {"set user, empty user name", [&] { return w.SetAuthenticationUserInfo(kQueue, 0, 0, &user, u"pw"); }},
      {"set user A, empty user name", [&] { return a.SetAuthenticationUserInfo("q", 0, 0, &userA, "pw"); }},
      {"list, no count", [&] { return BOOL(w.GetUserInfoListFromPrinterName(kQueue, 0, 0, nullptr) != nullptr); }},
      {"list by address, no address",
       [&] { return BOOL(w.GetUserInfoListFromIPAddress(nullptr, 0, 0, &count) != nullptr); }},
      {"password, no user", [&] { return w.GetUserPassword(kQueue, nullptr, nullptr, 0, &needed); }},
      {"password, size without buffer", [&] { return w.GetUserPassword(kQueue, u"alice", nullptr, 10, &needed); }},
      {"password, no needed", [&] { return w.GetUserPassword(kQueue, u"alice", buffer, 16, nullptr); }},
      {"address, size without buffer", [&] { return w.GetPrinterAddress(kQueue, nullptr, 4, &needed); }},
      {"supported, no name", [&] { return w.IsSupportedPrinter(nullptr); }},
      {"option flags, no flags", [&] { return w.GetAuthenticationUserOptionFlags(kQueue, nullptr); }},
      {"option flags A, no name", [&] { return a.GetAuthenticationUserOptionFlags(nullptr, &flags); }},
      {"supported Ex, no record",
       [&] { return ugate_->Get<decltype(IsSupportedPrinterExW)>("IsSupportedPrinterExW")(nullptr); }},
      {"supported Ex, no name",
       [&] {
         // Only the name is missing here; the flags and the port kinds are filled in, so the
         // failure comes from the null name.
         const AuthenticationPrinterExW ex{7, nullptr, 7, 0};
         return ugate_->Get<decltype(IsSupportedPrinterExW)>("IsSupportedPrinterExW")(&ex);
       }},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so that the error of the previous case cannot make this one pass.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER) << c.what;
  }
  SetLastError(0);
  // The last error is the only sign of refusal checked for this call. The two releases after it
  // have no expectation: they pass by returning from a null list.
  w.DeleteAuthenticationUserInfo(nullptr);
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  w.ReleaseUserInfoList(nullptr);
  a.ReleaseUserInfoList(nullptr);
}

TEST_F(ExportsTest, DialogWithoutPrinterNameShowsTheInternalErrorAndFails) {
  // The script must exist before the call, which does not return until the box is closed. With a
  // null printer name the box is the only window, so one entry is expected in Seen().
  ModalScript script({PressOk()});
  AuthenticationUserInfoW user{};
  EXPECT_FALSE(ugate_->W().OpenAuthenticationDialog(nullptr, nullptr, 0, 0, 0, 0, &user));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  ASSERT_EQ(script.Seen().size(), 1u);
  EXPECT_EQ(script.Seen()[0], "QMessageBox:An irrecoverable error has occurred.\nError No.: 536870915");
}

}  // namespace
