/*
 * Loads, converts and saves settings on real files and checks the exception, the values held and
 * the bytes on disk. A small subclass names the path, the version and the defaults in setup(),
 * which load() runs before it reads the file. The kind of failure tells what a fresh object holds
 * afterwards: nothing after a syntax error or a failed open, the defaults after an unsupported
 * version, and the file's values completed by defaults after a missing key. load() starts a file
 * only where there is none; changing an existing one is left to save().
 */
#include "bramble/config.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bramble/exception.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

// The settings of a small program: version 1, a text, a number and a truth value.
class Settings : public bramble::config {
 public:
  explicit Settings(fs::path file) : file_(std::move(file)) {}
  // Runs last in setup(), so a test can add definitions, register conversions or throw before the
  // file is read.
  std::function<void(Settings&)> extra_setup;

  using bramble::config::add_conversion;
  using bramble::config::define;

 protected:
  void setup() override {
    set_path(file_);
    set_version(1);
    define("NAME", "monitor");
    define("PORT", 61000);
    define("POPUP", true);
    // The part before the dot is a section: "Port" below a "[net]" line sets this same key.
    define("net.Port", "80");
    if (extra_setup) extra_setup(*this);
  }

 private:
  fs::path file_;
};

// The exact bytes of a fresh file: keys sorted with capitals before small letters, true as 1, the
// version with two decimals.
const char kDefaults[] =
    "NAME = monitor\n"
    "POPUP = 1\n"
    "PORT = 61000\n"
    "VERSION = 1.00\n"
    "net.Port = 80\n";

// Returns the bytes unchanged. A file that cannot be opened gives an empty text, the same as an
// empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates missing parent folders as well, which lets a test put a folder where a file belongs. The
// stream is a temporary, so the file is closed before the next statement.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class ConfigTest : public ::testing::Test {
 protected:
  // Must be declared before settings_, whose initializer reads it.
  fs::path file_ = platform_testing::CurrentRoot() / "Watchpost" / "config.dat";
  Settings settings_{file_};
};

TEST_F(ConfigTest, NoFileStartsOneWithEveryDefault) {
  settings_.load();
  EXPECT_EQ(ReadFile(file_), kDefaults);
  EXPECT_FALSE(fs::exists(settings_.backup_path()));
  EXPECT_FALSE(fs::exists(settings_.temporary_path()));
  EXPECT_EQ(settings_.get("NAME"), "monitor");
  EXPECT_EQ(settings_.get_as<int>("PORT"), 61000);
  EXPECT_TRUE(settings_.get_as<bool>("POPUP"));
}

TEST_F(ConfigTest, SiblingsReplaceTheExtension) {
  // The path is set in setup(), which runs within load(), so a fresh object has none.
  EXPECT_EQ(Settings(file_).path(), fs::path());
  settings_.load();
  EXPECT_EQ(settings_.temporary_path(), file_.parent_path() / "config.tmp");
  EXPECT_EQ(settings_.backup_path(), file_.parent_path() / "config.bak");

  // With no extension to replace, the new one is appended.
  Settings plain(platform_testing::CurrentRoot() / "settings");
  plain.load();
  EXPECT_EQ(plain.backup_path(), platform_testing::CurrentRoot() / "settings.bak");
}

TEST_F(ConfigTest, ReadsTheGrammar) {
  WriteFile(file_,
            "# comment line\r\n"
            "\r\n"
            "   NAME   =  a#b   \r\n"
            "VERSION = 1\n"  // no decimals: still version 1.00
            "PORT=1\n"
            "PORT = 2\n"  // a later line wins
            "POPUP =\n"   // an empty value
            "UNKNOWN = dropped\n"
            "[net]\n"
            "Port = 8080\n");
  settings_.load();
  // The value ends at the "#" and loses its outer blanks: "  a#b   " becomes "a".
  EXPECT_EQ(settings_.get("NAME"), "a");
  EXPECT_EQ(settings_.get("PORT"), "2");
  EXPECT_EQ(settings_.get("POPUP"), "");
  EXPECT_EQ(settings_.get("net.Port"), "8080");
  EXPECT_EQ(settings_.get("VERSION"), "1.00");
  EXPECT_THROW(settings_.get("UNKNOWN"), std::out_of_range);
  // Inside the section the key is held only under its full name, net.Port.
  EXPECT_THROW(settings_.get("Port"), std::out_of_range);

  settings_.save(false);
  // Saving writes the held values, not the old text: comment, section header and unknown key are
  // gone, and the empty value leaves a blank after its "=".
  EXPECT_EQ(ReadFile(file_), "NAME = a\nPOPUP = \nPORT = 2\nVERSION = 1.00\nnet.Port = 8080\n");
}

