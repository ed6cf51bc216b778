// Runs of msiexec killed (SIGKILL) at several points of an install, an update and a removal: the
// next run, whatever it is for, first finishes the killed one, which leaves the machine with the
// old product or the new one whole (files, folders, registry, installed products and the
// product's lists) and nothing of the run left over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/msi_package.h"

namespace {

namespace fs = std::filesystem;

constexpr char kCode[] = "{6A1B2C3D-0000-4000-8000-00000000D001}";
constexpr int kKilled = 128 + 9;  // the exit code of a process ended by SIGKILL

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything below a registry key as lines "key" and "key\tname\ttype\tdata".
void DumpKey(HKEY parent, const std::u16string& path, std::map<std::string, std::string>& into) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  into[platform::WideToUtf8(path)] = "key";
  for (DWORD index = 0;; ++index) {
    char16_t name[16384];
    DWORD length = 16384, type = 0, size = 0;
    if (RegEnumValueW(key, index, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    into[platform::WideToUtf8(path) + "\t" + platform::WideToUtf8(name)] = std::to_string(type) + "\t" + data;
  }
  std::vector<std::u16string> subkeys;
  for (DWORD index = 0;; ++index) {
    char16_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, length);
  }
  RegCloseKey(key);
  for (const std::u16string& subkey : subkeys) DumpKey(parent, path.empty() ? subkey : path + u"\\" + subkey, into);
}

class InterruptedRunTest : public ::testing::Test {
 protected:
  // The machine is a root of its own below the test's, so that a copy can put it back as it was
  // at the very same path.
  void SetUp() override {
    fs::create_directories(machine_);
    fs::permissions(machine_, fs::perms::owner_all);
    ::setenv("SUITE_PLATFORM_ROOT", machine_.c_str(), 1);
  }
  void TearDown() override { ::setenv("SUITE_PLATFORM_ROOT", platform_testing::CurrentRoot().c_str(), 1); }

  int Msiexec(std::vector<std::string> arguments, const std::string& killAt = {}) {
    if (!killAt.empty()) ::setenv("SUITE_MSIEXEC_KILL_AT_STEP", killAt.c_str(), 1);
    platform::Process process = platform::StartProgram(platform_testing::BinaryFolder() / "msiexec", arguments);
    ::unsetenv("SUITE_MSIEXEC_KILL_AT_STEP");
    if (!process || !process.Wait()) return -1;
    return process.ExitCode().value_or(-1);
  }

  // Version 1.0 puts two files into ProgramFiles/Tervane/Tool and a value under a key of its own;
  // 2.0 changes both files, adds a third and changes the value.
  fs::path Package(const std::string& version) {
    const fs::path folder = platform_testing::CurrentRoot() / "media" / version;
    fs::create_directories(folder);
    std::vector<std::string> files = {"tool.bin", "read.txt"};
    if (version == "2.0") files.push_back("new.txt");
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::ofstream(folder / files[i]) << files[i] << " of " << version;
      rows.push_back("F" + std::to_string(i) + "\tMain\t" + files[i] + "\t0\t\t\t0\t" + std::to_string(i + 1));
    }
    const std::vector<platform_testing::MsiTable> tables = {
        platform_testing::MsiDirectoryTable({"TARGETDIR\t\tSourceDir", "ProgramFilesFolder\tTARGETDIR\t.",
                                             "VENDOR\tProgramFilesFolder\tTervane", "INSTALLDIR\tVENDOR\tTool"}),
        platform_testing::MsiComponentTable({"Main\t{6A1B2C3D-0000-4000-8000-00000000D101}\tINSTALLDIR\t0\t\tF0"}),
        platform_testing::MsiFileTable(rows),
        platform_testing::MsiRegistryTable({"Version\t2\tSoftware\\Tervane\\Tool\tVersion\t[ProductVersion]\tMain"}),
    };
    const fs::path package = folder / "tool.msi";
    EXPECT_TRUE(platform_testing::BuildMsiPackage(
        package, {{"ProductCode", kCode}, {"ProductVersion", version}, {"ProductName", "Tervane Tool"}}, tables));
    return package;
  }

