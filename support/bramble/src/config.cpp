/*
 * Keeps named text settings in memory and moves them to and from one settings file. load() empties
 * the definitions and conversions, calls setup() to fill them again, then reads the file, converts
 * another version if a range covers it, and fills gaps with defaults. An unsupported, converted or
 * incomplete file is reported by an exception thrown only after usable values are in place. save()
 * checks the values, writes a temporary sibling and renames it over the settings file. Both refuse
 * an empty path, so set_path comes first.
 */
#include "bramble/config.h"

#include <boost/exception/errinfo_errno.hpp>
#include <boost/exception/errinfo_file_name.hpp>
#include <stdexcept>
#include <system_error>

#include "bramble/exception.h"
#include "config_text.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace bramble {
namespace {

// Settings files are a few hundred bytes; anything near this is not one.
constexpr std::size_t kMaxFileBytes = 1u << 20;

// The settings may hold keys of the program; only the user reads them.
constexpr unsigned kFileMode = 0600;

const std::string kVersionKey = "VERSION";

// Relative settings paths are taken against the working folder the process started in.
const fs::path& initial_path() {
  // Taken once and kept. The error_code overload makes a failure yield an empty path instead of an
  // exception during static initialisation.
  static const fs::path path = [] {
    std::error_code ec;
    return fs::current_path(ec);
  }();
  return path;
}
// Forces the call during static initialisation; otherwise the folder would be taken at the first
// relative set_path, perhaps after a change of folder.
[[maybe_unused]] const bool g_initial_path_taken = (initial_path(), true);

// Swaps the last extension and stays in the same folder: "a.b.ini" with "tmp" gives "a.b.tmp", and
// "app" gives "app.tmp".
fs::path sibling(const fs::path& file, const char* extension) {
  std::string name = file.filename().string();
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += '.';
  name += extension;
  return file.parent_path() / name;
}

// Thrown where it happens, so the exception records load or save.
open_file_failure open_failure(const fs::path& file, std::error_code ec) {
  open_file_failure failure;
  failure << boost::errinfo_file_name(file.string()) << boost::errinfo_errno(ec.value());
  return failure;
}

}  // namespace

// The keys of defaults are also the list of known settings: load() keeps no other key from the
// file.
struct config::definitions {
  double version = 0;
  value_map defaults;
};

// Applies to file versions from low to high, both ends included.
struct config::conversion {
  double low;
  double high;
  std::vector<converter> converters;
};

config::config()
    : definitions_(std::make_shared<definitions>()),
      conversions_(std::make_shared<std::vector<conversion>>()),
      path_(std::make_shared<fs::path>()),
      values_(std::make_shared<value_map>()) {}

config::~config() = default;

void config::set_path(const fs::path& path) { *path_ = path.is_absolute() ? path : initial_path() / path; }

// The text has two decimals, so a version must need no more than two to compare equal when read
// back.
void config::set_version(double version) {
  definitions_->version = version;
  definitions_->defaults[kVersionKey] = config_text::version_text(version);
}

void config::define(const std::string& key, const std::string& default_text) {
  if (!config_text::can_carry_key(key)) throw std::invalid_argument("settings key \"" + key + "\" cannot be written");
  if (!config_text::can_carry_value(default_text))
    throw std::invalid_argument("default of settings key \"" + key + "\" cannot be written");
  // emplace keeps the first default when a key is defined twice.
  definitions_->defaults.emplace(key, default_text);
}

void config::add_conversion(double low, double high, std::vector<converter> converters) {
  conversions_->push_back({low, high, std::move(converters)});
}

const fs::path& config::path() const { return *path_; }
fs::path config::temporary_path() const { return sibling(*path_, "tmp"); }
fs::path config::backup_path() const { return sibling(*path_, "bak"); }
double config::version() const { return definitions_->version; }

// An unknown key throws std::out_of_range, as does every key before load() or set_defaults() has
// filled the values. Fetch references again after either call, since both replace the whole map.
std::string& config::get(const std::string& key) { return values_->at(key); }
const std::string& config::get(const std::string& key) const { return values_->at(key); }

void config::set(const std::string& key, const std::string& value) {
  // The lookup comes first, so an unknown key throws std::out_of_range whatever the value; a
  // refused value leaves the old one in place.
  std::string& stored = values_->at(key);
  if (!config_text::can_carry_value(value))
    throw std::invalid_argument("value of settings key \"" + key + "\" cannot be written");
  stored = value;
}
const std::string& config::default_of(const std::string& key) const { return definitions_->defaults.at(key); }

void config::set_defaults() { *values_ = definitions_->defaults; }