TEST_F(ConfigTest, MissingKeyIsRepairedAndTheOldFileKeptAsBackup) {
  const std::string old = "NAME = printer\nVERSION = 1.00\nPORT = 7\nnet.Port = 81\n";
  WriteFile(file_, old);
  // Thrown once the values are complete, so the caller can go on with them and repair the file by
  // saving.
  EXPECT_THROW(settings_.load(), bramble::defective_config);
  EXPECT_EQ(ReadFile(file_), old) << "load never writes a file it read";
  EXPECT_EQ(settings_.get("NAME"), "printer");
  EXPECT_EQ(settings_.get("POPUP"), "1");

  settings_.save(true);
  EXPECT_EQ(ReadFile(settings_.backup_path()), old);
  EXPECT_EQ(ReadFile(file_), "NAME = printer\nPOPUP = 1\nPORT = 7\nVERSION = 1.00\nnet.Port = 81\n");
  EXPECT_NO_THROW(settings_.load());
}

// Damaged files: each gives its documented outcome, never a crash, and the file stays as it was.
TEST_F(ConfigTest, DamagedFilesGiveTheirErrorAndKeepTheFile) {
  enum Outcome { Loads, Syntax, Unsupported, Defective, CannotOpen };
  struct Case {
    const char* name;
    std::string bytes;
    Outcome outcome;
    const char* name_value;  // NAME afterwards; nullptr: not loaded (values untouched)
  };
  // The version is judged before missing keys: version 2.00 with NAME alone is Unsupported, not
  // Defective. "PORT = 6" without a line end still counts as a line, so that case fails only for
  // its missing keys. The explicit lengths keep NUL bytes in the string, as in 15 + 8 + 3 = 26.
  // The last damaged case holds 2,097,152 bytes of comment, which load() refuses to take in.
  const Case cases[] = {
      {"no version", "NAME = x\nPORT = 1\nPOPUP = 0\nnet.Port = 1\n", Unsupported, "monitor"},
      {"newer version", "VERSION = 2.00\nNAME = x\n", Unsupported, "monitor"},
      {"version not a number", "VERSION = one\nNAME = x\n", Unsupported, "monitor"},
      {"version with trailing text", "VERSION = 1.00x\nNAME = x\n", Unsupported, "monitor"},
      {"empty file", "", Unsupported, "monitor"},
      {"a line without =", "VERSION = 1.00\nNAME = x\nwhat\n", Syntax, nullptr},
      {"truncated in a key", "VERSION = 1.00\nNAME = x\nPO", Syntax, nullptr},
      {"truncated in a value", "VERSION = 1.00\nNAME = x\nPORT = 6", Defective, "x"},
      {"unclosed section", "VERSION = 1.00\n[net\nPort = 1\n", Syntax, nullptr},
      {"binary noise", std::string("\x01\x02\xff\x00zz", 6), Syntax, nullptr},
      {"NUL inside a value", std::string("VERSION = 1.00\nNAME = a\0b\n", 26), Defective, nullptr},
      {"too large to be settings", "VERSION = 1.00\n" + std::string(2u << 20, '#'), CannotOpen, nullptr},
      {"complete", std::string(kDefaults), Loads, "monitor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file_, c.bytes);
    // A new object for each case, so values of an earlier one cannot satisfy the checks.
    Settings settings(file_);
    // Stays at Loads if nothing is thrown; an exception of a type not handled below leaves the
    // test and fails it.
    Outcome outcome = Loads;
    try {
      settings.load();
    } catch (const bramble::config_syntax_error&) {
      outcome = Syntax;
    } catch (const bramble::nonsupport_version&) {
      outcome = Unsupported;
    } catch (const bramble::defective_config&) {
      outcome = Defective;
    } catch (const bramble::open_file_failure&) {
      outcome = CannotOpen;
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ReadFile(file_), c.bytes);
    if (c.name_value) {
      EXPECT_EQ(settings.get("NAME"), c.name_value);
    }
    if (outcome == Syntax || outcome == CannotOpen) {
      EXPECT_THROW(settings.get("NAME"), std::out_of_range);
    }
  }
}

TEST_F(ConfigTest, SyntaxErrorNamesTheLine) {
  WriteFile(file_, "VERSION = 1.00\n\nbroken\n");
  try {
    settings_.load();
    FAIL();
  } catch (const bramble::config_syntax_error& e) {
    EXPECT_EQ(e.line(), 3u);
  }
}

TEST_F(ConfigTest, UnreadableFileIsNotReplaced) {
  fs::create_directories(file_);  // a folder where the file should be
  try {
    settings_.load();
    FAIL();
  } catch (const bramble::open_file_failure& e) {
    const char* const* function = boost::get_error_info<boost::throw_function>(e);
    // The lookup gives null if the throw recorded no function, so this must hold before the
    // pointer is followed.
    ASSERT_NE(function, nullptr);
    EXPECT_NE(std::string(*function).find("bramble::config::load"), std::string::npos) << *function;
  }
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(ConfigTest, ConvertsAnOlderVersion) {
  settings_.extra_setup = [](Settings& s) {
    // Version 0.90 lies within 0.5 to 0.99, so both steps run and PORT goes from "100" to "1000".
    // The second range contains 0.90 too, but the first match is the one used.
    s.add_conversion(0.5, 0.99,
                     {[](bramble::config::value_map& values) {
                        // A step sees the keys as the file has them, even OLDNAME, which setup()
                        // does not define.
                        values["NAME"] = values["OLDNAME"];
                        values.erase("OLDNAME");
                      },
                      [](bramble::config::value_map& values) { values["PORT"] += "0"; }});
    s.add_conversion(0.0, 0.99, {[](bramble::config::value_map&) { FAIL() << "only the first range converts"; }});
  };
  const std::string old = "VERSION = 0.90\nOLDNAME = legacy\nPORT = 100\nPOPUP = 0\nnet.Port = 1\n";
  WriteFile(file_, old);
  // Thrown although the conversion succeeded: the new values exist only in memory, and the file
  // keeps its old bytes until save().
  EXPECT_THROW(settings_.load(), bramble::convertible_version);
  EXPECT_EQ(settings_.get("NAME"), "legacy");
  EXPECT_EQ(settings_.get("PORT"), "1000");
  EXPECT_EQ(settings_.get("VERSION"), "1.00");
  EXPECT_EQ(ReadFile(file_), old);

  WriteFile(file_, "VERSION = 3.00\nNAME = x\n");
  EXPECT_THROW(settings_.load(), bramble::nonsupport_version);
  // Each load begins with the defaults again, so "legacy" from the load before is gone.
  EXPECT_EQ(settings_.get("NAME"), "monitor");
}

TEST_F(ConfigTest, SaveHandlesTheBackupAsAsked) {
  settings_.load();
  WriteFile(settings_.backup_path(), "older backup");

  settings_.get("NAME") = "first";
  settings_.save(false);
  EXPECT_EQ(ReadFile(settings_.backup_path()), "older backup") << "no backup asked: left alone";

  // The file with NAME = first; the backup must become this and no longer "older backup".
  const std::string before = ReadFile(file_);
  settings_.get("NAME") = "second";
  settings_.save(true);
  EXPECT_EQ(ReadFile(settings_.backup_path()), before);
  EXPECT_NE(ReadFile(file_).find("NAME = second\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(settings_.temporary_path()));
  // Exactly read and write for the owner, with no rights for group or others.
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ConfigTest, FailedWriteKeepsTheSettingsFile) {
  settings_.load();
  // A non-empty folder in the temporary sibling's place: the new file cannot be put there.
  WriteFile(settings_.temporary_path() / "blocker", "x");
  settings_.get("NAME") = "lost";
  // The temporary file comes first, so failing there leaves the settings file in place and no
  // backup made.
  EXPECT_THROW(settings_.save(true), bramble::open_file_failure);
  EXPECT_EQ(ReadFile(file_), kDefaults);
  EXPECT_FALSE(fs::exists(settings_.backup_path()));
}

TEST_F(ConfigTest, RemoveDeletesFileAndBackupOnly) {
  settings_.load();
  settings_.save(true);
  WriteFile(settings_.temporary_path(), "stale");
  settings_.remove();
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(fs::exists(settings_.backup_path()));
  EXPECT_TRUE(fs::exists(settings_.temporary_path()));
  EXPECT_NO_THROW(settings_.remove()) << "nothing left to delete is not a failure";
}

TEST_F(ConfigTest, TypedValuesFallBackToTheirDefault) {
  WriteFile(file_, "VERSION = 1.00\nNAME = x\nPORT = 80x\nPOPUP = yes\nnet.Port = 1\n");
  settings_.load();
  // A text must convert as a whole: "80x" is not read as 80 but gives the default from setup(),
  // and "yes" is no truth value either.
  EXPECT_EQ(settings_.get_as<int>("PORT"), 61000);
  EXPECT_TRUE(settings_.get_as<bool>("POPUP"));
  settings_.get("PORT") = "-5";
  settings_.get("POPUP") = "0";
  EXPECT_EQ(settings_.get_as<int>("PORT"), -5);
  EXPECT_FALSE(settings_.get_as<bool>("POPUP"));
  EXPECT_EQ(bramble::config::to_text(2.5), "2.5");
}

// The file cannot carry a "#" (it starts a comment), a line break, blanks at either end (they are
// trimmed) or a key that would make its line read as a section or split at its "=": such texts
// are refused when they are set, and a file with one is never written.
TEST_F(ConfigTest, RefusesTextsTheFileCannotCarry) {
  settings_.load();
  for (const char* value : {"a#b", "#", "two\nlines", "cr\r", "x\ry", " lead", "trail ", "\ttab", "tab\t"}) {
    EXPECT_THROW(settings_.set("NAME", value), std::invalid_argument) << value;
    EXPECT_EQ(settings_.get("NAME"), "monitor") << value;
  }
  // set() changes defined keys and does not add new ones.
  EXPECT_THROW(settings_.set("UNDEFINED", "x"), std::out_of_range);
  // Only the first "=" splits a line, so a value may hold more of them, as well as brackets,
  // quotes and backslashes.
  const std::string carried = "a = b [c] ; d\\e \"f\" x]";
  settings_.set("NAME", carried);
  settings_.set("net.Port", "");
  settings_.save(false);
  Settings reread(file_);
  reread.load();
  EXPECT_EQ(reread.get("NAME"), carried);
  EXPECT_EQ(reread.get("net.Port"), "");

  // A value given through get()'s reference is checked when the file is written.
  const std::string before = ReadFile(file_);
  // Written unchecked, this would add a second VERSION line, and since a later line wins, the next
  // load would see version 9.
  settings_.get("NAME") = "x\nVERSION = 9";
  EXPECT_THROW(settings_.save(true), std::invalid_argument);
  EXPECT_EQ(ReadFile(file_), before);
  EXPECT_FALSE(fs::exists(settings_.backup_path()));
  EXPECT_FALSE(fs::exists(settings_.temporary_path()));

  // Such a key would not read back: "a=b" with the value "x" gives the line "a=b = x", which is
  // key "a" with value "b = x". The refusal comes out of load(), because that runs setup().
  for (const char* key : {"[a", "a=b", "a#b", " a", "a ", "a\nb"}) {
    Settings owner(file_);
    owner.extra_setup = [key](Settings& s) { s.define(key, "x"); };
    EXPECT_THROW(owner.load(), std::invalid_argument) << key;
  }
  Settings badDefault(file_);
  badDefault.extra_setup = [](Settings& s) { s.define("NOTE", "a#b"); };
  EXPECT_THROW(badDefault.load(), std::invalid_argument);
  EXPECT_EQ(ReadFile(file_), before);
}

TEST_F(ConfigTest, RelativePathIsTakenAgainstTheStartFolder) {
  Settings relative("relative-settings-test.dat");
  // Ends load() after set_path() but before the file is looked for, so no default file appears in
  // the current folder.
  relative.extra_setup = [](Settings&) { throw std::runtime_error("stop before reading"); };
  EXPECT_THROW(relative.load(), std::runtime_error);
  EXPECT_TRUE(relative.path().is_absolute());
  EXPECT_EQ(relative.path(), fs::current_path() / "relative-settings-test.dat");
}

}  // namespace
