// Holds a file for the file share tests until it is killed: "lock PATH" takes a share lock on it,
// "open PATH" merely opens it. Writes "ready" to standard output once it holds the file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/file_share.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::optional<platform::FileShareLock> lock;
  FILE* open = nullptr;
  if (std::strcmp(argv[1], "lock") == 0) {
    std::error_code error;
    lock = platform::FileShareLock::Take(argv[2], error);
    if (!lock) return 1;
  } else {
    open = std::fopen(argv[2], "rb");
    if (open == nullptr) return 1;
  }
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (;;) ::pause();
}
