// Records how it was started, for the launcher tests:
//   platform_echo_helper OUT_FOLDER stdin|- [ARGS...]
// writes OUT_FOLDER/args (ARGS, each ended by a NUL byte), OUT_FOLDER/cwd, OUT_FOLDER/fds (the
// descriptors it inherited beyond 0, 1, 2 and the exit code channel) and, with "stdin", OUT_FOLDER/stdin.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string out = argv[1];

  // Listed first, before this program opens files of its own.
  std::string fds;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    for (dirent* entry; (entry = ::readdir(dir)) != nullptr;) {
      const int fd = std::atoi(entry->d_name);
      // The launcher's exit code channel is the one descriptor a program is meant to inherit.
      const bool channel =
          std::getenv("PLATFORM_EXIT_CODE_FD") && fd == std::atoi(std::getenv("PLATFORM_EXIT_CODE_FD"));
      if (entry->d_name[0] != '.' && fd > 2 && fd != ::dirfd(dir) && !channel) fds += std::to_string(fd) + "\n";
    }
    ::closedir(dir);
  }
  std::ofstream(out + "/fds") << fds;

  std::string args;
  for (int i = 3; i < argc; ++i) args += std::string(argv[i]) + '\0';
  std::ofstream(out + "/args", std::ios::binary) << args;

  char cwd[4096];
  std::ofstream(out + "/cwd") << (::getcwd(cwd, sizeof cwd) ? cwd : "?");

  if (std::string(argv[2]) == "stdin") {
    std::string input;
    char buffer[65536];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
      input.append(buffer, static_cast<std::size_t>(n));
    std::ofstream(out + "/stdin", std::ios::binary) << input;
  }
  return 0;
}
