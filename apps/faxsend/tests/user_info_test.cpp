// The queue's device user through the authentication library as the program loads it, and the
// address books fetched with it; the password never reaches the debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "telesend/debug_log.h"
#include "platform/text.h"
#include "telesend/device_data.h"
#include "telesend/document.h"
#include "ugate_testing/ugate_testing.h"

namespace {

using namespace ugate_testing;

// The base class sets up the simulator first, then the personal address book of "bob" is added to
// that state, so the stored user has a book to fetch.
class UserInfo : public UgateFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    UgateFixture::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.personalBooks["bob"] = {{"00000001", "Acme", "", "Bo", "", "0123", ""}};
    });
  }
};

TEST_F(UserInfo, TheStoredUserFetchesTheBooksAndThePasswordStaysOutOfTheLog) {
  const std::filesystem::path program = platform::Root() / "driver" / "QX71xFax";
  std::filesystem::create_directories(program.parent_path() / "QLOG");
  telesend::InitLog(program);
  AddSimulatorQueue();
  AuthenticationUserInfoW user{};
  // The structure starts zeroed, so the three copied characters are followed by a terminating
  // null.
  std::copy_n(u"bob", 3, user.UserName);
  // The user is stored through the library's own function, looked up by name, so the read below
  // depends on what the library kept and not on a value handed over by the test.
  ASSERT_TRUE(ugate_->Get<decltype(SetAuthenticationUserInfoW)>("SetAuthenticationUserInfoW")(kQueue, HttpPort(), 0,
                                                                                              &user, u"hunter22"));

  telesend::DeviceUserInfo info;
  ASSERT_TRUE(telesend::GetUserInfoAndPriIPAddress(kQueue, info));
  EXPECT_EQ(info.userName, u"bob");
  EXPECT_EQ(info.password, u"hunter22");
  EXPECT_EQ(info.printerAddress, u"127.0.0.1");

  telesend::CAIList personal, shared;
  // The result 5 comes from the empty shared book, yet the personal list is filled, so this result
  // does not mean that nothing was received.
  EXPECT_EQ(telesend::RecvAddressInfo({info.printerAddress, HttpPort()}, info, personal, shared, {}), 5);
  ASSERT_EQ(personal.size(), 1u);  // the shared book is empty: no ADDRESS (5)
  EXPECT_EQ(personal[0].Company, u"Acme");

  const std::filesystem::path log = telesend::LogFile();
  // The path is asked for while the log is still open, and the log is ended before its bytes are
  // read.
  telesend::EndLog();
  std::ifstream in(log, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // Keeps every second byte, the low byte of each UTF-16 unit, so the bytes 75 00 73 00 become
  // "us" and plain ASCII can be searched for.
  for (std::size_t i = 0; i < bytes.size(); i += 2) text += bytes[i];
  // Finding the masked line proves that the user was logged at all; without it, the missing
  // password below could just mean an empty log.
  EXPECT_NE(text.find("user=bob password=********"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter22"), std::string::npos);
}

TEST_F(UserInfo, TheDocumentKeepsTheSettingsPerUserAndQueueUnderTheQueuesGuid) {
  AddSimulatorQueue(u"Fax");
  const std::filesystem::path program = platform::Root() / "driver" / "QX71xFax";
  std::filesystem::create_directories(program.parent_path());
  const telesend::CTelesendDoc document(program, u"Fax");
  ASSERT_TRUE(document.Path());
  const std::filesystem::path base = platform::KnownFolder(platform::Folder::LocalAppData);
  // The user's name is a folder and the queue's GUID is part of the file name, so two users, or
  // two queues with different GUIDs, get different files.
  EXPECT_EQ(*document.Path(), base / "Tervane" / "Fax" / "Telesend" /
                                  platform::WideToUtf8(telesend::ProcessUserName()) /
                                  ("QXADB" + platform::WideToUtf8(kGuid) + ".DAT"));
  // The folder is there once the document has been constructed, before anything is written.
  EXPECT_TRUE(std::filesystem::is_directory(document.Path()->parent_path()));

  telesend::SendSettings saved;
  saved.subject = u"Quarterly";
  saved.lists[telesend::kToList] = {{u"********", u"", u"", u"", u"", u"", u"a@b"}};
  ASSERT_TRUE(document.WriteData(saved));
  telesend::SendSettings read;
  // A second document for the same queue must find the same path and read back what the first one
  // wrote.
  const telesend::CTelesendDoc again(program, u"Fax");
  EXPECT_EQ(again.Path(), document.Path());
  ASSERT_TRUE(again.ReadData(read));
  EXPECT_EQ(read, saved);

  // A passphrase setting of the wrong form: no file is used at all.
  std::ofstream(program.parent_path() / "qx71xfax.ini") << "[AddressDataFile]\nPassphrase=short\n";
  // The stream that wrote the ini file was a temporary, closed at the end of its statement, so the
  // text is on disk when this document is constructed. With no path, writing fails as well.
  const telesend::CTelesendDoc refused(program, u"Fax");
  EXPECT_FALSE(refused.Path());
  EXPECT_FALSE(refused.WriteData(saved));
  // Another passphrase of the right form reads the file as damaged.
  std::ofstream(program.parent_path() / "qx71xfax.ini") << "[AddressDataFile]\nPassphrase=0123456789abcdefghi\n";
  telesend::SendSettings other;
  EXPECT_FALSE(telesend::CTelesendDoc(program, u"Fax").ReadData(other));
  EXPECT_NE(other, saved);
}

}  // namespace
