// The fax build's web monitor helper: started from the system folder, it stores its process id
// under the monitor's key; ending it ends only that program, never another one whose id is stored
// there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform_testing/fresh_root.h"
#include "web_helper.h"

namespace {

constexpr const char16_t* kMonitorKey =
    u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Tervane Netwharf Port Monitor";

std::optional<DWORD> StoredId() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD id = 0, size = sizeof(id), type = 0;
  const LONG read = RegQueryValueExW(key, u"FaxIeExecProcessID", nullptr, &type, reinterpret_cast<BYTE*>(&id), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return id;
}

void StoreId(DWORD id) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"FaxIeExecProcessID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof(id)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Linked, not copied: the program finds its libraries beside its real path.
void InstallHelper() {
  std::filesystem::create_symlink(platform_testing::BinaryFolder() / "qelweb",
                                  platform::KnownFolder(platform::Folder::System) / "qelweb");
}

// Waits (a hang guard, not a measure) until the helper has stored its id.
std::optional<DWORD> AwaitStoredId() {
  for (int round = 0; round < 6000; ++round) {
    if (const std::optional<DWORD> id = StoredId()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(WebHelperTest, TerminateEndsTheRunningHelper) {
  InstallHelper();
  qx71xpui::StartWebHelper();
  const std::optional<DWORD> id = AwaitStoredId();
  ASSERT_TRUE(id.has_value()) << "the helper stored no process id";

  ASSERT_TRUE(qx71xpui::TerminateWebMonitorHelper());
  // The started helper is this process's child: it has ended, with exit code 0 (left for the
  // platform to reap).
  siginfo_t ended{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(*id), &ended, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(ended.si_code, CLD_EXITED);
  EXPECT_EQ(ended.si_status, 0);
}

TEST(WebHelperTest, TheHelperEndsWithExitCodeZero) {
  InstallHelper();
  platform::Process helper = platform::StartProgram(platform::KnownFolder(platform::Folder::System) / "qelweb.exe", {});
  ASSERT_TRUE(helper);
  ASSERT_EQ(AwaitStoredId(), static_cast<DWORD>(helper.Id()));

  EXPECT_TRUE(qx71xpui::TerminateWebMonitorHelper());
  ASSERT_TRUE(helper.Wait());
  EXPECT_EQ(helper.ExitCode(), 0);
}

TEST(WebHelperTest, AnotherProgramsIdIsLeftAlone) {
  InstallHelper();
  platform::Process other = platform::StartProgram("sleep", {"600"});
  ASSERT_TRUE(other);
  // The test itself and a running sleep: neither is the helper.
  for (const DWORD id : {static_cast<DWORD>(::getpid()), static_cast<DWORD>(other.Id())}) {
    StoreId(id);
    EXPECT_FALSE(qx71xpui::TerminateWebMonitorHelper()) << id;
  }
  EXPECT_TRUE(other.IsRunning());
  ::kill(other.Id(), SIGKILL);
  other.Wait();
}

TEST(WebHelperTest, NoStoredIdEndsNothing) {
  EXPECT_FALSE(qx71xpui::TerminateWebMonitorHelper());
  StoreId(0);
  EXPECT_FALSE(qx71xpui::TerminateWebMonitorHelper());
}

}  // namespace
