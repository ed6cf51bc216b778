#include "CoreDialogsFixture.h"

#include "UI/Utility.h"

// Each test runs in a process of its own (ctest): the device search library keeps the settings
// file of the first platform root it saw for the life of the process.

namespace Watchpost::UI::testing {

void CoreDialogsFixture::SetUp() {
  MonitorHost::SetUp();
  scopedRunner_ = std::make_unique<platform::ScopedRunner>(runner_);
}

void CoreDialogsFixture::TearDown() {
  scopedRunner_.reset();
  MonitorHost::TearDown();
}

platform::Process BrowserRunner::Run(const platform::LaunchRequest& request) {
  if (request.kind != platform::LaunchRequest::Kind::Open)
    return startAnswer ? platform::Process::Finished(*startAnswer) : platform::RealRunner().Run(request);
  {
    const std::lock_guard lock(mutex_);
    opened_.push_back(request.target);
  }
  if (onOpen) onOpen();
  return platform::Process::Finished(0);
}

std::vector<std::string> BrowserRunner::Opened() const {
  const std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::string> CoreDialogsFixture::OpenedUrls() const { return runner_.Opened(); }

std::string CoreDialogsFixture::QueryValue(const std::string& url, const std::string& name) {
  for (const char separator : {'?', '&'}) {
    const std::size_t at = url.find(separator + name + "=");
    if (at == std::string::npos) continue;
    const std::size_t start = at + name.size() + 2;
    return url.substr(start, url.find('&', start) - start);
  }
  return {};
}

void CoreDialogsFixture::Click(QWidget& parent, const char* name) { GetDlgItem<QAbstractButton>(parent, name).click(); }

}  // namespace Watchpost::UI::testing
