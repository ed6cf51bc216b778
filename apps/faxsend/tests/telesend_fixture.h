#pragma once

// The program in-process for a test: its file in the test's root; the queues "Fax", "Fax Printer"
// and "Office Fax" on the simulated device, each with a stored device user (without one the
// program cancels the fax at once); error boxes answered at once and recorded; and a start that
// waits for the worker the view starts, so the frame can be closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"
#include "ugate_testing.h"

// The driver's side of the service pipe: what one client wrote before it closed.
inline std::string ReadWhatArrives(platform::NamedPipe& server, platform::Clock& clock) {
  if (!server.WaitForClient(std::chrono::milliseconds(1000), clock)) return "(no client)";
  std::string bytes;
  char buffer[512];
  for (long n; (n = server.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

class TelesendFixture : public ugate_testing::UgateFixture {
 protected:
  void SetUp() override {
    UgateFixture::SetUp();
    AddSimulatorQueue(u"Fax");
    for (const char16_t* queue : {u"Fax Printer", u"Office Fax"}) ugate_testing::AddQueue(queue, u"IP_127.0.0.1");
    for (const char16_t* queue : {u"Fax", u"Fax Printer", u"Office Fax"}) {
      AuthenticationUserInfoW user{};
      std::copy_n(u"bob", 3, user.UserName);
      const auto store = ugate_->Get<decltype(SetAuthenticationUserInfoW)>("SetAuthenticationUserInfoW");
      ASSERT_TRUE(store(queue, HttpPort(), 0, &user, u"hunter22"));
    }
    program_ = platform::Root() / "driver" / "QX71xFax";
    std::filesystem::create_directories(program_.parent_path());
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      errors_.push_back(request.text);
      return IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHook(previousHook_);
    UgateFixture::TearDown();
  }

  bool Start(telesend::CTelesendApp& app, const std::vector<std::u16string>& arguments) {
    if (!app.InitInstance(arguments)) return false;
    if (auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>()) view->JoinWorker();
    return true;
  }

  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> errors_;
  std::filesystem::path program_;
  platform::ManualClock clock_;
};
