// Writes which account it runs as into the file named by its first argument: its user name, its
// SID, whether the account mark is still in its environment, and its parent's SID. With a second
// argument "child" it then starts itself, plainly, writing into "<file>.child", and waits for it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/account.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  WCHAR name[257];
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return 3;
  {
    std::ofstream report(argv[1]);
    report << "user=" << platform::WideToUtf8(std::u16string(name, size - 1)) << "\n"
           << "sid=" << platform::CurrentAccountSid() << "\n"
           << "marked=" << (std::getenv("PLATFORM_ACCOUNT") ? 1 : 0) << "\n"
           << "parent=" << platform::AccountSidOfProcess(::getppid()).value_or("?") << "\n";
  }
  if (argc > 2 && std::string(argv[2]) == "child") {
    platform::Process child = platform::StartProgram(platform::ModulePath(nullptr), {std::string(argv[1]) + ".child"});
    if (!child || !child.Wait()) return 4;
  }
  return 0;
}