  // What the machine holds: every folder and file of the root (but the registry's files and lock
  // files) with its contents, and every key and value of the machine's and the user's hives.
  std::map<std::string, std::string> State() const {
    std::map<std::string, std::string> state;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(machine_)) {
      const std::string relative = fs::relative(entry.path(), machine_).string();
      if (relative.starts_with("registry") || entry.path().extension() == ".lock") continue;
      state[relative] = entry.is_directory() ? "folder" : Read(entry.path());
    }
    std::map<std::string, std::string> machine, user;
    DumpKey(HKEY_LOCAL_MACHINE, u"", machine);
    DumpKey(HKEY_CURRENT_USER, u"", user);
    for (const auto& [key, value] : machine) state["HKLM\\" + key] = value;
    for (const auto& [key, value] : user) state["HKCU\\" + key] = value;
    return state;
  }

  // The machine as the template holds it.
  void PutBack() {
    fs::remove_all(machine_);
    fs::copy(template_, machine_, fs::copy_options::recursive);
  }

  const fs::path machine_ = platform_testing::CurrentRoot() / "machine";
  const fs::path template_ = platform_testing::CurrentRoot() / "template";
};

TEST_F(InterruptedRunTest, TheNextRunLeavesTheOldProductOrTheNewOneWhole) {
  const std::string v1 = Package("1.0").string(), v2 = Package("2.0").string();
  const std::vector<std::string> unknown = {"/x", "{00000000-0000-4000-8000-000000000000}", "/qn"};
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> before;  // the runs that make the old machine
    std::vector<std::string> run;
  } cases[] = {
      {"install", {unknown}, {"/i", v1, "/qn"}},
      {"update", {{"/i", v1, "/qn"}}, {"/i", v2, "/qn", "REINSTALL=ALL", "REINSTALLMODE=vomus"}},
      {"removal", {{"/i", v1, "/qn"}}, {"/x", kCode, "/qn"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(machine_);
    fs::create_directories(machine_);
    platform::KnownFolder(platform::Folder::ProgramFiles);  // made when first asked for, as on any machine
    for (const auto& run : c.before) Msiexec(run);
    fs::remove_all(template_);
    fs::copy(machine_, template_, fs::copy_options::recursive);
    const auto old = State();

    // Killed after its first record and at points between, each time on the old machine, then a
    // run for another product; the first run that is not killed gives the new machine.
    std::map<int, std::map<std::string, std::string>> recovered;
    std::map<std::string, std::string> whole;
    for (int step = 1;; step += 7) {
      PutBack();
      const int code = Msiexec(c.run, std::to_string(step));
      if (code != kKilled) {
        ASSERT_EQ(code, 0) << c.name << " at " << step;
        whole = State();
        break;
      }
      EXPECT_EQ(Msiexec(unknown), 1605) << c.name << " at " << step;
      recovered[step] = State();
    }
    EXPECT_GE(recovered.size(), 2u) << c.name;
    EXPECT_NE(old, whole) << c.name;
    for (const auto& [step, after] : recovered)
      EXPECT_TRUE(after == old || after == whole) << c.name << " killed at step " << step;
    // Killed once its success is on record: the next run does the clean-up that was left.
    PutBack();
    ASSERT_EQ(Msiexec(c.run, "commit"), kKilled) << c.name;
    EXPECT_EQ(Msiexec(unknown), 1605) << c.name;
    EXPECT_TRUE(State() == whole) << c.name << " killed after its success was recorded";
  }
}

// A run killed at a file's rename is finished by the next run for the same product: an install is
// gone before it runs again, an update put back before the same version counts as installed.
TEST_F(InterruptedRunTest, TheNextRunForTheProductFinishesTheKilledOneFirst) {
  const std::string v1 = Package("1.0").string(), v2 = Package("2.0").string();
  const fs::path tool = platform::KnownFolder(platform::Folder::ProgramFiles) / "Tervane" / "Tool" / "tool.bin";
  ASSERT_EQ(Msiexec({"/i", v1, "/qn"}, "3"), kKilled);
  EXPECT_EQ(Msiexec({"/x", kCode, "/qn"}), 1605);
  EXPECT_FALSE(fs::exists(tool.parent_path().parent_path()));

  ASSERT_EQ(Msiexec({"/i", v1, "/qn"}), 0);
  ASSERT_EQ(Msiexec({"/i", v2, "/qn", "REINSTALL=ALL"}, "4"), kKilled);
  EXPECT_EQ(Msiexec({"/i", v1, "/qn"}), 0);
  EXPECT_EQ(Read(tool), "tool.bin of 1.0");
  EXPECT_FALSE(fs::exists(tool.parent_path() / "new.txt"));
}

}  // namespace
