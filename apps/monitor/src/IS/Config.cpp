#include "IS/Config.h"

#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Watchpost::IS {

struct Config::Pimpl {
  std::array<Watchpost::HTTP::Timeout, kRecordCount> records{};
};

Config::Config() : pimpl_(new Pimpl) {}

Watchpost::HTTP::Timeout& Config::operator[](Record record) { return pimpl_->records.at(record); }
const Watchpost::HTTP::Timeout& Config::operator[](Record record) const { return pimpl_->records.at(record); }

namespace {

// Installed on the user interface thread before the monitors start, read-only afterwards; the
// previous configuration stays alive so a reference handed out earlier never dangles.
std::mutex configMutex;
std::shared_ptr<const Config> current;
std::shared_ptr<const Config> previous;

}  // namespace

void SetConfig(const Config& config) {
  auto copy = std::make_shared<const Config>(config);
  std::lock_guard lock(configMutex);
  previous = std::move(current);
  current = std::move(copy);
}

const Config& GetConfig() {
  std::lock_guard lock(configMutex);
  if (!current) throw std::logic_error("the information server's configuration is not installed");
  return *current;
}

}  // namespace Watchpost::IS
