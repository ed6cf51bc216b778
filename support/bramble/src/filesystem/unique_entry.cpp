/*
 * Creates an entry under a name not yet taken, built from a prefix, a local time stamp and a
 * counter. The attempt to create is itself the test: when Kind::create returns false, the next
 * counter is tried, so there is no gap between checking and creating.
 */
#include "bramble/filesystem/unique_entry.h"

#include <cstdio>
#include <ctime>

#include "bramble/exception.h"

namespace fs = std::filesystem;

namespace bramble::filesystem {

// True only if the directory was newly made; missing parents are made too, and a file system error
// throws, ending the search.
bool type_directory::create(const fs::path& candidate) { return fs::create_directories(candidate); }

std::string unique_entry_stamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since_epoch = now.time_since_epoch();
  auto seconds_part = duration_cast<seconds>(since_epoch);
  auto micro = duration_cast<microseconds>(since_epoch - seconds_part).count();
  // The cast rounds toward zero: -0.25 s gives 0 s and -250000, corrected to -1 s and 750000.
  if (micro < 0) {  // before 1970: keep the microseconds within the second
    micro += 1000000;
    seconds_part -= seconds(1);
  }
  const std::time_t time = static_cast<std::time_t>(seconds_part.count());
  std::tm local{};
  localtime_r(&time, &local);
  char stamp[96];
  // Hour, minute, second and microseconds are not padded: 07:08:09 and 42 microseconds ends in
  // "78942". Different times can share a stamp; the counter separates them.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%d%d%d%lld", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, static_cast<long long>(micro));
  return stamp;
}

template <class Kind>
std::shared_ptr<fs::path> create_unique_entry(const fs::path& parent, const std::string& prefix, platform::Clock& clock,
                                              std::uint32_t counter_limit) {
  const std::string stamp = unique_entry_stamp(clock.WallNow());
  for (std::uint32_t counter = 0; counter < counter_limit; ++counter) {
    char counter_text[16];
    std::snprintf(counter_text, sizeof counter_text, "%08X", counter);
    auto candidate = std::make_shared<fs::path>(parent / (prefix + stamp + counter_text));
    if (Kind::create(*candidate)) return candidate;
  }
  BOOST_THROW_EXCEPTION(bramble::runtime_error());
}

// The template body is visible only here, so each further kind needs its own instantiation line.
template std::shared_ptr<fs::path> create_unique_entry<type_directory>(const fs::path&, const std::string&,
                                                                       platform::Clock&, std::uint32_t);

std::shared_ptr<fs::path> create_unique_directory(const fs::path& parent, const std::string& prefix,
                                                  platform::Clock& clock) {
  return create_unique_entry<type_directory>(parent, prefix, clock);
}

}  // namespace bramble::filesystem
