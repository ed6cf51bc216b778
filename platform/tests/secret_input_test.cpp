// A secret line on a descriptor: read from pipes as a starting program hands it over, never from
// a terminal, bounded in size and time.
#include "platform/secret_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void Write(const std::string& bytes, bool close) {
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (close) {
      ::close(fds[1]);
      fds[1] = -1;
    }
  }
  int fds[2] = {-1, -1};
};

TEST(SecretInput, OneLineFromAPipe) {
  const struct {
    std::string bytes;
    bool close;
    std::optional<std::string> line;
    std::string rest;  // left for the next reader
  } cases[] = {
      {"secret\nnext", false, "secret", "next"},
      {"secret\r\n", false, "secret", ""},
      {"no line end", true, "no line end", ""},
      {"\n", true, "", ""},
      {"", true, std::nullopt, ""},
      {std::string(64, 'x') + "\n", true, std::string(64, 'x'), ""},
      {std::string(65, 'x') + "\n", true, std::nullopt, ""},
      {"half a line", false, std::nullopt, ""},  // never ends: the time runs out
  };
  for (const auto& c : cases) {
    Pipe pipe;
    pipe.Write(c.bytes, c.close);
    bool tooLong = true;
    EXPECT_EQ(platform::ReadSecretLine(64, 50ms, pipe.fds[0], &tooLong), c.line) << c.bytes;
    EXPECT_EQ(tooLong, c.bytes.size() > 65) << c.bytes;  // only the line over the bound
    if (c.rest.empty()) continue;
    char rest[16] = {};
    EXPECT_EQ(::read(pipe.fds[0], rest, sizeof rest), static_cast<ssize_t>(c.rest.size()));
    EXPECT_EQ(std::string(rest), c.rest);
  }
}

TEST(SecretInput, NeverFromATerminalOrAClosedDescriptor) {
  int controller = -1, terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::write(controller, "typed\n", 6), 6);
  EXPECT_EQ(platform::ReadSecretLine(64, 10s, terminal), std::nullopt);  // at once, not after 10 s
  ::close(controller);
  ::close(terminal);
  EXPECT_EQ(platform::ReadSecretLine(64, 10s, terminal), std::nullopt);
  EXPECT_EQ(platform::ReadSecretLine(64, 10s, -1), std::nullopt);
}

}  // namespace
