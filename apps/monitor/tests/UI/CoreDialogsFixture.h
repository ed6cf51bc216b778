#pragma once

// The entry dialogs against the running core: the simulated device on 127.0.0.1 (user alice), the
// core's monitors subscribing to it, the message boxes recorded and the browser's opens seen.
#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <mutex>
#include <optional>

#include "EntryDialogsFixture.h"
#include "MonitorHost.h"
#include "platform/launcher.h"

namespace Watchpost::UI::testing {

// Programs start for real (the device search's agent); what is opened with the default program
// (the browser) is only recorded, and `onOpen` runs when it is.
class BrowserRunner : public platform::Runner {
 public:
  platform::Process Run(const platform::LaunchRequest& request) override;
  std::vector<std::string> Opened() const;
  std::function<void()> onOpen;
  // Set: every program "ends" at once with this exit code instead of starting.
  std::optional<int> startAnswer;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

class CoreDialogsFixture : public Monitor::testing::MonitorHost {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The URLs opened with the default browser, in order.
  std::vector<std::string> OpenedUrls() const;
  // The value of `name` in the query of `url` ("" when missing).
  static std::string QueryValue(const std::string& url, const std::string& name);
  // Clicks the child `name` of `parent` (a button or a check box).
  static void Click(QWidget& parent, const char* name);

  RecordedBoxes boxes_;
  BrowserRunner runner_;
  std::unique_ptr<platform::ScopedRunner> scopedRunner_;
};

}  // namespace Watchpost::UI::testing
