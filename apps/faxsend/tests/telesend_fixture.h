#pragma once

// The program in-process for a test: its file in the test's root; the queues "Fax", "Fax Printer"
// and "Office Fax" on the simulated device, each with a stored device user (without one the
// program cancels the fax at once); error boxes answered at once and recorded; and a start that
// waits for the worker the view starts, so the frame can be closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lrc_testing/lrc_writer.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "telesend/service_pipe.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"
#include "ugate_testing/ugate_testing.h"

// The service pipe of the job the program in this process answers (its parent started it).
inline std::u16string ThisJobsServicePipe() { return telesend::ServicePipeName(u"", 0, ::getppid()); }

// The driver's side of the service pipe: what one client wrote before it closed.
inline std::string ReadWhatArrives(platform::NamedPipe& server, platform::Clock& clock) {
  if (!server.WaitForClient(std::chrono::milliseconds(1000), clock)) return "(no client)";
  std::string bytes;
  char buffer[512];
  for (long n; (n = server.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// The fax driver interface's Japanese language file beside the program: text 2000 "Japanese"
// selects Japanese mode (twelve index tabs, the kana rows); the window's texts in Japanese.
inline void WriteJapaneseLanguageFile(const std::filesystem::path& programFile) {
  const std::pair<DWORD, const char16_t*> texts[] = {
      {2000, u"Japanese"},
      {2002, u"宛先設定"},
      {2003, u"その他の設定"},
      {2004, u"送信先"},
      {2005, u"< 削除(&D)"},
      {2006, u"送信(&S)"},
      {2007, u"キャンセル(&N)"},
      {2008, u"設定を保存(&V)"},
      {2009, u"クリア(&L)"},
      {2091, u"会社名"},
      {2092, u"名前"},
      {2093, u"FAX番号"},
      {2094, u"E-mailアドレス"},
      {2022, u"宛先の入力"},
      {2025, u"カバーシート"},
      {2023, u"FAX番号(&U)"},
      {2024, u"E-mailアドレス(&M)"},
      {2026, u"名前(&E)"},
      {2027, u"会社名(&P)"},
      {2014, u"アドレス帳"},
      {2017, u"アドレス帳の絞り込み(&O)"},
      {2018, u"個人"},
      {2019, u"共有"},
      {2020, u"名前"},
      {2021, u"会社名"},
      {2015, u"検索文字列(&R)"},
      {2016, u"検索(&H)"},
      {2101, u"あ"},
      {2102, u"か"},
      {2103, u"さ"},
      {2104, u"た"},
      {2105, u"な"},
      {2106, u"は"},
      {2107, u"ま"},
      {2108, u"や"},
      {2109, u"ら"},
      {2110, u"わ"},
      {2111, u"その他"},
      {2112, u"検索結果"},
      {2032, u"カバーシート(&C)"},
      {2033, u"添付する"},
      {2034, u"添付しない"},
      {2035, u"カバーシートの選択(&G)"},
      {2036, u"カバーシートの編集"},
      {2037, u"件名(&J)"},
      {2038, u"本文(&Y)"},
      {2039, u"ファイル形式(&F)"},
      {2043, u"送信結果レポート(&R)"},
      {2044, u"オフ"},
      {2045, u"オン"},
  };
  std::vector<lrc_testing::Entry> entries;
  for (const auto& [id, text] : texts) {
    lrc_testing::Entry entry;
    entry.id = id;
    entry.text = text;
    entries.push_back(std::move(entry));
  }
  std::filesystem::create_directories(programFile.parent_path());
  lrc_testing::WriteBytes(programFile.parent_path() / "qx71xfui.lrc", lrc_testing::SimpleFile(entries));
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
