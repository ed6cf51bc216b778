// The option button's answers: running, started, and every way of not starting.
#include "rollout_ui/option_button.h"

#include <gtest/gtest.h>

namespace rollout {
namespace {

// The media's one option folder with a setup program.
class OneOptionMedia : public OptionMedia {
 public:
  std::u16string GetOptionFolder(const std::u16string&) override { return u"/media/Option/"; }
  std::u16string FindFirstFileName(const std::u16string&, const std::u16string& pattern) override {
    return pattern == u"setup.exe" ? u"setup.exe" : u"";
  }
};

// A setup program whose run answers as told.
class AnsweringInstaller : public OptionInstaller {
 public:
  AnsweringInstaller(int answer, bool running) : answer_(answer), running_(running) {}
  HRESULT Open(const char16_t*) override { return S_OK; }
  void Close() override {}
  int Run() override { return answer_; }
  bool IsRunning() const override { return running_; }

 private:
  int answer_;
  bool running_;
};

TEST(OptionButtonTest, EveryAnswerButAStartShowsCannotLaunch) {
  const struct {
    int answer;
    bool running;
    DWORD shown;
  } cases[] = {{1, false, 0},
               {0, false, kOptionCannotLaunchId},
               {-1, false, kOptionCannotLaunchId},
               {1, true, kOptionAlreadyRunningId}};
  for (const auto& c : cases) {
    OneOptionMedia media;
    COptionManager options(media, [&](bool) { return std::make_unique<AnsweringInstaller>(c.answer, c.running); });
    options.Build();
    ASSERT_FALSE(options.IsEmpty());
    EXPECT_EQ(RunFirstOption(options), c.shown) << c.answer << " " << c.running;
  }
  OneOptionMedia media;
  COptionManager none(media, [](bool) { return nullptr; });
  none.Build();
  EXPECT_EQ(RunFirstOption(none), 0u);
}

}  // namespace
}  // namespace rollout
