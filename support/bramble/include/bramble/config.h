#pragma once

// A program's settings file: "key = value" lines with a VERSION line, loaded and saved whole.
//
// The owner derives from config and implements setup(), which names the file, the current
// version and every key with its default text (and may register converters for older versions).
// load() fills every defined key from the file or from its default; save() writes the whole file
// to the "tmp" sibling and renames it over the file, keeping the old file as the "bak" sibling
// when asked. Typed settings are stored as text in the classic locale (integers in decimal,
// truth values as 1 and 0).
//
// Failures (bramble/exception.h):
//   open_file_failure    the file exists but cannot be read, or the new file cannot be written
//   nonsupport_version   no VERSION, or one that is neither current nor convertible (defaults set)
//   convertible_version  the file came from an older version and was converted (values set)
//   defective_config     a defined key was missing (values completed with defaults)
//   config_syntax_error  a line that is neither comment, section nor key and value
// A file that fails to load is never written by load(); only save() writes.
//
// The file cannot carry a "#" (it starts a comment), a line break, or blanks at either end of a
// key or value (they are trimmed), nor a key that holds "=" or starts with "[" (its line would
// split elsewhere or read as a section). define(), set() and save() refuse such texts with
// std::invalid_argument, save() before it writes anything, so the next load gives what was saved.
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace bramble {

// A line of the settings file that the grammar does not accept. Deliberately outside the
// bramble::exception hierarchy: it is the text parser's failure, not a settings state.
class config_syntax_error : public std::runtime_error {
 public:
  config_syntax_error(std::size_t line_number, const std::string& what)
      : std::runtime_error(what), line_(line_number) {}
  std::size_t line() const noexcept { return line_; }

 private:
  std::size_t line_;
};

class config {
 public:
  using value_map = std::map<std::string, std::string>;
  using converter = std::function<void(value_map&)>;

  config();
  virtual ~config();
  config(const config&) = delete;
  config& operator=(const config&) = delete;

  void load();
  void save(bool keep_backup) const;
  // Deletes the settings file and its backup sibling where they exist; the temporary sibling is
  // left alone.
  void remove() const;

  // The value text of a defined key (std::out_of_range for any other key).
  std::string& get(const std::string& key);
  const std::string& get(const std::string& key) const;
  // Sets it; std::invalid_argument for a text the file cannot carry.
  void set(const std::string& key, const std::string& value);

  // The value of a typed key; the key's default when the stored text is not a T.
  template <class T>
  T get_as(const std::string& key) const;

  const std::filesystem::path& path() const;
  std::filesystem::path temporary_path() const;
  std::filesystem::path backup_path() const;
  double version() const;

 protected:
  // Called by every load() before the file is read.
  virtual void setup() = 0;

  void set_path(const std::filesystem::path& path);
  void set_version(double version);
  // A key that is already defined keeps its first default.
  void define(const std::string& key, const std::string& default_text);
  void define(const std::string& key, const char* default_text) { define(key, std::string(default_text)); }
  template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
  void define(const std::string& key, T default_value) {
    define(key, to_text(default_value));
  }
  // Files whose version lies in [low, high] are passed through `converters` in order. The first
  // matching range wins.
  void add_conversion(double low, double high, std::vector<converter> converters);

 public:
  // The classic-locale text of a typed setting, and back (false when `text` is not a whole T).
  static std::string to_text(bool value) { return value ? "1" : "0"; }
  static std::string to_text(double value);
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  static std::string to_text(T value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
  }
  static bool from_text(const std::string& text, bool& value);
  static bool from_text(const std::string& text, double& value);
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  static bool from_text(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
  }

 private:
  struct definitions;
  struct conversion;

  std::shared_ptr<definitions> definitions_;
  std::shared_ptr<std::vector<conversion>> conversions_;
  std::shared_ptr<std::filesystem::path> path_;
  std::shared_ptr<value_map> values_;

  void set_defaults();
  const std::string& default_of(const std::string& key) const;
};

template <class T>
T config::get_as(const std::string& key) const {
  T value{};
  if (from_text(get(key), value)) return value;
  from_text(default_of(key), value);
  return value;
}

}  // namespace bramble