void config::load() {
  *definitions_ = {};
  // Without this, each further load() would append the same conversions again.
  conversions_->clear();
  setup();
  const fs::path& file = *path_;
  if (file.empty()) BOOST_THROW_EXCEPTION(open_failure(file, std::make_error_code(std::errc::invalid_argument)));

  std::string bytes;
  if (const std::error_code read_error = platform::ReadWholeFile(file, bytes, kMaxFileBytes)) {
    // symlink_status does not follow links, so a dangling link counts as existing and is reported
    // rather than replaced by a file of defaults.
    std::error_code status_error;
    const bool exists = fs::exists(fs::symlink_status(file, status_error));
    if (exists || read_error != std::errc::no_such_file_or_directory)
      BOOST_THROW_EXCEPTION(open_failure(file, read_error));
    // No file yet: start it with every default.
    set_defaults();
    save(false);
    return;
  }

  const value_map read = config_text::parse(bytes);

  const auto version_entry = read.find(kVersionKey);
  if (version_entry == read.end()) {
    // The defaults are usable in memory while the file stays untouched until someone calls save().
    set_defaults();
    BOOST_THROW_EXCEPTION(nonsupport_version() << boost::errinfo_file_name(file.string()));
  }
  double file_version = 0;
  const bool version_readable = config_text::parse_number(version_entry->second, file_version);
  // Exact comparison works because both sides come from the same short decimal: 1.1 is written
  // "1.10" and parses to the same double.
  const bool current = version_readable && file_version == definitions_->version;
  const conversion* converting = nullptr;
  if (version_readable && !current) {
    // The first range that fits wins, so the order of add_conversion calls matters where ranges
    // overlap.
    for (const conversion& range : *conversions_) {
      if (range.low <= file_version && file_version <= range.high) {
        converting = &range;
        break;
      }
    }
  }
  if (!current && converting == nullptr) {
    set_defaults();
    BOOST_THROW_EXCEPTION(nonsupport_version() << boost::errinfo_file_name(file.string()));
  }

  // The converters run in list order on a copy; if one throws, the current values are still
  // unchanged.
  value_map converted = read;
  if (converting != nullptr)
    for (const converter& convert : converting->converters) convert(converted);

  value_map values;
  bool missing = false;
  // With defaults A and B and a file holding A and C, A comes from the file, B from its default, C
  // is dropped and missing becomes true.
  for (const auto& [key, default_text] : definitions_->defaults) {
    // Takes the program's version, not the file's, so the next save() marks converted settings as
    // current.
    if (key == kVersionKey) {
      values.emplace(key, default_text);
      continue;
    }
    const auto found = converted.find(key);
    if (found == converted.end()) missing = true;
    values.emplace(key, found != converted.end() ? found->second : default_text);
  }
  *values_ = std::move(values);

  // Conversion outranks missing keys: a converted file that also lacks some reports only
  // convertible_version.
  if (!current) BOOST_THROW_EXCEPTION(convertible_version() << boost::errinfo_file_name(file.string()));
  if (missing) BOOST_THROW_EXCEPTION(defective_config() << boost::errinfo_file_name(file.string()));
}

void config::save(bool keep_backup) const {
  const fs::path& file = *path_;
  if (file.empty()) BOOST_THROW_EXCEPTION(open_failure(file, std::make_error_code(std::errc::invalid_argument)));
  // A value given through get()'s reference is checked here, before anything is written.
  for (const auto& [key, value] : *values_)
    if (!config_text::can_carry_value(value))
      throw std::invalid_argument("value of settings key \"" + key + "\" cannot be written");
  if (file.has_parent_path()) fs::create_directories(file.parent_path());

  // The new file is complete and on disk before the old one is touched: a failed write leaves the
  // settings file as it was.
  const fs::path temporary = temporary_path();
  std::error_code ec;
  // Clears what an interrupted save may have left; an error here is ignored.
  fs::remove(temporary, ec);
  if (const std::error_code write_error =
          platform::WriteFileAtomically(temporary, config_text::format(*values_), {kFileMode}))
    BOOST_THROW_EXCEPTION(open_failure(temporary, write_error));

  // A copy rather than a move keeps the settings file under its name throughout, and a failed copy
  // throws before the rename.
  if (keep_backup && fs::exists(file)) fs::copy_file(file, backup_path(), fs::copy_options::overwrite_existing);
  fs::rename(temporary, file);
}

void config::remove() const {
  // A file that does not exist is no error for fs::remove.
  fs::remove(*path_);
  fs::remove(backup_path());
}

std::string config::to_text(double value) {
  char buffer[32];  // the shortest form of any double fits
  // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 becomes
  // "0.1".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Only "1" and "0" count; other text leaves value unchanged.
bool config::from_text(const std::string& text, bool& value) {
  if (text == "1" || text == "0") {
    value = text == "1";
    return true;
  }
  return false;
}

bool config::from_text(const std::string& text, double& value) { return config_text::parse_number(text, value); }

}  // namespace bramble
